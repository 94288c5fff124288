// The per-simulation pipeline of simulated data: batches of chromosomes on worker
// threads, merged in batch order, then the simulation's output files.

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "simulation/data_simulator.h"

#include "foundation/global_random.h"
#include "foundation/interruption.h"
#include "foundation/output_file.h"
#include "foundation/utilities.h"
#include "foundation/version.h"
#include "genetics/batch_plan.h"
#include "genetics/mrca_report.h"
#include "model/sim_settings.h"
#include "output/genotype_table.h"
#include "output/nexus_trees.h"
#include "output/site_report.h"
#include "output/tessaly_header.h"
#include "output/tessaly_samples.h"
#include "output/vcf_file.h"
#include "sfs/obs_sim_sfs.h"
#include "sfs/sim_sfs_step.h"

namespace {

int progressStep(int numSims) {
  int step = 1;
  for (int bound : {10, 100, 1000, 10000})
    if (numSims > bound) step = bound;
  return step;
}

// With console output, a line every progressStep(numSims) simulations.
void reportProgress(const TRunSwitches& switches, int n, int numSims) {
  if (switches.consoleOutput && (n + 1) % progressStep(numSims) == 0)
    std::cout << "\tGenealogy # " << n + 1 << "/" << numSims << "\n";
}

// One empty site list per chromosome. A new list allocates nothing until its
// chromosome has a polymorphic site.
void resetSiteLists(TSiteLists& lists, int numChroms) {
  lists.resize(static_cast<std::size_t>(numChroms), MY_TArrayAsVector<TPolymSiteInfo>(-1, 10));
  for (auto& list : lists) list.Flush();
}

std::string simulationFileName(const my_string& prefix, int simIndex, const char* extension) {
  return std::string(prefix.c_str()) + "_" + std::to_string(simIndex + 1) + extension;
}

// Runs chromosomes [first, end) of simulation simIndex on `worker`, drawing from
// `generator`.  An allocation that fails on a worker thread cannot leave the parallel
// region: it fails the batch here.
bool runBatch(TBatchWorker& worker, GlobalRandom& generator, const TSimSettings& settings,
              int first, int end, int simIndex, const std::atomic<bool>& failed) {
  worker.data.simulationFailed = &failed;
  worker.demes.random = &generator;
  try {
    return worker.data.simulateIndependentChroms(simIndex, first, end, settings);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
#pragma omp critical
  std::cerr << "Not enough memory to simulate chromosomes " << first + 1 << " to " << end
            << " of simulation " << simIndex + 1 << std::endl;
  return false;
}

// The batches of one simulation: their workers, and the generators batch b draws from
// (entry b).
struct TBatchTeam {
  std::vector<std::unique_ptr<TBatchWorker>>& workers;
  TBatchGenerators& generators;
};

bool runPlannedBatch(TBatchTeam& team, const TSimSettings& settings, const TBatchPlan& plan, int b,
                     int simIndex, const std::atomic<bool>& failed) {
  const std::size_t i = static_cast<std::size_t>(b);
  assert(i < team.generators.size());
  return runBatch(*team.workers[i], team.generators[i], settings, plan.start[i], plan.end[i],
                  simIndex, failed);
}

// Runs the batches of the plan on `threads` threads; a batch that fails ends the others
// at their next chromosome, and the result says whether all succeeded.
// `alongside` (when set) runs once on one of the threads, which then takes batches like
// the others: batches go to whichever thread is free, so the work alongside takes the
// place of a batch thread rather than competing with all of them for the cores.  Each
// batch has its own generator and the merge keeps batch order, so which thread runs a
// batch changes no output.
bool runBatches(TBatchTeam team, const TSimSettings& settings, const TBatchPlan& plan, int simIndex,
                int threads, const std::function<void()>& alongside) {
  const int numBatches = plan.numBatches();
  std::atomic<bool> failed{false};
  if (threads == 1 || numBatches == 1) {
    if (alongside) alongside();
    bool ok = true;
    for (int b = 0; b < numBatches && ok; ++b)
      ok = runPlannedBatch(team, settings, plan, b, simIndex, failed);
    return ok;
  }
  std::atomic<int> nextBatch{0};
#pragma omp parallel num_threads(batchThreads(threads, numBatches))
  {
#pragma omp single nowait
    if (alongside) alongside();
    for (int b = nextBatch++; b < numBatches; b = nextBatch++)
      if (!runPlannedBatch(team, settings, plan, b, simIndex, failed)) failed = true;
  }
  return !failed;
}

// The VCF file (--vcf) is written as the batches finish their chromosomes.
bool vcfRequested(const TSimSettings& s) {
  return s.switches.writeVcf && s.firstDataType() == DNA;
}

// Spectra are computed from DNA written as SNPs in a structure without mixed types.
bool spectraRequested(const TSimSettings& s) {
  const DataType type = s.firstDataType();
  const TRunSwitches& switches = s.switches;
  return (switches.compMAF || switches.compDAF) && switches.OUTPUT_DNA_AS_SNP &&
         (type == DNA || type == SNP) && !s.hasMixedDataTypes.empty() && !s.hasMixedDataTypes[0];
}

// Some output of a simulation reads its locus matrices and site lists once the batches
// are merged: the project file, the genotype table, the site ascertainment or the
// spectra.  Otherwise the batches keep none (the VCF file is written as they run).
bool locusDataNeeded(const TSimSettings& s) {
  const TRunSwitches& switches = s.switches;
  return switches.OUTPUT_TESSALY ||
         (switches.generateIndividualGenotypeTable && s.firstDataType() == DNA) ||
         switches.SNPascertainment || spectraRequested(s);
}

// Workers for every batch of the plan, each starting the simulation from a copy of the
// main collection and feeding the simulation's VCF file when one is started; batch b
// keeps its temporary files under number firstTempIndex + b.
void prepareWorkers(std::vector<std::unique_ptr<TBatchWorker>>& workers, const TBatchPlan& plan,
                    const TDemeCollection& main, TMergedSimulation& simulation,
                    const TSimSettings& s, int firstTempIndex) {
  workers.resize(static_cast<std::size_t>(plan.numBatches()));
  for (std::size_t b = 0; b < workers.size(); ++b) {
    if (!workers[b]) workers[b] = std::make_unique<TBatchWorker>(s.switches);
    TBatchWorker& batch = *workers[b];
    batch.demes = main;
    batch.data.startSimulation(simulation.sites, firstTempIndex + static_cast<int>(b),
                               s.workingDirectory.c_str());
    batch.data.locusStore.ReserveLoci(plan.end[b] - plan.start[b]);
    batch.data.chromSink = simulation.vcf.active() ? &simulation.vcf : nullptr;
    batch.data.keepLocusData = locusDataNeeded(s);
  }
}

// The temporary files of every batch that wrote some, after a failed simulation.
void removeBatchTempFiles(std::vector<std::unique_ptr<TBatchWorker>>& batches) {
  for (auto& batch : batches)
    if (batch->data.tempFiles.usesTempFiles) batch->data.tempFiles.removeTempFiles();
}

// The batches of a simulation collected into `main` in batch order.  When one batch
// had to write its data to files, all of them go to the main files.
void mergeBatches(TBatchData& main, std::vector<std::unique_ptr<TBatchWorker>>& workers,
                  const TBatchPlan& plan, int numChroms) {
  main.startMerge(numChroms, std::any_of(workers.begin(), workers.end(),
                                         [](const std::unique_ptr<TBatchWorker>& b) {
                                           return b->data.tempFiles.usesTempFiles;
                                         }));
  for (int b = 0; b < plan.numBatches(); ++b) {
    const std::size_t i = static_cast<std::size_t>(b);
    main.collectSimulatedDataInBatch(workers[i]->data, plan.start[i], plan.end[i]);
  }
}

// Starts the VCF file of simulation simIndex when one is asked for; the batches write
// into it as they run.
void startVcfFile(const TDataSimulator& sim, int simIndex, TMergedSimulation& simulation,
                  bool genotypic) {
  const TSimSettings& s = sim.settings;
  if (vcfRequested(s))
    simulation.vcf.open(simulationFileName(s.outputPrefix, simIndex, ".vcf"), sim.demeCollection, s,
                        genotypic);
}

bool openSimulationFiles(TDataSimulator& sim, int simIndex, TMergedSimulation& simulation,
                         bool genotypic, bool phased) {
  const TSimSettings& s = sim.settings;
  const TDemeCollection& main = sim.demeCollection;
  std::ofstream& projectFile = simulation.projectFile;
  std::ofstream& genotypeFile = simulation.genotypeFile;
  if (s.switches.OUTPUT_TESSALY) {
    std::string name = simulationFileName(s.outputPrefix, simIndex, ".tsp");
    projectFile.open(name, std::ios::trunc);
    if (!projectFile) {
      std::cerr << "Unable to open output file " << name << std::endl;
      return false;
    }
    writeTessalyProjectHead(projectFile, main, s, genotypic, phased, kGenerationDigit);
  }
  if (s.switches.generateIndividualGenotypeTable && s.firstDataType() == DNA) {
    std::string name = simulationFileName(s.outputPrefix, simIndex, ".gen");
    genotypeFile.open(name, std::ios::trunc);
    if (!genotypeFile) {
      std::cerr << "Unable to open output file " << name << std::endl;
      return false;
    }
    writeGenotypeTableHeader(genotypeFile, main, genotypic);
  }
  return true;
}

// The project file, genotype table and VCF file a simulation opened before it failed
// or was stopped: closed and removed.
void discardSimulationFiles(const TSimSettings& s, int simIndex, TMergedSimulation& simulation) {
  const std::pair<std::ofstream*, const char*> files[] = {{&simulation.projectFile, ".tsp"},
                                                          {&simulation.genotypeFile, ".gen"}};
  for (const auto& [file, extension] : files) {
    if (!file->is_open()) continue;
    file->close();
    std::remove(simulationFileName(s.outputPrefix, simIndex, extension).c_str());
  }
  simulation.vcf.discard();
}

void reportSkippedAscertainment(int simIndex, int numPolSitesToKeepInMemory) {
  std::cerr << "Unable to ascertain the sites of very large data set (simulation " << simIndex + 1
            << "): site ascertainment skipped. Try to increase the no. of sites to keep in "
               "memory (-k option = "
            << numPolSitesToKeepInMemory << ", now)" << std::endl;
}

// The observed spectra of simulation simIndex and of its bootstrap replicates, with their
// files (in the output directory, or in one job directory each) and likelihoods.
bool writeObservedSpectra(TDataSimulator& sim, const TBatchData& data, int simIndex, int numBoot,
                          int numSims) {
  const TSimSettings& s = sim.settings;
  const std::string dir = s.outputDirectory();
  TSimSFSJob job;
  job.outputDir = dir;
  job.genericName = s.spectrumFilePrefix();
  job.numSims = numSims;
  job.numBoot = numBoot;
  job.oneSpectrumPerFile = sim.oneSpectrumPerFile;
  job.totNumSites = numSimulatedDNASites(s, data);
  job.mafLhoods = sim.keepMAFLhoods ? &sim.mafLhoods : nullptr;
  job.dafLhoods = sim.keepDAFLhoods ? &sim.dafLhoods : nullptr;
  if (!sim.obsSimSFS) sim.obsSimSFS = std::make_shared<TObsSimSFS>(sim.settings.switches);
  if (!computeAndWriteSimSFS(*sim.obsSimSFS, data, simIndex, job)) return false;
  sim.lhoodsComputed = true;
  return true;
}

}  // namespace

TDataSimulator::TDataSimulator(TSimSettings& s, TBatchGenerators& generators,
                               const TSimulationStreams& simulationStreams,
                               TNexusTreeFiles* treeFiles, TMRCAReport* report)
    : settings(s),
      batchGenerators(generators),
      streams(simulationStreams),
      trees(treeFiles),
      mrcaReport(report) {}

TDataSimulator::~TDataSimulator() = default;

bool TDataSimulator::prepareSpectra(int numSims, int numBoot, bool jobs) {
  const TRunSwitches& switches = settings.switches;
  oneSpectrumPerFile = jobs;
  if (!switches.compMAF && !switches.compDAF) return true;
  // Spectra that cannot be held are refused before anything is simulated.
  obsSimSFS = std::make_shared<TObsSimSFS>(switches);
  if (!obsSimSFS->prepareAccumulators(demeCollection)) {
    std::cerr << "Exiting program!" << std::endl;
    return false;
  }
  const long long numObs = (static_cast<long long>(numBoot) + 1) * numSims;
  if (numObs > std::numeric_limits<int>::max()) {
    std::cerr << "Too many observed spectra to score (" << numObs << " = (" << numBoot
              << " bootstraps + 1) x " << numSims << " simulations)" << std::endl;
    return false;
  }
  keepMAFLhoods = switches.compMAF;
  keepDAFLhoods = switches.compDAF;
  return true;
}

bool TDataSimulator::generateTreeAndMutationsMultiThreaded(int simIndex,
                                                           TMergedSimulation& simulation,
                                                           bool genotypic, bool phased,
                                                           const std::function<void()>& alongside) {
  const TSimSettings& s = settings;
  const TRunSwitches& switches = s.switches;
  if (s.firstDataType() == FREQ) {
    std::cerr << "TSimSettings::generateTreeAndMutationsMultiThreaded should not be accessible "
                 "for FREQ data type"
              << std::endl;
    return false;
  }
  if (!openSimulationFiles(*this, simIndex, simulation, genotypic, phased)) return false;
  startVcfFile(*this, simIndex, simulation, genotypic);

  const int numChroms = s.numIndependentChroms;
  const TBatchPlan plan(numChroms, switches.numBatches);
  prepareWorkers(batchCollections, plan, demeCollection, simulation, s, 0);
  if (!runBatches(TBatchTeam{batchCollections, batchGenerators}, s, plan, simIndex,
                  switches.numThreads, alongside)) {
    removeBatchTempFiles(batchCollections);
    return false;
  }
  mergeBatches(simulation.data, batchCollections, plan, numChroms);
  return writeBatchReports(batchCollections);
}

bool TDataSimulator::writeBatchReports(std::vector<std::unique_ptr<TBatchWorker>>& workers) {
  const bool writeTrees = settings.switches.outputTree && trees;
  for (std::unique_ptr<TBatchWorker>& worker : workers) {
    if (writeTrees) trees->writeBatchTrees(worker->data.reports);
    if (mrcaReport) mrcaReport->writeBatchLines(worker->data.reports);
  }
  // A tree file or report that no longer takes writes (disk full) ends the run.
  if (writeTrees && !trees->intact()) return false;
  return mrcaReport == nullptr || !mrcaReport->failed;
}

bool TDataSimulator::writeDataToOutputFiles(int simIndex, TMergedSimulation& simulation,
                                            bool genotypic, int numBoot, int numSims) {
  const TSimSettings& s = settings;
  TBatchData& data = simulation.data;
  std::ofstream& projectFile = simulation.projectFile;
  std::ofstream& genotypeFile = simulation.genotypeFile;
  const TRunSwitches& switches = s.switches;
  const bool ascertain = switches.SNPascertainment;
  bool ok = true;
  // Ascertainment reads the panel's locus matrices, which data kept in files lack.
  const bool inFiles = data.dataInTempFiles();
  if (ascertain && inFiles)
    reportSkippedAscertainment(simIndex, switches.numPolSitesToKeepInMemory);
  if (ascertain && !inFiles)
    data.ascertainment.flagSitesMeetingAscertainmentCondition(switches.ascertainedDeme,
                                                              data.totNumPolymSites);
  if (data.tempFiles.tempStoreFailed) ok = false;
  if (projectFile.is_open()) {
    projectFile << "\n";
    if (!switches.printAllSites)
      writePolSiteInfo(projectFile, data, s.numIndependentChroms, ascertain && !inFiles);
    if (!switches.printAllSites && s.hasRecombiningStructure()) {
      std::vector<TRecEventSite> recs;
      recs.reserve(data.collection.recPositions.size());
      for (const TRecPosInfo& r : data.collection.recPositions)
        recs.emplace_back(r.chromIndex, r.position);
      writeRecombinationReport(projectFile, data.collection.totNumRecs, recs);
    }
    ok = writeDataToTessalyFile(projectFile, data, genotypic, s) && ok;
    write_group_section_to_Tessaly_file(projectFile, data);
    ok = closeOutputFile(projectFile, simulationFileName(s.outputPrefix, simIndex, ".tsp")) && ok;
  }
  if (genotypeFile.is_open()) {
    ok = writeGenotypeTable(genotypeFile, data, genotypic, s) && ok;
    ok = closeOutputFile(genotypeFile, simulationFileName(s.outputPrefix, simIndex, ".gen")) && ok;
  }
  if (simulation.vcf.active()) ok = simulation.vcf.close(data.dataInTempFiles()) && ok;
  if (spectraRequested(s)) ok = writeObservedSpectra(*this, data, simIndex, numBoot, numSims) && ok;
  return ok;
}

// A simulation simulation whose files are still to be written: the next simulation writes
// them on one of its batch threads.
struct TDataSimulator::TPendingWrite {
  TMergedSimulation* merged = nullptr;  // none pending when null
  int simIndex = -1;
  bool done = false;
  bool written = false;
};

bool TDataSimulator::writeSimulation(int n, TMergedSimulation& simulation, bool genotypic,
                                     int numBoot, int numSims, std::ostream* batchListFile) {
  bool written = false;
  try {
    written = writeDataToOutputFiles(n, simulation, genotypic, numBoot, numSims);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  simulation.data.releaseSimulation();
  resetSiteLists(simulation.sites, settings.numIndependentChroms);
  if (!written) {
    // Nothing of a simulation whose files could not all be written stays behind.
    for (const char* extension : {".tsp", ".gen", ".vcf"})
      std::remove(simulationFileName(settings.outputPrefix, n, extension).c_str());
#pragma omp critical
    std::cerr << "Unable to write the output files of simulation " << n + 1 << std::endl;
    return false;
  }
  if (batchListFile && settings.switches.OUTPUT_TESSALY)
    *batchListFile << simulationFileName(settings.outputPrefix, n, ".tsp") << "\n";
  return true;
}

bool TDataSimulator::finishWriting(TPendingWrite& pending, int& simCounter,
                                   const std::function<void()>& write) {
  if (!pending.merged) return true;
  // A simulation that stopped before its batches ran did not write it.
  if (!pending.done) write();
  pending.merged = nullptr;
  if (!pending.written) {
    failedSimulation = pending.simIndex;
    return false;
  }
  ++simCounter;
  return true;
}

bool TDataSimulator::generateDataPerSimulation(int numSims, int& simCounter, bool genotypic,
                                               bool phased, int numBoot,
                                               std::ostream* batchListFile) {
  const int numChroms = settings.numIndependentChroms;
  const TRunSwitches& switches = settings.switches;
  demeCollection.initialize_scaled_sizes();
  failedSimulation = -1;
  interruptedAfter = -1;
  if (mrcaReport && !mrcaReport->open(settings)) {
    failedSimulation = 0;
    return false;
  }
  if (TSimulationStreams::ownStreams(numChroms, numSims))
    return generateOwnStreamSimulations(numSims, simCounter, genotypic, phased, numBoot,
                                        batchListFile);
  // The files of a simulation are written while the next one runs, by one of its batch
  // threads, unless the run asked for one thread, messages would then interleave on the
  // console, the spectra of -j change the working folder, or the data lie in the
  // temporary files whose folder the next simulation's first batch uses too.
  const bool overlap = switches.numThreads != 1 && writesBesideSimulations();
  // Without it one merged simulation serves every simulation.
  const int numMerged = overlap ? 2 : 1;
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<TMergedSimulation>& m = merged[static_cast<std::size_t>(i)];
    m.reset();
    if (i >= numMerged) continue;
    m = std::make_unique<TMergedSimulation>(demeCollection, switches);
    resetSiteLists(m->sites, numChroms);
    m->data.startSimulation(m->sites, 0, settings.workingDirectory.c_str());
  }
  TPendingWrite pending;
  const std::function<void()> writePending = [&] {
    pending.written = writeSimulation(pending.simIndex, *pending.merged, genotypic, numBoot,
                                      numSims, batchListFile);
    pending.done = true;
  };
  auto finishPending = [&] { return finishWriting(pending, simCounter, writePending); };
  for (int n = 0; n < numSims; ++n) {
    if (interruptionRequested()) {
      if (!finishPending()) return false;
      interruptedAfter = n;
      return false;
    }
    TMergedSimulation& current = *merged[static_cast<std::size_t>(n % numMerged)];
    const bool simulated = generateTreeAndMutationsMultiThreaded(
        n, current, genotypic, phased, pending.merged ? writePending : std::function<void()>());
    // Simulation n - 1 is complete on disk before simulation n is written or given up.
    const bool previousWritten = finishPending();
    if (!simulated || !previousWritten) {
      // The simulation's files hold no more than their headers: none is left behind.
      discardSimulationFiles(settings, n, current);
      if (!previousWritten) return false;
      if (interruptionRequested())
        interruptedAfter = n;
      else
        failedSimulation = n;
      return false;
    }
    reportProgress(switches, n, numSims);
    if (overlap && !current.data.dataInTempFiles()) {
      pending = TPendingWrite{&current, n, false, false};
    } else if (writeSimulation(n, current, genotypic, numBoot, numSims, batchListFile)) {
      ++simCounter;
    } else {
      failedSimulation = n;
      return false;
    }
  }
  return finishPending();
}

// --- simulations drawing from streams of their own -------------------------------------

// A simulation under way with its own stream: the workers of its batches, their
// generators, and the merged data with the simulation's files.
struct TDataSimulator::TSimulationSlot {
  TSimulationSlot(const TDemeCollection& main, const TRunSwitches& switches)
      : merged(main, switches) {}
  std::vector<std::unique_ptr<TBatchWorker>> workers;
  TBatchGenerators generators = TBatchGenerators(1);  // seeded for every simulation
  TMergedSimulation merged;
  int tempIndex = 0;  // the slot's temporary files are numbered from it
};

bool TDataSimulator::writesBesideSimulations() const {
  return !settings.switches.consoleOutput && !oneSpectrumPerFile;
}

bool TDataSimulator::simulateInSlot(int simIndex, TSimulationSlot& slot, int threads,
                                    bool genotypic) {
  const int numChroms = settings.numIndependentChroms;
  const TBatchPlan plan(numChroms, settings.switches.numBatches);
  assert(static_cast<std::size_t>(plan.numBatches()) == slot.generators.size());
  streams.seed(slot.generators[0], simIndex);
  startVcfFile(*this, simIndex, slot.merged, genotypic);
  prepareWorkers(slot.workers, plan, demeCollection, slot.merged, settings, slot.tempIndex);
  if (!runBatches(TBatchTeam{slot.workers, slot.generators}, settings, plan, simIndex, threads,
                  {})) {
    removeBatchTempFiles(slot.workers);
    slot.merged.vcf.discard();
    return false;
  }
  mergeBatches(slot.merged.data, slot.workers, plan, numChroms);
  return true;
}

void TDataSimulator::releaseSlot(TSimulationSlot& slot, int simIndex) {
  discardSimulationFiles(settings, simIndex, slot.merged);
  slot.merged.data.releaseSimulation();
  resetSiteLists(slot.merged.sites, settings.numIndependentChroms);
}

bool TDataSimulator::completeSimulation(int simIndex, TSimulationSlot& slot, bool genotypic,
                                        bool phased, int numBoot, int numSims,
                                        std::ostream* batchListFile) {
  TMergedSimulation& m = slot.merged;
  if (!openSimulationFiles(*this, simIndex, m, genotypic, phased) ||
      !writeBatchReports(slot.workers)) {
    releaseSlot(slot, simIndex);
    return false;
  }
  return writeSimulation(simIndex, m, genotypic, numBoot, numSims, batchListFile);
}

bool TDataSimulator::runSimulationsInTurn(int first, int end, TSimulationSlot& slot,
                                          int& simCounter, const TWriteOptions& options) {
  for (int n = first; n < end; ++n) {
    if (interruptionRequested()) {
      interruptedAfter = n;
      return false;
    }
    if (!simulateInSlot(n, slot, settings.switches.numThreads, options.genotypic)) {
      if (interruptionRequested())
        interruptedAfter = n;
      else
        failedSimulation = n;
      return false;
    }
    if (!completeSimulation(n, slot, options.genotypic, options.phased, options.numBoot,
                            options.numSims, options.batchListFile)) {
      failedSimulation = n;
      return false;
    }
    ++simCounter;
    reportProgress(settings.switches, n, options.numSims);
  }
  return true;
}

bool TDataSimulator::runSimulationsSideBySide(int first, TSlots& slots, int& simCounter,
                                              const TWriteOptions& options) {
  const int numSims = options.numSims;
  const int numSlots = static_cast<int>(slots.size());
  std::mutex mutex;
  std::condition_variable turn;
  int next = first;          // the next simulation to start
  int toWrite = first;       // the next simulation to write
  int stopAt = numSims;      // the first simulation that will not be written
  bool stopFailed = false;   // stopAt failed (else a stop request ended the set there)
  std::exception_ptr error;  // an allocation failure outside the batches
#pragma omp parallel num_threads(numSlots)
  for (;;) {
    int n = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      if (next >= stopAt) break;
      if (interruptionRequested()) {
        stopAt = next;
        break;
      }
      n = next++;
    }
    // No thread holds more than one simulation, and the simulations before n that are
    // not written yet are held by the other threads: simulation n - numSlots is written
    // and its slot free.
    TSimulationSlot& slot = *slots[static_cast<std::size_t>(n % numSlots)];
    bool simulated = false, written = false;
    try {
      simulated = simulateInSlot(n, slot, 1, options.genotypic);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!error) error = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(mutex);
    turn.wait(lock, [&] { return toWrite == n || n >= stopAt; });
    if (n >= stopAt) {
      // A simulation after one that failed or was stopped: nothing of it is kept.
      lock.unlock();
      releaseSlot(slot, n);
      continue;
    }
    lock.unlock();
    try {
      if (simulated)
        written = completeSimulation(n, slot, options.genotypic, options.phased, options.numBoot,
                                     numSims, options.batchListFile);
    } catch (...) {
      const std::lock_guard<std::mutex> errorLock(mutex);
      if (!error) error = std::current_exception();
    }
    if (!simulated) releaseSlot(slot, n);  // its VCF file, when an exception ended it
    lock.lock();
    if (written) {
      ++simCounter;
    } else {
      stopAt = n;
      stopFailed = simulated || !interruptionRequested();
    }
    toWrite = n + 1;
    turn.notify_all();
  }
  // Allocations that failed outside the batches end the parameter set as they would
  // without simulations side by side.
  if (error) std::rethrow_exception(error);
  if (stopAt == numSims) return true;
  (stopFailed ? failedSimulation : interruptedAfter) = stopAt;
  return false;
}

