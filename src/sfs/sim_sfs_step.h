// The spectrum step of one simulated data set: its observed spectra and bootstrap
// replicates, their files, and their likelihoods against the data set's own spectra.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TBatchData;
class TDemeCollection;
class TObsSimSFS;
class TSimSettings;
struct TSiteCounts;

// What the step of one simulation needs to know about its iteration.
struct TSimSFSJob {
  std::string outputDir;    // directory of the spectrum files and of the job directories
  std::string genericName;  // prefix of the file names and of the job directories
  int definition = 0;       // 0-based, in file names with two or more definitions
  int numDefinitions = 1;
  int numSims = 1;                  // simulations of the iteration
  int numBoot = 0;                  // bootstrap replicates of each simulation (-b)
  bool oneSpectrumPerFile = false;  // -j: each replicate in its own job directory
  int64_t totNumSites = -1;         // simulated DNA sites (negative: the collection's total)
  // Likelihoods of replicate r of simulation s at s x (numBoot + 1) + r (null: not kept):
  // minor-allele spectra (or MSFS) and derived-allele spectra (or DSFS).  The lists grow
  // with the observations scored.
  std::vector<double>* mafLhoods = nullptr;
  std::vector<double>* dafLhoods = nullptr;
  // Population names of the pools in .fs files (--fs); empty: "pop<index>".
  std::vector<std::string> poolNames;
};

// Replicate 0 (the simulated data) and the bootstrap replicates 1 .. numBoot of
// simulation simIndex: spectra computed, written (one observation each, appended to
// the iteration's files, or alone in a job directory), scored against replicate 0,
// stored and reported on the console.  False, with a message, when the data are in
// temporary files, a job directory cannot be made, or the spectra cannot be created.
bool computeAndWriteSimSFS(TObsSimSFS& obs, const TBatchData& data, int simIndex,
                           const TSimSFSJob& job);

// Every spectrum file of one observation (the current spectra of `obs`, whose pools are
// those of `c`) and its site counts: the first observation of the job starts the files
// with the header announcing all of them, the others are appended (or each goes alone
// into `dir` with one spectrum per file).  With --fs each spectrum also goes to a .fs
// file of its own, named with "_obs<observation>" (1-based) when the files hold several
// observations.  False, with a message, when a file cannot be written.
bool writeObservationFiles(const TObsSimSFS& obs, const TDemeCollection& c,
                           const TSiteCounts& counts, const TSimSFSJob& job, const std::string& dir,
                           bool firstObservation, double mafLhood, double dafLhood,
                           int observation);

// Sites of DNA blocks among the collection's simulated sites: the total less the sites
// of the other blocks of every chromosome's structure.
int64_t numSimulatedDNASites(const TSimSettings& s, const TBatchData& data);
