#include "driver/run_sequence.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

#include "coalescent/build_deme_collection.h"
#include "driver/estimation_run.h"
#include "driver/expected_spectra_run.h"
#include "driver/output_folder.h"
#include "driver/run_context.h"
#include "driver/run_seed.h"
#include "driver/template_run.h"
#include "driver/usage_text.h"
#include "foundation/global_random.h"
#include "foundation/interruption.h"
#include "foundation/output_file.h"
#include "foundation/utilities.h"
#include "genetics/mrca_report.h"
#include "model/model_outputs.h"
#include "model/sim_settings.h"
#include "output/nexus_trees.h"
#include "sfs/afs.h"
#include "sfs/observation_counts.h"
#include "sfs/sfs_lhood.h"
#include "simulation/data_simulator.h"

bool conditionsFileIntact(TSimSettings& settings) {
  return !settings.TsySimulConditions.is_open() ||
         flushOutputFile(settings.TsySimulConditions, settings.simParamFileName.c_str());
}

void announceGenealogies(TSimSettings& settings, const TRunContext& context,
                         long long numGenealogies) {
  std::cout << "\norvenna" << kGenerationDigit << " is building " << numGenealogies
            << " genealogies ...\n";
  settings.TsySimulConditions << "\n"
                              << "\nRandom generator initialized with : " << context.seed
                              << std::endl;
}

bool keepTemplateParFile(TRunContext& context, const TSimSettings& settings, int k) {
  if (!context.run.isTemplateRun) return true;
  if (!moveTemplateParFile(settings, k)) return false;
  context.keptParFile = keptParFileName(settings, k);
  return true;
}

void discardParameterSetFiles(TRunContext& context, TSimSettings& settings) {
  std::error_code ec;
  if (!context.keptParFile.empty()) std::filesystem::remove(context.keptParFile, ec);
  context.keptParFile.clear();
  if (!settings.TsySimulConditions.is_open()) return;
  settings.TsySimulConditions.close();
  std::filesystem::remove(std::string("./") + settings.simParamFileName.c_str(), ec);
}

namespace {

double secondsSince(const timeval& start) {
  timeval now;
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec - start.tv_sec) +
         1e-6 * static_cast<double>(now.tv_usec - start.tv_usec);
}

// Reads the parameter file of iteration k into settings (in a template run, after
// writing it from the template); prints the failure lines.  A regular parameter file is
// opened again by every iteration; a named pipe by the first one only, modelText keeping
// its text for the others.
bool readIteration(TSimSettings& settings, TRunContext& context, int k) {
  const TRunOptions& run = context.run;
  bool read = false;
  if (run.isTemplateRun) {
    settings.templateParams = context.templateParams;
    read = readTemplateIteration(settings, run, context.generators.master, k);
  } else {
    read = settings.readInputFile(run.parameterFileName, true, k, true, false, &context.modelText);
    if (!read) std::cerr << "Unable to read file " << run.parameterFileName << std::endl;
  }
  if (!read) std::cerr << "Unable to read input files. Exit program." << std::endl;
  return read;
}

}  // namespace

bool reportIterationDone(TSimSettings& settings, const TRunOptions& run, int k, int numIterations) {
  const double secs = secondsSince(run.startTime);
  std::cout << "\nIteration " << k + 1 << "/" << numIterations << " done in " << std::fixed
            << std::setprecision(3) << secs << " secs\n"
            << std::endl;
  settings.TsySimulConditions << "\n"
                              << "\n\ndone in " << std::fixed << std::setprecision(3) << secs
                              << " secs\n"
                              << std::endl;
  return conditionsFileIntact(settings);
}

