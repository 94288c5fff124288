// Parameter estimation (-M): the fixed cost of one likelihood evaluation of the
// maximisation next to its genealogies.  An evaluation substitutes the value into the
// template, re-reads the model from that text, rebuilds the deme collection, runs the
// genealogies in batches and scores the expected spectra against the observed ones.
// Models of 20 sampled genes, one frequency-data block, derived-allele spectra (-d):
// one deme whose size NPOP is estimated, and two demes of 10 genes each joined TDIV
// generations ago.  The likelihood objective is set up as the run sets it up; the
// observed spectra are written into a temporary folder.
//
// BM_Evaluation/model/sims     TLhoodObjective::lhood, sims genealogies (one thread)
// BM_Genealogies/model/sims    the simulator's batches alone on the same model
// BM_Rebuild/model             substitution, re-reading of the model, new collection
// BM_Score/model               relative values and composite likelihood
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "coalescent/build_deme_collection.h"
#include "estimation/lhood_objective.h"
#include "foundation/global_random.h"
#include "model/sim_settings.h"
#include "sfs/obs_afs.h"
#include "sfs/sfs_lhood.h"
#include "simulation/expected_sfs_simulator.h"

namespace {

namespace fs = std::filesystem;

const char* const kOneDeme =
    "//one deme\n1\n//size\nNPOP\n//sample\n20\n//growth\n0\n//matrices\n0\n//events\n0\n"
    "//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-7\n";
const char* const kTwoDemes =
    "//two demes\n2\n//sizes\n10000\n10000\n//samples\n10\n10\n//growth\n0\n0\n//matrices\n0\n"
    "//events\n1\nTDIV 1 0 1 1 0 0\n//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-7\n";

// Observed derived-allele spectra roughly as a neutral sample would give them: the
// per-deme spectrum of 20 genes, or the joint spectrum of the two samples of 10.
void writeObservations(const fs::path& prefix, bool twoDemes) {
  const std::string base = prefix.string();
  if (!twoDemes) {
    std::ofstream out(base + "_DAFpop0.obs");
    out << "1 observations\n";
    for (int i = 0; i <= 20; ++i) out << "d0_" << i << "\t";
    out << "\n";
    for (int i = 0; i <= 20; ++i) out << (i == 0 ? 100000 : i == 20 ? 0 : 2000 / i) << "\t";
    out << "\n";
    return;
  }
  std::ofstream out(base + "_jointDAFpop1_0.obs");
  out << "1 observations\n";
  for (int j = 0; j <= 10; ++j) out << "\td0_" << j;
  out << "\n";
  for (int i = 0; i <= 10; ++i) {
    out << "d1_" << i;
    for (int j = 0; j <= 10; ++j)
      out << "\t" << (i + j == 0 ? 100000 : i + j == 20 ? 0 : 500 / (i + j));
    out << "\n";
  }
}

// One estimation as the run sets it up: the settings read from the template with the
// starting value, the simulator on the collection built from them, the observed
// spectra, and the likelihood objective on all of them.
struct TEstimation {
  explicit TEstimation(bool twoDemes)
      : batches(static_cast<std::size_t>(switches.numBatches)),
        sfs(settings, batches),
        observed(switches),
        objective(settings, sfs, observed, generator) {
    GlobalRandom::initializeLookUpTables();
    switches.compDAF = true;
    switches.consoleOutput = false;
    switches.numThreads = 1;
    for (std::size_t b = 0; b < batches.size(); ++b) batches[b].InitializeGenerator(100 + b);
    generator.InitializeGenerator(7);
    folder = fs::temp_directory_path() / ("orvenna_est_bench_" + std::to_string(twoDemes));
    fs::create_directories(folder);
    const fs::path est = folder / "model.est";
    std::ofstream(est) << (twoDemes ? "[PARAMETERS]\n1 TDIV unif 500 50000 output\n"
                                    : "[PARAMETERS]\n1 NPOP logunif 1000 100000 output\n");
    writeObservations(folder / "model", twoDemes);
    TTemplateParameters& t = settings.templateParams;
    ok = t.readEstimationFile(est.string().c_str(), false);
    t.templateText = twoDemes ? kTwoDemes : kOneDeme;
    if (!ok || !t.drawParametersFromDistributions(generator)) return;
    t.sampleParams.params[0].value = twoDemes ? 5000 : 10000;
    ok = settings.createParFileFromTemplateFileNew(TParamValues(t.sampleParams.params), false) &&
         settings.readParFileFromString(true, 0, true) &&
         buildDemeCollection(settings, sfs.demeCollection) && sfs.prepare() &&
         readObservedSFS(observed, (folder / "model").string(), sfs.demeCollection);
    sfs.demeCollection.random = &generator;
    objective.setSimsPerLhood(10000);
  }
  ~TEstimation() { fs::remove_all(folder); }

