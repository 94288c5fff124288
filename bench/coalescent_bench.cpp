// Genealogies per second of the coalescent engine without recombination, and the cost
// of one coalescence event, for one deme, two demes with migration, ten growing demes,
// and two models of millions of steps per genealogy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "coalescent/build_deme_collection.h"
#include "coalescent/deme_collection.h"
#include "foundation/global_random.h"
#include "model/sim_settings.h"

namespace {

// n demes of `size` copies with `perDeme` sampled genes, island migration at rate m
// per lineage per generation, and growth rate r in every deme.
// The engine reads no run switch; the settings still need a value to point at.
const TRunSwitches kDefaultSwitches;

std::unique_ptr<TSimSettings> islandModel(int n, int64_t size, int perDeme, double m, double r) {
  auto s = std::make_unique<TSimSettings>(kDefaultSwitches);
  s->numDemes = n;
  for (int i = 0; i < n; ++i) {
    s->demeSizes.Add(size);
    s->sampleSizes.Add(perDeme);
    s->sampleAges.Add(0);
    s->inbreedingCoefs.Add(0);
    s->growthRates.Add(r);
    s->deathTimes.Add(0);
    s->admixedDemes.Add(false);
  }
  s->totSampleSize = n * perDeme;
  TMigrationMatrix mat;
  mat.size = n;
  mat.allocate_matrix();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) mat[i][j] = i == j ? 0 : m * TDemeCollection::CTTimeUnit;
  s->migrMatrices.Add(mat);
  return s;
}

void runGenealogies(benchmark::State& state, const TSimSettings& settings,
                    int logPrecision = GlobalRandom::kFullPrecision) {
  GlobalRandom::initializeLookUpTables(logPrecision);
  TDemeCollection demes;
  if (!buildDemeCollection(settings, demes)) {
    state.SkipWithError("model set-up failed");
    return;
  }
  GlobalRandom generator;
  generator.InitializeGenerator(2024);
  demes.random = &generator;
  int64_t events = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(demes.buildTreeNoRecContinousTime());
    events += demes.tree.numCoalescences;
  }
  state.SetItemsProcessed(state.iterations());  // genealogies
  // Seconds per coalescence (printed with an SI prefix, e.g. 40.1n = 40.1 ns).
  state.counters["per_coalescence"] = benchmark::Counter(
      static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_OneDeme(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  runGenealogies(state, *islandModel(1, 10000, n, 0, 0));
}
BENCHMARK(BM_OneDeme)->Arg(10)->Arg(100)->Arg(1000);

// The same with a 16-bit logarithm table (--logprecision 16): the default 2^23-entry
// table (32 MiB) misses the caches on most exponential deviates.
void BM_OneDemeLogPrecision16(benchmark::State& state) {
  runGenealogies(state, *islandModel(1, 10000, static_cast<int>(state.range(0)), 0, 0), 16);
}
BENCHMARK(BM_OneDemeLogPrecision16)->Arg(1000);

void BM_TwoDemesMigration(benchmark::State& state) {
  runGenealogies(state, *islandModel(2, 10000, 50, 0.00005, 0));
}
BENCHMARK(BM_TwoDemesMigration);

void BM_TenDemesMigrationGrowth(benchmark::State& state) {
  runGenealogies(state, *islandModel(10, 10000, 10, 0.00005, -0.0001));
}
BENCHMARK(BM_TenDemesMigrationGrowth);

// Models of millions of steps per genealogy, timed against scrm (bench/README.md): two
// demes of 10^6 copies with 5 genes each and 20% migrants per generation, and 1,000
// islands of 1,000 copies with 2 genes each and 10% migrants per generation spread over
// the other islands.
void BM_TwoLargeDemesFastMigration(benchmark::State& state) {
  runGenealogies(state, *islandModel(2, 1000000, 5, 0.2, 0));
}
BENCHMARK(BM_TwoLargeDemesFastMigration)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ThousandIslands(benchmark::State& state) {
  runGenealogies(state, *islandModel(1000, 1000, 2, 0.1 / 999, 0));
}
BENCHMARK(BM_ThousandIslands)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
