#include "driver/expected_spectra_run.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "driver/template_run.h"
#include "foundation/interruption.h"
#include "foundation/output_file.h"
#include "simulation/expected_sfs_simulator.h"

bool prepareExpectedSpectra(TRunContext& context, const TDemeCollection& built,
                            TExpectedSFSSimulator& sfs, bool observationsOptional) {
  sfs.demeCollection = built;
  sfs.demeCollection.random = &context.generators.master;
  if (!context.observedSFS) {
    context.observedSFS = std::make_unique<TObsAFS>(context.modelSwitches);
    const std::string prefix = sfs.settings.genericName.c_str();
    if (observationsOptional && observedSpectraAbsent(context.modelSwitches, prefix, built)) {
      context.observationsAbsent = true;
      std::cout << "No observed spectra beside the model: the expected spectra are written "
                   "without their likelihood"
                << std::endl;
    } else if (!readObservedSFS(*context.observedSFS, prefix, built)) {
      std::cerr << "Unable to read observed SFS, quitting program" << std::endl;
      return false;
    }
  }
  if (sfs.prepare()) return true;
  std::cerr << "Exiting program!" << std::endl;
  return false;
}

namespace {

// Opens the likelihood file at its first use and writes its header: the parameter
// names (estimation file) or the definition columns, then one column per observation.
bool openLikelihoodFile(TRunContext& context, const TSimSettings& settings, TExpectedSFS& acc) {
  if (context.lhoodFile.is_open()) return true;
  const TRunOptions& run = context.run;
  const std::string name = run.lhoodFileName.c_str();
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(name).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  context.lhoodFile.open(name, std::ios::trunc);
  std::ofstream& out = context.lhoodFile;
  writeParameterColumns(out, run, settings.templateParams, 0, true);
  const TObsAFS& obs = *context.observedSFS;
  if (run.switches.isMultiSFS)
    acc.computeLHoodsFromMultiSFS(out, obs, true);
  else
    acc.computeLHoodsFromAFS(out, obs, true);
  out << "\n";
  return flushOutputFile(out, name);
}

// One line of the likelihood file: the parameter values, then the log10 likelihood of
// every observation.  Returns the last likelihood.
double writeLikelihoodLine(TRunContext& context, const TSimSettings& settings, TExpectedSFS& acc,
                           int k) {
  const TRunOptions& run = context.run;
  std::ofstream& out = context.lhoodFile;
  writeParameterColumns(out, run, settings.templateParams, k, false);
  const TObsAFS& obs = *context.observedSFS;
  const double lhood = run.switches.isMultiSFS ? acc.computeLHoodsFromMultiSFS(out, obs, false)
                                               : acc.computeLHoodsFromAFS(out, obs, false);
  out << "\n";
  return lhood;
}

}  // namespace

TIterationOutcome runExpectedSpectraIteration(TRunContext& context, TSimSettings& settings,
                                              const TDemeCollection& built, int k) {
  const TRunOptions& run = context.run;
  const TRunSwitches& switches = run.switches;
  TExpectedSFSSimulator sfs(settings, context.generators.batches);
  // Expected spectra written to files need no observation; a likelihood does.
  if (!prepareExpectedSpectra(context, built, sfs, settings.writeExpectedSFS)) {
    discardParameterSetFiles(context, settings);
    return TIterationOutcome::stop;
  }
  const bool scored = !context.observationsAbsent;
  // The parameter file of a template run is kept in the output folder, one per set.
  if (!keepTemplateParFile(context, settings, k)) return TIterationOutcome::failed;
  if (!conditionsFileIntact(settings)) return TIterationOutcome::failed;

  // One genealogy per simulation, whatever the number of chromosomes.
  announceGenealogies(settings, context, run.numSims);
  if (k == 0)
    std::cout << "\nComputing expected SFS using " << switches.numBatches << " batches and "
              << switches.numThreads << " threads.\n\n";
  if (!sfs.generateSFSPerSimulationVer2(run.numSims)) {
    // The set has no data: nothing of it is left.
    discardParameterSetFiles(context, settings);
    if (sfs.interrupted) {
      std::cerr << "Run stopped by " << interruptionSignalName(interruptionSignal())
                << ": the expected spectra of parameter set " << k + 1 << " were not computed"
                << std::endl;
      return TIterationOutcome::interrupted;
    }
    std::cerr << "The expected spectra of parameter set " << k + 1
              << " could not be computed: the run stops here" << std::endl;
    return TIterationOutcome::failed;
  }
  TExpectedSFS& acc = sfs.expSFS;
  // The likelihood file is opened by the first set with spectra: a run stopped before
  // leaves none; a run without observations has none at all.
  if (scored && !openLikelihoodFile(context, settings, acc)) return TIterationOutcome::failed;
  acc.setMutRate(settings.blocks[0][0].mutRate);
  acc.setNumSims(sfs.numGenealogies);
  acc.setRelativeValues(context.observedSFS.get());
  double lhood = 0;
  bool written = true;
  if (scored) {
    lhood = writeLikelihoodLine(context, settings, acc, k);
    written = flushOutputFile(context.lhoodFile, run.lhoodFileName.c_str());
  }
  if (run.isTemplateRun) written = context.paramsTable.append(settings, k) && written;
  if (settings.writeExpectedSFS) {
    const std::string dir = settings.outputDirectory();
    written =
        acc.outputExpectedSFS(dir, settings.genericName.c_str(), k, context.numIterations, true,
                              false, 1, false, false, false, false, lhood, 0, sfs.demeCollection) &&
        written;
  }
  written = reportIterationDone(settings, run, k, context.numIterations) && written;
  return written ? TIterationOutcome::done : TIterationOutcome::failed;
}
