// Uniform deviates and logarithms of uniform deviates per second: GlobalRandom's
// batches against std::mt19937_64 with std::generate_canonical and std::log.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "foundation/global_random.h"

namespace {

// Each timed iteration makes 4096 draws so that the loop's own overhead is spread over many of
// them, and the items-processed count multiplies by this number, so the reported rate is deviates
// per second.
constexpr int kDrawsPerIteration = 4096;

void BM_GlobalRandomUniform(benchmark::State& state) {
  // The tables are built before the generator makes its first draw, as every benchmark that uses
  // GlobalRandom does here.
  GlobalRandom::initializeLookUpTables();
  GlobalRandom g;
  g.InitializeGenerator(1);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kDrawsPerIteration; ++i) sum += g.NormalizedFlatDistributionValue();
    // Passing the sum to DoNotOptimize keeps the compiler from removing draws whose results would
    // otherwise go unused.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_GlobalRandomUniform);

void BM_StdUniform(benchmark::State& state) {
  std::mt19937_64 rng(1);
  for (auto _ : state) {
    double sum = 0;
    // With a 64-bit engine, each canonical double takes one engine output.
    for (int i = 0; i < kDrawsPerIteration; ++i) sum += std::generate_canonical<double, 64>(rng);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_StdUniform);

// Argument: --logprecision.
void BM_GlobalRandomLog(benchmark::State& state) {
  // The argument sets the logarithm table's precision. 23 is the default table and 18 a smaller
  // one, so the two runs show the effect of table size.
  GlobalRandom::initializeLookUpTables(static_cast<int>(state.range(0)));
  GlobalRandom g;
  g.InitializeGenerator(1);
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < kDrawsPerIteration; ++i) sum += g.logNormalizedFlatDistributionValue();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_GlobalRandomLog)->Arg(23)->Arg(18);

void BM_StdLog(benchmark::State& state) {
  std::mt19937_64 rng(1);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kDrawsPerIteration; ++i)
      sum += std::log(std::generate_canonical<double, 64>(rng));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_StdLog);

}  // namespace
