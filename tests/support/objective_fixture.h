// A likelihood objective set up as an estimation sets it up, outside a run: the
// template with its one estimated parameter at a starting value, the settings read from
// it, the expected-spectra simulator on the collection built from them, the observed
// spectra, and TLhoodObjective on all of them.  Shared by the objective's tests and the
// estimation benchmark.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "coalescent/build_deme_collection.h"
#include "estimation/lhood_objective.h"
#include "foundation/global_random.h"
#include "model/sim_settings.h"
#include "sfs/obs_afs.h"
#include "simulation/expected_sfs_simulator.h"

// Files of the folder: name, text.
using TFixtureFiles = std::vector<std::pair<std::string, std::string>>;

struct TObjectiveFixture {
  // `folder` is emptied and receives the estimation file (`estimation`, one parameter)
  // and `observedFiles` (the spectra, named model_*.obs); the parameter starts at `start`, the
  // genealogies run on `threads` threads, `sims` per evaluation.  `ok` tells whether
  // everything was read and built.  The folder is removed with the fixture.
  TObjectiveFixture(std::filesystem::path where, const char* templateText,
                    const std::string& estimation, const TFixtureFiles& observedFiles, double start,
                    int threads, int sims)
      : batches(static_cast<std::size_t>(switches.numBatches)),
        sfs(settings, batches),
        observed(switches),
        objective(settings, sfs, observed, generator),
        folder(std::move(where)) {
    GlobalRandom::initializeLookUpTables();
    switches.compDAF = true;
    switches.consoleOutput = false;
    switches.numThreads = threads;
    for (std::size_t b = 0; b < batches.size(); ++b) batches[b].InitializeGenerator(100 + b);
    generator.InitializeGenerator(7);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "model.est") << estimation;
    for (const auto& file : observedFiles) std::ofstream(folder / file.first) << file.second;
    TTemplateParameters& t = settings.templateParams;
    t.templateText = templateText;
    ok = t.readEstimationFile((folder / "model.est").string().c_str(), false) &&
         t.drawParametersFromDistributions(generator);
    if (!ok) return;
    params().params[0].value = start;
    ok = settings.createParFileFromTemplateFileNew(TParamValues(params().params), false) &&
         settings.readParFileFromString(true, 0, true) &&
         buildDemeCollection(settings, sfs.demeCollection) && sfs.prepare() &&
         readObservedSFS(observed, (folder / "model").string(), sfs.demeCollection);
    sfs.demeCollection.random = &generator;
    objective.runSeed = 12345;
    objective.setSimsPerLhood(sims);
  }
  ~TObjectiveFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  TObjectiveFixture(const TObjectiveFixture&) = delete;
  TObjectiveFixture& operator=(const TObjectiveFixture&) = delete;

  TSampleParameters& params() { return settings.templateParams.sampleParams; }
  // The likelihood with the estimated parameter at `value`.
  double lhoodAt(double value) {
    params().params[0].value = value;
    return objective.lhood(params());
  }

  TRunSwitches switches;
  TSimSettings settings{switches};
  TBatchGenerators batches;
  TExpectedSFSSimulator sfs;
  TObsAFS observed;
  GlobalRandom generator;
  TLhoodObjective objective;
  std::filesystem::path folder;
  bool ok = false;
};
