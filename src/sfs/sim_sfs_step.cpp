/*
 * Runs the spectrum step of one simulated data set. computeAndWriteSimSFS collects the polymorphic
 * positions, then for replicate 0 and each bootstrap replicate it recomputes the spectra, scores
 * them against the copy taken from replicate 0, writes them, stores the likelihoods and reports
 * them. writeObservationFiles writes the .obs spectra, the optional .fs files and the site counts,
 * either starting, appending or alone in a job directory.
 */
#include "sfs/sim_sfs_step.h"

#include <iostream>

#include "foundation/utilities.h"
#include "genetics/batch_data.h"
#include "model/sim_settings.h"
#include "sfs/fs_spectra.h"
#include "sfs/obs_sim_sfs.h"
#include "sfs/sim_sfs_reference.h"
#include "sfs/site_counts.h"

namespace {

void reportDataInTempFiles(const TBatchData& c) {
  std::cerr << "Unable to compute SFS for such a large number (" << c.totNumPolymSites
            << ") of polymorphic sites.\n"
            << "Try to increase the no. of sites to keep in memory (-k option = "
            << c.switches.numPolSitesToKeepInMemory << ", now) to match this number.\n"
            << "Skipping writing of SFS files." << std::endl;
}

// The job directory of observation `obsIndex` (1-based), created when missing.
bool makeJobDirectory(const TSimSFSJob& job, int obsIndex, std::string& dir) {
  // Example: outputDir "out", genericName "run" and obsIndex 3 give "out/run_3"; success is judged
  // by the check after creation, so an existing directory is accepted.
  dir = job.outputDir + "/" + job.genericName + "_" + std::to_string(obsIndex);
  makeDir(dir.c_str());
  if (checkDirExist(dir.c_str())) return true;
  std::cerr << "Unable to create the directory \"" << dir << "\" for the spectra of observation "
            << obsIndex << std::endl;
  return false;
}

// A has flag is false when score found no spectrum of that kind, and its value then stays 0.
struct TReplicateLhoods {
  bool hasMAF = false, hasDAF = false;
  double maf = 0, daf = 0;
};

// Every spectrum file of one replicate; the first observation of the iteration starts
// the files with the header announcing all of them, the others are appended.
bool writeReplicate(const TObsSimSFS& obs, const TBatchData& data, const TSimSFSJob& job,
                    const std::string& dir, int obsIndex, const TReplicateLhoods& lhoods) {
  TSiteCounts counts;
  counts.totNumSites = obs.simulatedSites(data);
  counts.numUsableSNPs = obs.numUsableSNPs(data);
  counts.numMultiAllelicSites = obs.numMultiAllelicSites;
  counts.numAllAncestralSites = obs.numAllAncestralSites;
  counts.numAllDerivedSites = obs.numAllDerivedSites;
  // obsIndex is 0-based across the iteration, so only replicate 0 of simulation 0 starts the
  // shared files, and the file suffix gets obsIndex + 1.
  return writeObservationFiles(obs, data.collection, counts, job, dir, obsIndex == 0, lhoods.maf,
                               lhoods.daf, obsIndex + 1);
}

// The list grows with the observations made (0 where a replicate has no value), so a
// run holds no more than it has scored.
void storeLhood(std::vector<double>* lhoods, int index, bool has, double value) {
  if (!lhoods || index < 0) return;
  const auto at = static_cast<std::size_t>(index);
  // Example: a list of 2 entries and index 4 grows to 5, with entries 2 and 3 left at 0.
  if (at >= lhoods->size()) lhoods->resize(at + 1, 0.0);
  if (has) (*lhoods)[at] = value;
}

void reportReplicate(const TRunSwitches& switches, int simIndex, int r,
                     const TReplicateLhoods& lhoods) {
  if (!switches.consoleOutput) return;
  if (r == 0)
    std::cout << "\nObs " << simIndex + 1;
  else
    std::cout << "\tBootstrap " << r;
  // Multidimensional runs label the values DSFS and MSFS and print the derived one first.
  const bool multi = switches.isMultiSFS;
  if (!multi && lhoods.hasMAF) std::cout << "\tObs MAF Lhood = " << lhoods.maf;
  if (!multi && lhoods.hasDAF) std::cout << "\tObs DAF Lhood = " << lhoods.daf;
  if (multi && lhoods.hasDAF) std::cout << "\tObs DSFS Lhood = " << lhoods.daf;
  if (multi && lhoods.hasMAF) std::cout << "\tObs MSFS Lhood = " << lhoods.maf;
  std::cout << std::endl;
}

// The .fs files of one observation: every spectrum of the .obs files, alone in its file.
bool writeObservationFsFiles(const TObsSimSFS& obs, const TDemeCollection& c, const TSimSFSJob& job,
                             const std::string& dir, int observation) {
  TFsFileJob fs;
  fs.dir = dir;
  fs.prefix = job.genericName;
  fs.definition = job.definition;
  fs.numDefinitions = job.numDefinitions;
  // Example: numSims 2 and numBoot 0 give two observations in the same files, so each .fs name
  // carries "_obs1" or "_obs2"; with -j each has its own directory and no suffix.
  if (!job.oneSpectrumPerFile && job.numSims * (job.numBoot + 1) > 1)
    fs.observationSuffix = "_obs" + std::to_string(observation);
  fs.poolNames = job.poolNames;
  bool written = true;
  // The call stands left of &&, so both kinds are written even after a failure, which still makes
  // the result false.
  for (bool isMAF : {true, false})
    if (obs.switches.isMultiSFS)
      written = writeFsFiles(nullptr, obs.multiSpectrum(isMAF), c, fs, false, false) && written;
    else
      written = writeFsFiles(obs.spectrum(isMAF), nullptr, c, fs, true, true) && written;
  return written;
}

}  // namespace