bool TDataSimulator::generateOwnStreamSimulations(int numSims, int& simCounter, bool genotypic,
                                                  bool phased, int numBoot,
                                                  std::ostream* batchListFile) {
  const TRunSwitches& switches = settings.switches;
  const int threads = batchThreads(switches.numThreads, numSims);
  // Several simulations run at once, each on one thread, when their files may be
  // written beside the simulations; each is written in turn.
  const bool sideBySide = threads > 1 && writesBesideSimulations();
  const int numSlots = sideBySide ? threads : 1;
  const int tempIndexStep =
      TBatchPlan(settings.numIndependentChroms, switches.numBatches).numBatches();
  TSlots slots;
  for (int i = 0; i < numSlots; ++i) {
    slots.push_back(std::make_unique<TSimulationSlot>(demeCollection, switches));
    TSimulationSlot& slot = *slots.back();
    // Each slot keeps its temporary files in folders of its own.
    slot.tempIndex = i * tempIndexStep;
    resetSiteLists(slot.merged.sites, settings.numIndependentChroms);
    slot.merged.data.startSimulation(slot.merged.sites, slot.tempIndex,
                                     settings.workingDirectory.c_str());
  }
  const TWriteOptions options{genotypic, phased, numBoot, numSims, batchListFile};
  // The first simulation runs alone: a model that cannot be simulated fails there, with
  // the messages of one simulation.
  const bool done =
      runSimulationsInTurn(0, sideBySide ? 1 : numSims, *slots[0], simCounter, options) &&
      (!sideBySide || runSimulationsSideBySide(1, slots, simCounter, options));
  streams.moveOn(batchGenerators, numSims);
  return done;
}
