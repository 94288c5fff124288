#include "driver/estimation_run.h"

#include <iostream>

#include "driver/expected_spectra_run.h"
#include "driver/template_run.h"
#include "estimation/brent_minimization.h"
#include "simulation/expected_sfs_simulator.h"

TIterationOutcome runEstimationIteration(TRunContext& context, TSimSettings& settings,
                                         const TDemeCollection& built, int k) {
  TRunOptions& run = context.run;
  TRunSwitches& switches = run.switches;
  // The parameter file of the starting values is kept in the output folder.
  if (run.isTemplateRun && !moveTemplateParFile(settings, k)) return TIterationOutcome::failed;
  if (k == 0)
    std::cout << "\nEstimating model parameters using " << switches.numBatches << " batches and "
              << switches.numThreads << (switches.numThreads < 2 ? " thread" : " threads") << "\n";
  TExpectedSFSSimulator sfs(settings);
  if (!prepareExpectedSpectra(context, built, sfs)) return TIterationOutcome::stop;
  const TBrentMinimization result = performBrenMinimization(
      settings, switches, sfs, *context.observedSFS, context.generators.master, run.numSims,
      run.numSims, run.minNumCycles, run.numCycles);
  if (result.fatal) return TIterationOutcome::stop;
  if (result.bestLhood == kWorstLhood) {
    std::cerr << "The estimation of parameter set " << k + 1 << " failed: no result was written"
              << std::endl;
    return TIterationOutcome::failed;
  }
  return TIterationOutcome::done;
}