namespace {

// SNP ascertainment asked for on a model that cannot give ascertained data is switched
// off in the model switches for the rest of the run; false when the model refuses it.
bool applyAscertainment(TRunContext& context, const TSimSettings& settings) {
  const TAscertainmentCheck check = checkAscertainment(settings);
  if (check == TAscertainmentCheck::notForModel) context.modelSwitches.SNPascertainment = false;
  return check != TAscertainmentCheck::refused;
}

// The demes of the model, drawing from the run's master generator; false (message
// written) when the model cannot be simulated.
bool buildModel(TSimSettings& settings, TDataSimulator& sim, TRunContext& context) {
  if (!buildDemeCollection(settings, sim.demeCollection)) {
    std::cerr << "Unable to build the demes of " << context.run.switches.parFileName
              << ". Exit program." << std::endl;
    return false;
  }
  sim.demeCollection.random = &context.generators.master;
  return true;
}

// The files every simulation of the parameter set adds to: the batch list (opened
// here), the tree files' header and the simulation-conditions file; false when one
// cannot be written.
bool openParameterSetFiles(TSimSettings& settings, TRunReports& reports, std::ofstream& batchList) {
  const TRunSwitches& switches = settings.switches;
  if (switches.OUTPUT_TESSALY) {
    const std::string name = settings.batchListFileName.c_str();
    batchList.open(name, std::ios::trunc);
    if (!flushOutputFile(batchList, name)) return false;
  }
  if (switches.outputTree) {
    reports.trees.writePAUPHeader(settings);
    if (!reports.trees.intact()) return false;
  }
  return conditionsFileIntact(settings);
}

// The spectrum files of a parameter set stopped after sim.interruptedAfter simulations
// announce the observations of all of them: they are made to say what they hold.
bool correctSpectrumCounts(const TDataSimulator& sim, const TRunOptions& run) {
  if (!sim.lhoodsComputed || sim.oneSpectrumPerFile) return true;
  const std::string dir = sim.settings.outputDirectory();
  const long long perSimulation = static_cast<long long>(run.numBoot) + 1;
  return correctObservationCounts(dir, sim.settings.spectrumFilePrefix(),
                                  perSimulation * run.numSims,
                                  perSimulation * sim.interruptedAfter);
}

// The likelihoods of every simulated spectrum and bootstrap replicate of the iteration.
bool writeObservedLhoods(const TDataSimulator& sim) {
  const TSimSettings& s = sim.settings;
  if (!sim.lhoodsComputed || (sim.mafLhoods.empty() && sim.dafLhoods.empty())) return true;
  const std::string name =
      std::string(s.genericName.c_str()) + "/" + s.spectrumFilePrefix() + ".lhoodObs";
  const int numObs = static_cast<int>(std::max(sim.mafLhoods.size(), sim.dafLhoods.size()));
  return writeLhoodObsFile(name, numObs, sim.keepMAFLhoods ? &sim.mafLhoods : nullptr,
                           sim.keepDAFLhoods ? &sim.dafLhoods : nullptr);
}

// The files that close a parameter set whose simulations ran (all of them, or those
// completed before a stop request): spectrum counts and likelihoods, the parameter
// values of a template run, the batch list and the tree files' footer.
TIterationOutcome finishParameterSet(TRunContext& context, TSimSettings& settings,
                                     const TDataSimulator& sim, std::ofstream& batchList,
                                     bool stopped, int k) {
  const TRunOptions& run = context.run;
  TRunReports& reports = context.reports;
  // A stopped parameter set keeps the files of its complete simulations, each saying
  // what it holds.
  bool written = !stopped || correctSpectrumCounts(sim, run);
  written = writeObservedLhoods(sim) && written;
  // A set stopped before its first simulation has no row of values: it has no data.
  if (run.isTemplateRun && (!stopped || sim.interruptedAfter > 0))
    written = context.paramsTable.append(settings, k) && written;
  if (batchList.is_open())
    written = closeOutputFile(batchList, settings.batchListFileName.c_str()) && written;
  if (settings.switches.outputTree) {
    reports.trees.writePAUPTreeFooter(settings);
    written = reports.trees.intact() && written;
  }
  if (stopped) {
    std::cerr << "Run stopped by " << interruptionSignalName(interruptionSignal())
              << ": parameter set " << k + 1;
    if (sim.interruptedAfter > 0)
      std::cerr << " ends after " << sim.interruptedAfter << " of " << run.numSims
                << " simulations, whose files are complete" << std::endl;
    else
      std::cerr << " ends before its first simulation was complete: none of its files is left"
                << std::endl;
    return written ? TIterationOutcome::interrupted : TIterationOutcome::failed;
  }
  written = reportIterationDone(settings, run, k, context.numIterations) && written;
  return written ? TIterationOutcome::done : TIterationOutcome::failed;
}

// The batch list of a parameter set without any simulation, closed and removed.
void discardBatchList(std::ofstream& batchList, const TSimSettings& settings) {
  if (!batchList.is_open()) return;
  batchList.close();
  std::error_code ec;
  std::filesystem::remove(settings.batchListFileName.c_str(), ec);
}

// Simulates parameter set k, read and built in settings and sim.  A set that ends before
// its first simulation is written leaves none of its files.
TIterationOutcome simulateParameterSet(TRunContext& context, TSimSettings& settings,
                                       TDataSimulator& sim, int k) {
  const TRunOptions& run = context.run;
  const TRunSwitches& switches = settings.switches;
  if (!refuseUnproducibleOutputs(settings, run.genotypic) ||
      !sim.prepareSpectra(run.numSims, run.numBoot, run.jobs)) {
    discardParameterSetFiles(context, settings);
    return TIterationOutcome::stop;
  }
  // The parameter file of a template run is kept in the output folder, one per set.
  if (!keepTemplateParFile(context, settings, k)) return TIterationOutcome::failed;
  std::ofstream batchList;
  if (!openParameterSetFiles(settings, context.reports, batchList))
    return TIterationOutcome::failed;

  announceGenealogies(settings, context,
                      static_cast<long long>(run.numSims) * settings.numIndependentChroms);
  if (k == 0)
    std::cout << "\nSimulating " << settings.numIndependentChroms
              << " independent chromosomes using " << switches.numBatches << " batches and "
              << switches.numThreads << " threads.\n\n";
  int simCounter = 0;
  const bool completed =
      sim.generateDataPerSimulation(run.numSims, simCounter, run.genotypic, run.phased, run.numBoot,
                                    batchList.is_open() ? &batchList : nullptr);
  const bool stopped = !completed && sim.interruptedAfter >= 0;
  if (!completed && simCounter == 0) {
    discardBatchList(batchList, settings);
    discardParameterSetFiles(context, settings);
  }
  if (!completed && !stopped) {
    std::cerr << "Simulation " << sim.failedSimulation + 1 << " of parameter set " << k + 1
              << " failed: the run stops here" << std::endl;
    return TIterationOutcome::failed;
  }
  return finishParameterSet(context, settings, sim, batchList, stopped, k);
}

// The streams of parameter set k's simulations, when they draw their own: the sets
// before it count run.numSims simulations each.
TSimulationStreams simulationStreams(const TRunContext& context, int k) {
  const TRunSwitches& switches = context.run.switches;
  TSimulationStreams streams;
  streams.runSeed = context.seed;
  streams.numBatches = switches.numBatches;
  streams.batchLength = switches.numRanNumToKeep;
  streams.firstSimulation = static_cast<long long>(k) * context.run.numSims;
  return streams;
}

// Reads, checks and simulates parameter set k.
TIterationOutcome runIteration(TRunContext& context, int k) {
  const TRunOptions& run = context.run;
  TSimSettings settings(context.modelSwitches);
  settings.numIterations = context.numIterations;
  settings.iteration = k;
  context.keptParFile.clear();
  if (!readIteration(settings, context, k)) {
    discardParameterSetFiles(context, settings);
    return TIterationOutcome::stop;
  }
  std::cout << (settings.isPopGrowthInParFile ? "\nPopulation growth detected in input file\n"
                                              : "\nNo population growth detected in input file\n");
  TDataSimulator sim(settings, context.generators.batches, simulationStreams(context, k),
                     &context.reports.trees,
                     settings.switches.recordMRCAs ? &context.reports.mrcaReport : nullptr);
  if (!buildModel(settings, sim, context) || !applyAscertainment(context, settings)) {
    discardParameterSetFiles(context, settings);
    return TIterationOutcome::stop;
  }
  if (settings.firstDataType() == FREQ)
    return run.maxLikelihood
               ? runEstimationIteration(context, settings, sim.demeCollection, k)
               : runExpectedSpectraIteration(context, settings, sim.demeCollection, k);
  return simulateParameterSet(context, settings, sim, k);
}

// runIteration, with the allocation failures of the driver's thread (a model or options
// asking for more memory than the machine has) caught: false when one ended it.
bool runIterationWithinMemory(TRunContext& context, int k, TIterationOutcome& outcome) {
  try {
    outcome = runIteration(context, k);
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  outcome = TIterationOutcome::failed;
  return false;
}

// The folder the parameter sets of the run write into, empty when the parameter file
// cannot give one (the reader then refuses it with its own message).
std::string outputFolderOf(const TRunOptions& run) {
  const my_string& input = run.isTemplateRun ? run.templateFileName : run.parameterFileName;
  if (!std::filesystem::is_regular_file(input.c_str())) return "";
  TSimSettings names(run.switches);
  names.setFileNames(run.switches.parFileName, 0);
  const std::string folder = names.genericName.c_str();
  return folder == "." || folder == ".." ? "" : folder;
}

// Files an earlier run of the same name left in the folder are kept (they may be
// wanted), but not passed over in silence.
void warnAboutEarlierFiles(const std::string& folder, const TFolderFiles& earlierFiles) {
  const int earlier = countUnchangedFiles(earlierFiles);
  if (earlier > 0)
    std::cerr << "Warning: the output folder \"" << folder << "\" holds " << earlier
              << (earlier == 1 ? " file" : " files")
              << " of an earlier run that this run did not rewrite" << std::endl;
}

}  // namespace

int runSequence(TRunOptions& run) {
  if (!run.isTemplateRun) run.switches.parFileName = run.parameterFileName;
  TTemplateParameters templateParams;
  int numIterations = run.numRepetitions < 2 ? 1 : run.numRepetitions;
  if (run.isTemplateRun && !readTemplateDefinitions(run, templateParams, numIterations)) return 1;
  // No file is written before the output folder is this run's alone.
  TOutputFolderLock folderLock;
  const std::string folder = outputFolderOf(run);
  if (!folder.empty() && !folderLock.acquire(folder)) return 1;
  const TFolderFiles earlierFiles = listFolderFiles(folder);
  if (run.isTemplateRun) warnAboutReplacedParFile(run);

  installInterruptionHandlers();
  uint64_t seed = runSeed(run);
  TRunGenerators generators(seed, run.switches);
  if (!writeSeedFile(seed)) return 1;

  TRunContext context(run, generators, seed);
  context.numIterations = numIterations;
  context.templateParams = std::move(templateParams);
  TRunReports& reports = context.reports;
  int status = 0;
  for (int k = 0; k < numIterations && status == 0; ++k) {
    if (interruptionRequested()) {
      std::cerr << "Run stopped by " << interruptionSignalName(interruptionSignal())
                << " before parameter set " << k + 1 << std::endl;
      status = 128 + interruptionSignal();
      break;
    }
    TIterationOutcome outcome = TIterationOutcome::failed;
    if (!runIterationWithinMemory(context, k, outcome))
      std::cerr << "Not enough memory for parameter set " << k + 1 << " of "
                << run.switches.parFileName << ": the run stops here" << std::endl;
    if (outcome == TIterationOutcome::stop) return 1;
    if (outcome == TIterationOutcome::failed) status = 1;
    if (outcome == TIterationOutcome::interrupted) status = 128 + interruptionSignal();
  }
  if (!reports.mrcaReport.close()) status = 1;
  if (!reports.trees.close()) status = 1;
  if (!context.paramsTable.close()) status = 1;
  if (context.lhoodFile.is_open() && !closeOutputFile(context.lhoodFile, run.lhoodFileName.c_str()))
    status = 1;
  warnAboutEarlierFiles(folder, earlierFiles);
  std::cout << "\nProgram total execution time: " << std::fixed << std::setprecision(3)
            << secondsSince(run.startTime) << " seconds\n"
            << std::endl;
  return status;
}
