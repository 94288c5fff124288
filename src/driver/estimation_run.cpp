#include "driver/estimation_run.h"

#include <iostream>

#include "driver/expected_spectra_run.h"
#include "driver/template_run.h"
#include "estimation/brent_minimization.h"
#include "estimation/connection_search.h"
#include "simulation/expected_sfs_simulator.h"

TIterationOutcome runEstimationIteration(TRunContext& context, TSimSettings& settings,
                                         const TDemeCollection& built, int k) {
  TRunOptions& run = context.run;
  // The switches the settings read: the search quiets them and restores them.
  TRunSwitches& switches = context.modelSwitches;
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
  TExpectedSFSSimulator sfs(settings);
  if (!prepareExpectedSpectra(context, built, sfs)) return TIterationOutcome::stop;
  bool fatal = false, done = false;
  if (connect) {
    done = connectDetachedDeme(settings, switches, sfs, *context.observedSFS,
                               context.generators.master, run.numSims, run.numSims,
                               run.minNumCycles, run.numCycles, fatal);
  } else {
    const TBrentMinimization result = performBrenMinimization(
        settings, switches, sfs, *context.observedSFS, context.generators.master, run.numSims,
        run.numSims, run.minNumCycles, run.numCycles);
    fatal = result.fatal;
    done = result.bestLhood != kWorstLhood;
  }
  if (fatal) return TIterationOutcome::stop;
  if (done) return TIterationOutcome::done;
  std::cerr << (connect ? "The connection search of parameter set "
                        : "The estimation of parameter set ")
            << k + 1 << " failed: no result was written" << std::endl;
  return TIterationOutcome::failed;
}
