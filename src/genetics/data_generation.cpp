// The per-simulation pipeline of simulated data: batches of chromosomes on worker
// threads, merged in batch order, then the simulation's output files.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/global_random.h"
#include "foundation/globals.h"
#include "foundation/version.h"
#include "genetics/batch_plan.h"
#include "genetics/mrca_report.h"
#include "model/sim_settings.h"
#include "output/genotype_table.h"
#include "output/tessaly_header.h"
#include "sfs/obs_sim_sfs.h"
#include "sfs/sim_sfs_step.h"

namespace {

// Returns the largest of 10, 100, 1000 and 10000 that numSims strictly exceeds, else 1. For
// example, 250 simulations give 100, so a progress line is printed every 100 genealogies, while
// exactly 10 simulations give 1.
int progressStep(int numSims) {
  int step = 1;
  for (int bound : {10, 100, 1000, 10000})
    if (numSims > bound) step = bound;
  return step;
}

// The site lists are a shared static, so they are sized to one list per chromosome and then every
// list is emptied, including lists that were already there.
void resetSiteLists(int numChroms) {
  auto& lists = TDemeCollection::polSitesInfo;
  lists.resize(static_cast<std::size_t>(numChroms));
  for (auto& list : lists) list.Flush();
}

// simIndex counts from 0 but file numbers count from 1. For example, prefix "run", simIndex 0 and
// ".tsp" give "run_1.tsp".
std::string simulationFileName(const my_string& prefix, int simIndex, const char* extension) {
  return std::string(prefix.c_str()) + "_" + std::to_string(simIndex + 1) + extension;
}

// Runs batch b of the plan on its own collection and generator.
bool runBatch(TSimSettings& s, const TBatchPlan& plan, int b, int simIndex) {
  // Each batch writes only its own collection. Batch b always draws from generator b of
  // ranGenArray, whichever thread runs it.
  TDemeCollection& batch = s.batchCollections[static_cast<std::size_t>(b)];
  batch.batchIndex = b;
  batch.random = ranGenArray[static_cast<std::size_t>(b)].get();
  std::size_t i = static_cast<std::size_t>(b);
  return batch.simulateIndependentChroms(simIndex, plan.start[i], plan.end[i], s);
}

// Every batch runs even when another fails; the result says whether all succeeded.
bool runBatchesInParallel(TSimSettings& s, const TBatchPlan& plan, int simIndex) {
  const int numBatches = plan.numBatches();
  // numThreads is used when positive, otherwise the OpenMP maximum. The count is then kept between
  // 1 and the number of batches: 8 threads with 3 batches run on 3.
  int threads = TSimSettings::numThreads > 0 ? TSimSettings::numThreads : omp_get_max_threads();
  threads = std::max(1, std::min(threads, numBatches));
  // Atomic because several threads may set it at once; it only ever goes from false to true.
  std::atomic<bool> failed{false};
#pragma omp parallel num_threads(threads)
  {
    int first = 0, last = 0;
    // Each thread gets a contiguous range [first, last) of batches, chosen from the thread count
    // and its own thread number, and runs that range in order.
    threadBatchRange(numBatches, omp_get_num_threads(), omp_get_thread_num(), first, last);
    for (int b = first; b < last; ++b)
      if (!runBatch(s, plan, b, simIndex)) failed = true;
  }
  return !failed;
}

// Opens the .tsp project file when OUTPUT_TESSALY is set, and the .gen table only for a genotype
// table on DNA; each file gets its header. Returns false at the first file that fails to open, and
// a file opened before it stays open.
bool openSimulationFiles(TSimSettings& s, int simIndex, std::ofstream& projectFile,
                         std::ostream* batchListFile, std::ofstream& genotypeFile, bool genotypic,
                         bool phased) {
  TDemeCollection& main = s.demeCollection;
  if (OUTPUT_TESSALY) {
    std::string name = simulationFileName(s.outputPrefix, simIndex, ".tsp");
    projectFile.open(name, std::ios::trunc);
    if (!projectFile) {
      std::cerr << "Unable to open output file " << name << std::endl;
      return false;
    }
    if (batchListFile) *batchListFile << name << "\n";
    writeTessalyProjectHead(projectFile, main, s, genotypic, phased, kGenerationDigit);
  }
  if (TSimSettings::generateIndividualGenotypeTable && s.firstDataType() == DNA) {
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

// The temporary files of every batch that wrote some, after a failed simulation.
void removeBatchTempFiles(std::vector<TDemeCollection>& batches) {
  // Only batches flagged usesTempFiles are asked to remove their files.
  for (TDemeCollection& batch : batches)
    if (batch.usesTempFiles) batch.removeTempFiles();
}

bool dataInTempFiles(const TDemeCollection& main) {
  // Data counts as held in files when the flag is set or when the data was flushed at least once.
  return main.usesTempFiles || main.flushCount != 0;
}

void reportSkippedAscertainment(int simIndex) {
  std::cerr << "Unable to ascertain the sites of very large data set (simulation " << simIndex + 1
            << "): site ascertainment skipped. Try to increase the no. of sites to keep in "
               "memory (-k option = "
            << TSimSettings::numPolSitesToKeepInMemory << ", now)" << std::endl;
}

// Spectra are computed from DNA written as SNPs in a structure without mixed types.
bool spectraRequested(const TSimSettings& s) {
  // All of these must hold: MAF or DAF asked for, DNA written as SNPs, a first data type of DNA or
  // SNP, and a non-empty hasMixedDataTypes whose first entry is false.
  const DataType type = s.firstDataType();
  return (TSimSettings::compMAF || TSimSettings::compDAF) && OUTPUT_DNA_AS_SNP &&
         (type == DNA || type == SNP) && !s.hasMixedDataTypes.empty() && !s.hasMixedDataTypes[0];
}

// Spectra asked for on DNA that is not written as SNPs.
bool spectraWithoutSNPs(const TSimSettings& s) {
  // This is the case that writeDataToOutputFiles reports as an error instead of computing spectra.
  return (TSimSettings::compMAF || TSimSettings::compDAF) && !OUTPUT_DNA_AS_SNP &&
         s.firstDataType() != SNP;
}

// The observed spectra of simulation simIndex and of its bootstrap replicates, with their
// files (in the output directory, or in one job directory each) and likelihoods.
bool writeObservedSpectra(TSimSettings& s, int simIndex, int numBoot, int numSims) {
  // Trailing slashes are stripped, but a lone "/" is kept: "out//" becomes "out", and "/" stays as
  // it is.
  std::string dir = TSimSettings::workingDirectory.c_str();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  TSimSFSJob job;
  job.outputDir = dir;
  job.genericName = s.genericName.c_str();
  job.numSims = numSims;
  job.numBoot = numBoot;
  job.oneSpectrumPerFile = s.oneSpectrumPerFile;
  job.totNumSites = numSimulatedDNASites(s, s.demeCollection);
  // A likelihood vector that is empty is passed as null.
  job.mafLhoods = s.mafLhoods.empty() ? nullptr : &s.mafLhoods;
  job.dafLhoods = s.dafLhoods.empty() ? nullptr : &s.dafLhoods;
  // Created on first use and reused by later simulations.
  if (!s.obsSimSFS) s.obsSimSFS = std::make_shared<TObsSimSFS>();
  if (!computeAndWriteSimSFS(*s.obsSimSFS, s.demeCollection, simIndex, job)) return false;
  s.lhoodsComputed = true;
  return true;
}

}  // namespace

// Rejects FREQ data and opens the output files. It then copies the main collection into one
// collection per planned batch, simulates the batches, and merges them back in batch order.
bool TSimSettings::generateTreeAndMutationsMultiThreaded(int simIndex, std::ofstream& projectFile,
                                                         std::ostream* batchListFile,
                                                         std::ofstream& genotypeFile,
                                                         bool genotypic, bool phased) {
  if (firstDataType() == FREQ) {
    std::cerr << "TSimSettings::generateTreeAndMutationsMultiThreaded should not be accessible "
                 "for FREQ data type"
              << std::endl;
    return false;
  }
  if (!openSimulationFiles(*this, simIndex, projectFile, batchListFile, genotypeFile, genotypic,
                           phased))
    return false;

  TDemeCollection& main = demeCollection;
  const int numChroms = numIndependentChroms;
  TBatchPlan plan(numChroms, numBatches);
  // Each batch collection copies what it needs from main and reserves locus lists for all
  // numChroms chromosomes.
  batchCollections.resize(static_cast<std::size_t>(plan.numBatches()));
  for (TDemeCollection& batch : batchCollections) {
    batch.copyEssentialStuffForSimulGeneticDataInThreads(main);
    batch.ReserveLoci(numChroms);
  }

  bool ok = true;
  // The serial path stops at the first failing batch, while the parallel path runs every batch
  // regardless.
  if (numThreads == 1 || plan.numBatches() == 1) {
    for (int b = 0; b < plan.numBatches() && ok; ++b) ok = runBatch(*this, plan, b, simIndex);
  } else {
    ok = runBatchesInParallel(*this, plan, simIndex);
  }
  // Only the batches' temporary files are removed; files opened by openSimulationFiles stay open
  // for the caller.
  if (!ok) {
    removeBatchTempFiles(batchCollections);
    return false;
  }

  // The main counters, lists and locus storage are reset, because the merge below adds each
  // batch's data to them.
  main.totNumSites = 0;
  main.totNumPolymSites = 0;
  main.chromNumSites.assign(static_cast<std::size_t>(numChroms), 0);
  main.chromNumPolymSites.assign(static_cast<std::size_t>(numChroms), 0);
  main.ascertainedSites.Flush();
  main.ReserveLoci(numChroms);
  // When one batch had to write its data to files, all of them go to the main files.
  main.flushCount = 0;
  main.usesTempFiles = std::any_of(batchCollections.begin(), batchCollections.end(),
                                   [](const TDemeCollection& b) { return b.usesTempFiles; });
  // Batches are merged in plan order, so main's chromosomes follow the plan. Trees and MRCA lines
  // are written batch by batch in that same order.
  for (int b = 0; b < plan.numBatches(); ++b) {
    std::size_t i = static_cast<std::size_t>(b);
    TDemeCollection& batch = batchCollections[i];
    main.collectSimulatedDataInBatch(batch, plan.start[i], plan.end[i]);
    if (outputTree) writeBatchTrees(batch);
    if (mrcaReport) mrcaReport->writeBatchLines(batch);
  }
  return true;
}

bool TSimSettings::writeDataToOutputFiles(int simIndex, std::ofstream& projectFile,
                                          std::ofstream& genotypeFile, bool genotypic, int numBoot,
                                          int numSims) {
  TDemeCollection& main = demeCollection;
  // Each step is folded into ok with "&& ok", so later outputs are still written after an earlier
  // one fails.
  bool ok = true;
  // Ascertainment reads the panel's locus matrices, which data kept in files lack.
  const bool inFiles = dataInTempFiles(main);
  if (SNPascertainment && inFiles) reportSkippedAscertainment(simIndex);
  // Ascertainment flags the sites of the ascertained deme's panel before anything is written, so
  // the site list below can use the flags.
  if (SNPascertainment && !inFiles)
    main.demes[static_cast<std::size_t>(ascertainedDeme)].flagSitesMeetingAscertainmentCondition(
        main);
  if (projectFile.is_open()) {
    projectFile << "\n";
    if (!printAllSites)
      main.writePolSiteInfo(projectFile, numIndependentChroms, SNPascertainment && !inFiles);
    ok = main.writeDataToTessalyFile(projectFile, genotypic, *this) && ok;
    main.write_group_section_to_Tessaly_file(projectFile);
    projectFile.close();
    // A failure at close, such as a failed final flush, also marks the simulation as failed.
    if (!projectFile) ok = false;
  }
  if (genotypeFile.is_open()) {
    // The genotype table's write and close do not affect ok.
    main.writeGenotypeTable(genotypeFile, genotypic, *this);
    genotypeFile.close();
  }
  if (spectraWithoutSNPs(*this))
    std::cerr << "Unable to compute SFS without -s option" << std::endl;
  else if (spectraRequested(*this))
    ok = writeObservedSpectra(*this, simIndex, numBoot, numSims) && ok;
  return ok;
}

// Runs numSims simulations in turn, writing each one's files before the next starts. It stops at
// the first simulation that fails and records its index in failedSimulation.
bool TSimSettings::generateDataPerSimulation(int numSims, int& simCounter, bool genotypic,
                                             bool phased, int numBoot,
                                             std::ostream* batchListFile) {
  resetSiteLists(numIndependentChroms);
  const int step = progressStep(numSims);
  demeCollection.initialize_scaled_sizes();
  if (mrcaReport) mrcaReport->open(*this);
  // -1 means no simulation failed.
  failedSimulation = -1;
  TDemeCollection& main = demeCollection;
  for (int n = 0; n < numSims; ++n) {
    // simulationCounter counts every attempt, whereas simCounter counts only simulations written
    // successfully.
    ++simulationCounter;
    // Fresh streams for each simulation; those left unopened are skipped when writing.
    std::ofstream projectFile, genotypeFile;
    if (!generateTreeAndMutationsMultiThreaded(n, projectFile, batchListFile, genotypeFile,
                                               genotypic, phased)) {
      failedSimulation = n;
      return false;
    }
    // Progress is printed on every step-th genealogy.
    if (consoleOutput && (n + 1) % step == 0)
      std::cout << "\tGenealogy # " << n + 1 << "/" << numSims << "\n";
    const bool written =
        writeDataToOutputFiles(n, projectFile, genotypeFile, genotypic, numBoot, numSims);
    // This cleanup runs before the write result is checked, so a failed simulation still frees its
    // loci, clears the site lists and removes temporary files.
    main.flushLoci();
    resetSiteLists(numIndependentChroms);
    if (dataInTempFiles(main)) main.removeTempFiles();
    main.flushCount = 0;
    if (!written) {
      std::cerr << "Unable to write the output files of simulation " << n + 1 << std::endl;
      failedSimulation = n;
      return false;
    }
    ++simCounter;
  }
  return true;
}
