#include "driver/estimation_run.h"

#include <iostream>

#include "driver/expected_spectra_run.h"
#include "driver/template_run.h"
#include "estimation/estimate_parameters.h"
#include "estimation/lhood_objective.h"
#include "foundation/interruption.h"
#include "simulation/expected_sfs_simulator.h"

namespace {

// The options of the search, from the command line: -n genealogies per likelihood
// (from the first cycle on), -L and -l cycles (-l, when given, also the
// cycles before the search may end), -w, -z, -y and -q.
TEstimationOptions estimationOptions(const TRunOptions& run) {
  const TRunSwitches& switches = run.switches;
  TEstimationOptions options;
  options.algorithm = run.classicSearch ? TSearchAlgorithm::classicBrent : TSearchAlgorithm::brent;
  TSearchOptions& search = options.search;
  search.simsPerLhood = run.numSims;
  search.maxSimsPerLhood = run.numSims;
  search.minLoops = run.minNumCycles;
  search.leastLoops = run.minCyclesGiven ? run.minNumCycles : 1;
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
  if (!keepTemplateParFile(context, settings, k)) return TIterationOutcome::failed;
  if (k == 0) {
    if (connect)
      std::cout << "\nConnecting deme " << settings.popToConnect << " to current modeled demes";
    else
      std::cout << "\nEstimating model parameters";
    std::cout << " using " << switches.numBatches << " batches and " << switches.numThreads
              << (switches.numThreads < 2 ? " thread" : " threads") << "\n";
  }
  TExpectedSFSSimulator sfs(settings, context.generators.batches);
  if (!prepareExpectedSpectra(context, built, sfs)) {
    discardParameterSetFiles(context, settings);
    return TIterationOutcome::stop;
  }
  TLhoodObjective objective(settings, sfs, *context.observedSFS, context.generators.master);
  objective.runSeed = context.seed;
  const TEstimationOutcome outcome = estimateParameters(objective, estimationOptions(run));
  // The simulation-conditions file took the model's echo when the set was read.
  const bool conditionsWritten = conditionsFileIntact(settings);
  if (outcome.fatal) return TIterationOutcome::stop;
  if (outcome.stopped) {
    std::cerr << "Run stopped by " << interruptionSignalName(interruptionSignal())
              << " during parameter set " << k + 1 << ": " << outcome.files.summary() << std::endl;
    return TIterationOutcome::interrupted;
  }
  if (outcome.done && conditionsWritten) return TIterationOutcome::done;
  TResultFiles files = outcome.files;
  if (!conditionsWritten) files.failed.push_back(settings.simParamFileName.c_str());
  std::cerr << (connect ? "The connection search of parameter set "
                        : "The estimation of parameter set ")
            << k + 1 << " failed: " << files.summary() << std::endl;
  return TIterationOutcome::failed;
}
