// Frequency data: the cost of one coalescence event of a genealogy whose coalescences go
// straight into the derived-allele spectra (-d), builder, accumulators and per-genealogy
// reset included, and genealogies per second of whole batches run by
// TExpectedSFSSimulator on one and two threads.  Models: one deme of 10000 gene copies,
// and three demes of 10000 with migration 1e-4 per lineage per generation to each other
// deme, the sample spread over the three (one spectrum pool per deme).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "coalescent/build_deme_collection.h"
#include "coalescent/deme_collection.h"
#include "foundation/global_random.h"
#include "model/sim_settings.h"
#include "sfs/exp_sfs.h"
#include "simulation/expected_sfs_simulator.h"

namespace {

// Settings of `demes` demes of 10000 copies sharing n sampled genes (the first demes
// take the remainder), island migration at rate m per lineage per generation, every
// sampled deme its own pool, as the parameter-file reader sets them without sfspool.
std::unique_ptr<TSimSettings> freqModel(const TRunSwitches& switches, int demes, int n, double m) {
  auto s = std::make_unique<TSimSettings>(switches);
  s->numDemes = demes;
  for (int i = 0; i < demes; ++i) {
    const int sample = n / demes + (i < n % demes ? 1 : 0);
    s->demeSizes.Add(10000);
    s->sampleSizes.Add(sample);
    s->sampleAges.Add(0);
    s->inbreedingCoefs.Add(0);
    s->growthRates.Add(0);
    s->deathTimes.Add(0);
    s->admixedDemes.Add(false);
    s->sfsPools.push_back(i);
  }
  s->totSampleSize = n;
  TMigrationMatrix mat;
  mat.size = demes;
  mat.allocate_matrix();
  for (int i = 0; i < demes; ++i)
    for (int j = 0; j < demes; ++j) mat[i][j] = i == j ? 0 : m * TDemeCollection::CTTimeUnit;
  s->migrMatrices.Add(mat);
  s->numMigMat = demes > 1 ? 1 : 0;
  return s;
}

TRunSwitches derivedSpectra() {
  TRunSwitches sw;
  sw.compDAF = true;
  return sw;
}

// One genealogy as a batch of the simulator makes it: the builder of the model, then
// the reset of the collection for the next one.
int genealogy(TDemeCollection& c, const TSimSettings& s) {
  const int status = s.numMigMat > 0 ? c.buildTreeNoRecContinousTimeForFreqDataMigrNoExpGrowth()
                                     : c.buildTreeNoRecContinousTimeForFreqDataNoMigrNoExpGrowth();
  c.reset(s.demeSizes, s.growthRates);
  return status;
}

void runFreqGenealogies(benchmark::State& state, int demes, double m) {
  GlobalRandom::initializeLookUpTables();
  const TRunSwitches switches = derivedSpectra();
  const auto settings = freqModel(switches, demes, static_cast<int>(state.range(0)), m);
  TDemeCollection c;
  TExpectedSFS acc(switches);
  if (!buildDemeCollection(*settings, c) || !acc.create(c)) {
    state.SkipWithError("model set-up failed");
    return;
  }
  GlobalRandom generator;
  generator.InitializeGenerator(2024);
  c.random = &generator;
  c.coalescenceObserver = &acc;
  int64_t events = 0;
  for (auto _ : state) {
    if (genealogy(c, *settings) != TDemeCollection::kMRCAFound) {
      state.SkipWithError("genealogy failed");
      return;
    }
    events += c.tree.numTips - 1;
  }
  benchmark::DoNotOptimize(acc.expDAF.totTreeLength);
  state.SetItemsProcessed(state.iterations());  // genealogies
  // Seconds per coalescence (printed with an SI prefix, e.g. 40.1n = 40.1 ns).
  state.counters["per_coalescence"] = benchmark::Counter(
      static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FreqOneDeme(benchmark::State& state) {
  runFreqGenealogies(state, 1, 0);
}
BENCHMARK(BM_FreqOneDeme)->Arg(20)->Arg(100)->Arg(200);

void BM_FreqThreeDemesMigration(benchmark::State& state) {
  runFreqGenealogies(state, 3, 1e-4);
}
BENCHMARK(BM_FreqThreeDemesMigration)->Arg(20)->Arg(100)->Arg(200);

// Whole batches: 100000 genealogies in the default 12 batches, each batch on a copy of
// the collection with its own generator, the sums added in batch order, on
// state.range(1) threads.
void BM_FreqSimulator(benchmark::State& state) {
  GlobalRandom::initializeLookUpTables();
  TRunSwitches switches = derivedSpectra();
  switches.numThreads = static_cast<int>(state.range(1));
  const auto settings = freqModel(switches, 1, static_cast<int>(state.range(0)), 0);
  TBatchGenerators generators(static_cast<std::size_t>(switches.numBatches));
  for (std::size_t b = 0; b < generators.size(); ++b) generators[b].InitializeGenerator(100 + b);
  TExpectedSFSSimulator sim(*settings, generators);
  if (!buildDemeCollection(*settings, sim.demeCollection) || !sim.prepare()) {
    state.SkipWithError("model set-up failed");
    return;
  }
  const int genealogies = 100000;
  for (auto _ : state) {
    if (!sim.generateSFSPerSimulationVer2(genealogies)) {
      state.SkipWithError("genealogies failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * genealogies);  // genealogies
}
BENCHMARK(BM_FreqSimulator)
    ->Args({20, 1})
    ->Args({20, 2})
    ->Args({100, 1})
    ->Args({100, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