bool writeObservationFiles(const TObsSimSFS& obs, const TDemeCollection& c,
                           const TSiteCounts& counts, const TSimSFSJob& job, const std::string& dir,
                           bool firstObservation, double mafLhood, double dafLhood,
                           int observation) {
  const bool perFile = job.oneSpectrumPerFile;
  // With one spectrum per file every observation truncates and writes its own header; otherwise
  // only the first truncates and announces numObs, and later ones append.
  const bool printHeader = firstObservation || perFile;
  const bool append = !firstObservation && !perFile;
  // Example: 3 simulations with 9 bootstrap replicates each give 30 observations.
  const int numObs = job.numSims * (job.numBoot + 1);
  const int numMultiMut = obs.numMultiAllelicSites;
  const std::string& prefix = job.genericName;
  const TRunSwitches& switches = obs.switches;
  bool written = !switches.fsFiles || writeObservationFsFiles(obs, c, job, dir, observation);
  // Multidimensional spectra return here, without the pooled, pairwise and site-count files.
  if (switches.isMultiSFS) {
    for (bool isMAF : {true, false})
      if (const multiSFS* m = obs.multiSpectrum(isMAF))
        written =
            m->printSFS(dir, prefix, job.definition, job.numDefinitions, printHeader, true, numObs,
                        perFile, append, numMultiMut, isMAF ? mafLhood : dafLhood, false) &&
            written;
    return written;
  }
  for (bool isMAF : {true, false}) {
    const AFS* a = obs.spectrum(isMAF);
    if (!a) continue;
    const double lhood = isMAF ? mafLhood : dafLhood;
    written = a->printAllPopAFS(dir, prefix, job.definition, job.numDefinitions, printHeader, true,
                                numObs, false, perFile, append, numMultiMut, lhood, c) &&
              written;
    written = a->printAllPairwiseAFS(dir, prefix, job.definition, job.numDefinitions, printHeader,
                                     true, numObs, false, perFile, append, numMultiMut, lhood, c) &&
              written;
  }
  return printNumMonoAndPolymSites(switches, dir, prefix, printHeader, numObs, perFile, append,
                                   counts) &&
         written;
}

bool computeAndWriteSimSFS(TObsSimSFS& obs, const TBatchData& data, int simIndex,
                           const TSimSFSJob& job) {
  // Spectra are counted from the locus matrices, which data kept in files lack.
  if (data.dataInTempFiles()) {
    reportDataInTempFiles(data);
    return false;
  }
  obs.totNumSites = job.totNumSites;
  obs.createPolymPosVector(data);
  TSimSFSReference reference;
  // Each bootstrap replicate resamples the polymorphic positions before its spectra are
  // recomputed; a failed resample or computation ends the step.
  for (int r = 0; r <= job.numBoot; ++r) {
    if (r > 0 && !obs.updateBootPolymPosVector(data)) return false;
    if (!obs.computeObsMAFSandDAFS(data, r)) return false;
    // Taken only from replicate 0, so replicate 0 scores against itself and every bootstrap
    // against the original spectra.
    if (r == 0) reference.set(obs);
    TReplicateLhoods lhoods;
    lhoods.hasMAF = reference.score(obs, true, lhoods.maf);
    lhoods.hasDAF = reference.score(obs, false, lhoods.daf);
    // Example: with numBoot 4, bootstrap 2 of simulation 1 is observation 1 x 5 + 2 = 7, and its
    // job directory is numbered 8.
    const int obsIndex = simIndex * (job.numBoot + 1) + r;
    std::string dir = job.outputDir;
    if (job.oneSpectrumPerFile && !makeJobDirectory(job, obsIndex + 1, dir)) return false;
    if (!writeReplicate(obs, data, job, dir, obsIndex, lhoods)) return false;
    // Stored only after the files are written, so a replicate that fails to write leaves no
    // likelihood.
    storeLhood(job.mafLhoods, obsIndex, lhoods.hasMAF, lhoods.maf);
    storeLhood(job.dafLhoods, obsIndex, lhoods.hasDAF, lhoods.daf);
    reportReplicate(data.switches, simIndex, r, lhoods);
  }
  return true;
}

// Subtracts the sites of blocks that are neither DNA nor SNP. Without different structures,
// structure 0 serves every chromosome; a chromosome with no structure adds nothing, and a negative
// result gives 0. Example: 10 chromosomes each with a 50-site non-DNA block, out of 1000 sites,
// give 500.
int64_t numSimulatedDNASites(const TSimSettings& s, const TBatchData& c) {
  int64_t otherSites = 0;
  const int numChroms = static_cast<int>(c.chromNumSites.size());
  for (int chrom = 0; chrom < numChroms; ++chrom) {
    const std::size_t st = static_cast<std::size_t>(s.differentChromStructures ? chrom : 0);
    if (st >= s.blocks.size()) continue;
    const MY_TArrayAsVector<TBlock>& blocks = s.blocks[st];
    for (int k = 0; k < blocks.GetItemsInContainer(); ++k)
      if (blocks[k].dataType != DNA && blocks[k].dataType != SNP) otherSites += blocks[k].numSites;
  }
  return std::max<int64_t>(0, c.totNumSites - otherSites);
}
