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

#include <filesystem>
#include <string>

#include "coalescent/build_deme_collection.h"
#include "estimation/lhood_objective.h"
#include "sfs/sfs_lhood.h"
#include "support/objective_fixture.h"

namespace {

const char* const kOneDeme =
    "//one deme\n1\n//size\nNPOP\n//sample\n20\n//growth\n0\n//matrices\n0\n//events\n0\n"
    "//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-7\n";
const char* const kTwoDemes =
    "//two demes\n2\n//sizes\n10000\n10000\n//samples\n10\n10\n//growth\n0\n0\n//matrices\n0\n"
    "//events\n1\nTDIV 1 0 1 1 0 0\n//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-7\n";

// Observed derived-allele spectra roughly as a neutral sample would give them: the
// per-deme spectrum of 20 genes, or the joint spectrum of the two samples of 10.
TFixtureFiles observations(bool twoDemes) {
  std::string text = "1 observations\n";
  if (!twoDemes) {
    for (int i = 0; i <= 20; ++i) text += "d0_" + std::to_string(i) + "\t";
    text += "\n";
    for (int i = 0; i <= 20; ++i)
      text += std::to_string(i == 0 ? 100000 : i == 20 ? 0 : 2000 / i) + "\t";
    return {{"model_DAFpop0.obs", text + "\n"}};
  }
  for (int j = 0; j <= 10; ++j) text += "\td0_" + std::to_string(j);
  text += "\n";
  for (int i = 0; i <= 10; ++i) {
    text += "d1_" + std::to_string(i);
    for (int j = 0; j <= 10; ++j)
      text += "\t" + std::to_string(i + j == 0 ? 100000 : i + j == 20 ? 0 : 500 / (i + j));
    text += "\n";
  }
  return {{"model_jointDAFpop1_0.obs", text}};
}

// One estimation as the run sets it up, in a temporary folder: TDIV of the two demes
// (prior 500 .. 50000) from 5000, or NPOP of the one deme (1000 .. 100000) from 10000;
// one thread, 10,000 genealogies per evaluation.
struct TEstimation : TObjectiveFixture {
  explicit TEstimation(bool twoDemes)
      : TObjectiveFixture(std::filesystem::temp_directory_path() /
                              ("orvenna_est_bench_" + std::to_string(twoDemes)),
                          twoDemes ? kTwoDemes : kOneDeme,
                          twoDemes ? "[PARAMETERS]\n1 TDIV unif 500 50000 output\n"
                                   : "[PARAMETERS]\n1 NPOP logunif 1000 100000 output\n",
                          observations(twoDemes), twoDemes ? 5000 : 10000, 1, 10000) {}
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
  int64_t k = 0;
  for (auto _ : state) {
    const double lhood = e.lhoodAt(visitedValue(twoDemes, k++));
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
