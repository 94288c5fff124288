#include "driver/estimation_run.h"

#include <iostream>

#include "driver/expected_spectra_run.h"
#include "driver/template_run.h"
#include "estimation/estimate_parameters.h"
#include "estimation/lhood_objective.h"
#include "simulation/expected_sfs_simulator.h"

namespace {

// The options of the search, from the command line: -n genealogies per likelihood
// (from the first cycle on), -L and -l cycles, -w, -z, -y and -q.
TEstimationOptions estimationOptions(const TRunOptions& run) {
  const TRunSwitches& switches = run.switches;
  TEstimationOptions options;
  options.algorithm = run.classicSearch ? TSearchAlgorithm::classicBrent : TSearchAlgorithm::brent;
  TSearchOptions& search = options.search;
  search.simsPerLhood = run.numSims;
  search.maxSimsPerLhood = run.numSims;
  search.minLoops = run.minNumCycles;
  search.numLoops = run.numCycles;
  search.tol = switches.brentTOL;
  search.finalRange = switches.brentFinalRange;
  search.resetAfter = switches.brentResetParam;
  search.console = switches.consoleOutput;
  options.timeScan = switches.timeScan;
  return options;
}

}  // namespace

TIterationOutcome runEstimationIteration(TRunContext& context, TSimSettings& settings,
                                         const TDemeCollection& built, int k) {
  const TRunOptions& run = context.run;
  // The switches the parameter sets read (ascertainment may be off for this model).
  const TRunSwitches& switches = context.modelSwitches;
  const bool connect = settings.popToConnectFound;
  // The parameter file of the starting values is kept in the output folder.
  if (run.isTemplateRun && !moveTemplateParFile(settings, k)) return TIterationOutcome::failed;
  if (k == 0) {
    if (connect)
      std::cout << "\nConnecting deme " << settings.popToConnect << " to current modeled demes";
    else
      std::cout << "\nEstimating model parameters";
    std::cout << " using " << switches.numBatches << " batches and " << switches.numThreads
              << (switches.numThreads < 2 ? " thread" : " threads") << "\n";
  }
  TExpectedSFSSimulator sfs(settings, context.generators.batches);
  if (!prepareExpectedSpectra(context, built, sfs)) return TIterationOutcome::stop;
  TLhoodObjective objective(settings, sfs, *context.observedSFS, context.generators.master);
  objective.runSeed = context.seed;
  const TEstimationOutcome outcome = estimateParameters(objective, estimationOptions(run));
  if (outcome.fatal) return TIterationOutcome::stop;
  if (outcome.done) return TIterationOutcome::done;
  std::cerr << (connect ? "The connection search of parameter set "
                        : "The estimation of parameter set ")
            << k + 1 << " failed: no result was written" << std::endl;
  return TIterationOutcome::failed;
}