  TRunSwitches switches;
  TSimSettings settings{switches};
  TBatchGenerators batches;
  TExpectedSFSSimulator sfs;
  TObsAFS observed;
  GlobalRandom generator;
  TLhoodObjective objective;
  fs::path folder;
  bool ok = false;
};

// Values of the estimated parameter visited in turn, as Brent steps visit them.
double visitedValue(bool twoDemes, int64_t k) {
  const double values[] = {0.9, 1.1, 0.95, 1.05};
  return (twoDemes ? 5000 : 10000) * values[k % 4];
}

// Both models with 10,000 genealogies, and with one genealogy per batch.
void modelsAndGenealogies(benchmark::internal::Benchmark* b) {
  for (int64_t twoDemes : {0, 1})
    for (int64_t sims : {10000, 12}) b->Args({twoDemes, sims});
  b->Unit(benchmark::kMicrosecond);
}

// False, with the benchmark skipped, when the estimation could not be set up.
bool ready(benchmark::State& state, const TEstimation& e) {
  if (!e.ok) state.SkipWithError("model set-up failed");
  return e.ok;
}

void BM_Evaluation(benchmark::State& state) {
  const bool twoDemes = state.range(0) != 0;
  TEstimation e(twoDemes);
  if (!ready(state, e)) return;
  e.objective.setSimsPerLhood(static_cast<int>(state.range(1)));
  TSampleParameters& params = e.settings.templateParams.sampleParams;
  int64_t k = 0;
  for (auto _ : state) {
    params.params[0].value = visitedValue(twoDemes, k++);
    const double lhood = e.objective.lhood(params);
    if (lhood == kWorstLhood) {
      state.SkipWithError("evaluation failed");
      return;
    }
    benchmark::DoNotOptimize(lhood);
  }
}
BENCHMARK(BM_Evaluation)->Apply(modelsAndGenealogies);

void BM_Genealogies(benchmark::State& state) {
  TEstimation e(state.range(0) != 0);
  if (!ready(state, e)) return;
  const int sims = static_cast<int>(state.range(1));
  for (auto _ : state)
    if (!e.sfs.generateSFSPerSimulationVer2(sims)) {
      state.SkipWithError("genealogies failed");
      return;
    }
}
BENCHMARK(BM_Genealogies)->Apply(modelsAndGenealogies);

void BM_Rebuild(benchmark::State& state) {
  const bool twoDemes = state.range(0) != 0;
  TEstimation e(twoDemes);
  if (!ready(state, e)) return;
  TSimSettings& s = e.settings;
  TParameter& p = s.templateParams.sampleParams.params[0];
  int64_t k = 0;
  for (auto _ : state) {
    p.value = visitedValue(twoDemes, k++);
    const bool built = s.createParFileFromTemplateFileNew(
                           TParamValues(s.templateParams.sampleParams.params), false) &&
                       s.readParFileFromString(true, 0, true);
    e.sfs.demeCollection = TDemeCollection();
    if (!built || !buildDemeCollection(s, e.sfs.demeCollection)) {
      state.SkipWithError("rebuild failed");
      return;
    }
  }
}
BENCHMARK(BM_Rebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Score(benchmark::State& state) {
  TEstimation e(state.range(0) != 0);
  if (!ready(state, e)) return;
  if (!e.sfs.generateSFSPerSimulationVer2(10000)) {
    state.SkipWithError("genealogies failed");
    return;
  }
  TExpectedSFS& acc = e.sfs.expSFS;
  for (auto _ : state) {
    acc.setMutRate(e.settings.blocks[0][0].mutRate);
    acc.setNumSims(e.sfs.numGenealogies);
    acc.setRelativeValues(&e.observed);
    benchmark::DoNotOptimize(acc.expDAF.computeTotLogLHood(e.observed.obsDAF.back(), true));
  }
}
BENCHMARK(BM_Score)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
