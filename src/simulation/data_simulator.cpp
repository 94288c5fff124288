// The per-simulation pipeline of simulated data: batches of chromosomes on worker
// threads, merged in batch order, then the simulation's output files.

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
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

// One empty site list per chromosome. A new list allocates nothing until its
// chromosome has a polymorphic site.
void resetSiteLists(TSiteLists& lists, int numChroms) {
  lists.resize(static_cast<std::size_t>(numChroms), MY_TArrayAsVector<TPolymSiteInfo>(-1, 10));
  for (auto& list : lists) list.Flush();
}

std::string simulationFileName(const my_string& prefix, int simIndex, const char* extension) {
  return std::string(prefix.c_str()) + "_" + std::to_string(simIndex + 1) + extension;
}

// Runs batch b of the plan on its own collection and generator.  An allocation that
// fails on a worker thread cannot leave the parallel region: it fails the batch here.
bool runBatch(TDataSimulator& sim, const TBatchPlan& plan, int b, int simIndex,
              const std::atomic<bool>& failed) {
  TBatchWorker& batch = *sim.batchCollections[static_cast<std::size_t>(b)];
  batch.data.simulationFailed = &failed;
  assert(static_cast<std::size_t>(b) < sim.batchGenerators.size());
  batch.demes.random = &sim.batchGenerators[static_cast<std::size_t>(b)];
  std::size_t i = static_cast<std::size_t>(b);
  try {
    return batch.data.simulateIndependentChroms(simIndex, plan.start[i], plan.end[i], sim.settings);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
#pragma omp critical
  std::cerr << "Not enough memory to simulate chromosomes " << plan.start[i] + 1 << " to "
            << plan.end[i] << " of simulation " << simIndex + 1 << std::endl;
  return false;
}

// A batch that fails ends the others at their next chromosome; the result says whether
// all succeeded.
// `alongside` (when set) runs once on one of the threads, which then takes batches like
// the others: batches go to whichever thread is free, so the work alongside takes the
// place of a batch thread rather than competing with all of them for the cores.  Each
// batch has its own generator and the merge keeps batch order, so which thread runs a
// batch changes no output.
bool runBatchesInParallel(TDataSimulator& s, const TBatchPlan& plan, int simIndex,
                          const std::function<void()>& alongside) {
  const int numBatches = plan.numBatches();
  const int threads = batchThreads(s.settings.switches.numThreads, numBatches);
  std::atomic<bool> failed{false};
  std::atomic<int> nextBatch{0};
#pragma omp parallel num_threads(threads)
  {
#pragma omp single nowait
    if (alongside) alongside();
    for (int b = nextBatch++; b < numBatches; b = nextBatch++)
      if (!runBatch(s, plan, b, simIndex, failed)) failed = true;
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
  if (vcfRequested(s))
    simulation.vcf.open(simulationFileName(s.outputPrefix, simIndex, ".vcf"), main, s, genotypic);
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

// The temporary files of every batch that wrote some, after a failed simulation.
void removeBatchTempFiles(std::vector<std::unique_ptr<TBatchWorker>>& batches) {
  for (auto& batch : batches)
    if (batch->data.tempFiles.usesTempFiles) batch->data.tempFiles.removeTempFiles();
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
                               TNexusTreeFiles* treeFiles, TMRCAReport* report)
    : settings(s), batchGenerators(generators), trees(treeFiles), mrcaReport(report) {}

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

  const int numChroms = s.numIndependentChroms;
  TBatchPlan plan(numChroms, switches.numBatches);
  batchCollections.resize(static_cast<std::size_t>(plan.numBatches()));
  for (std::size_t b = 0; b < batchCollections.size(); ++b) {
    if (!batchCollections[b])
      batchCollections[b] = std::make_unique<TBatchWorker>(settings.switches);
    TBatchWorker& batch = *batchCollections[b];
    batch.demes = demeCollection;
    batch.data.startSimulation(simulation.sites, static_cast<int>(b), s.workingDirectory.c_str());
    batch.data.locusStore.ReserveLoci(plan.end[b] - plan.start[b]);
    batch.data.chromSink = simulation.vcf.active() ? &simulation.vcf : nullptr;
    batch.data.keepLocusData = locusDataNeeded(s);
  }

  bool ok = true;
  if (switches.numThreads == 1 || plan.numBatches() == 1) {
    if (alongside) alongside();
    const std::atomic<bool> failed{false};  // batches run one after the other here
    for (int b = 0; b < plan.numBatches() && ok; ++b)
      ok = runBatch(*this, plan, b, simIndex, failed);
  } else {
    ok = runBatchesInParallel(*this, plan, simIndex, alongside);
  }
  if (!ok) {
    removeBatchTempFiles(batchCollections);
    return false;
  }

  TBatchData& main = simulation.data;
  // When one batch had to write its data to files, all of them go to the main files.
  main.startMerge(numChroms, std::any_of(batchCollections.begin(), batchCollections.end(),
                                         [](const std::unique_ptr<TBatchWorker>& b) {
                                           return b->data.tempFiles.usesTempFiles;
                                         }));
  for (int b = 0; b < plan.numBatches(); ++b) {
    std::size_t i = static_cast<std::size_t>(b);
    TBatchData& batch = batchCollections[i]->data;
    main.collectSimulatedDataInBatch(batch, plan.start[i], plan.end[i]);
    if (switches.outputTree && trees) trees->writeBatchTrees(batch.reports);
    if (mrcaReport) mrcaReport->writeBatchLines(batch.reports);
  }
  // A tree file or report that no longer takes writes (disk full) ends the run.
  if (switches.outputTree && trees && !trees->intact()) return false;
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
  const int step = progressStep(numSims);
  demeCollection.initialize_scaled_sizes();
  failedSimulation = -1;
  interruptedAfter = -1;
  if (mrcaReport && !mrcaReport->open(settings)) {
    failedSimulation = 0;
    return false;
  }
  // The files of a simulation are written while the next one runs, by one of its batch
  // threads, unless the run asked for one thread, messages would then interleave on the
  // console, the spectra of -j change the working folder, or the data lie in the
  // temporary files whose folder the next simulation's first batch uses too.
  const bool overlap = switches.numThreads != 1 && !switches.consoleOutput && !oneSpectrumPerFile;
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
    ++settings.simulationCounter;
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
    if (switches.consoleOutput && (n + 1) % step == 0)
      std::cout << "\tGenealogy # " << n + 1 << "/" << numSims << "\n";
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
