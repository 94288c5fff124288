// AFS: the site frequency spectrum of every spectrum pool and the joint spectrum of every
// pair of pools, as site counts (observed) or branch-length mass (expected).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "model/run_switches.h"
#include "sfs/sfs_table.h"

class TDemeCollection;
class TSFSTextReader;

class AFS {
 public:
  // Floor of expected entries and log10 of it: the score of a site in an entry the
  // model cannot produce.
  static constexpr double kMinProba = 1e-8;
  static constexpr double kLogMinProba = -8.0;
  static constexpr double kNoEntry = 3.4028234663852886e38;  // largest float: no minimum yet

  // The spectra follow the run's switches (folding, singletons, the smallest valid
  // observed entry), which must outlive them; whether the monomorphic sites count is
  // an argument of the likelihood.
  explicit AFS(const TRunSwitches& runSwitches, bool isMAF = false);

  // --- creation -------------------------------------------------------------------
  // Tables for the pools of the collection (no-op once created); false when the pools
  // are inconsistent (message written).
  bool createArrays(const TDemeCollection& c);
  // One pool holding every sampled gene of the collection.
  bool createPooledArray(const TDemeCollection& c);
  // Observed totals of every pool and pair, zeroed, for the pools of the container
  // (no-op once made); freeing them leaves the spectra in place.
  void createTotObsNumPolymSitesArray();
  void freeTotObsNumPolymSitesArray();
  // Zero entries and totals; the container holds absolute values again.
  void resetArrays();
  void resetPooledArray() { resetArrays(); }
  void deleteJointAFS();
  void deleteVectors() { deleteJointAFS(); }
  // Entries and totals of `other` added (an empty container becomes a copy).
  AFS& operator+=(const AFS& other);

  // --- access -----------------------------------------------------------------------
  int numPools() const { return static_cast<int>(jointSFS.size()); }
  int poolSize(int i) const {
    return jointSFS[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)].rows - 1;
  }
  TSFSTable& pop(int i) { return (*this)(i, i); }
  const TSFSTable& pop(int i) const { return (*this)(i, i); }
  // The spectrum of a pool (a == b) or of a pair, looked up in either order.
  TSFSTable& operator()(int a, int b) {
    return jointSFS[static_cast<std::size_t>(a > b ? a : b)]
                   [static_cast<std::size_t>(a > b ? b : a)];
  }
  const TSFSTable& operator()(int a, int b) const {
    return jointSFS[static_cast<std::size_t>(a > b ? a : b)]
                   [static_cast<std::size_t>(a > b ? b : a)];
  }
  double& singletonLen(int a, int b) { return triangular(singletonLength, a, b); }
  double singletonLen(int a, int b) const { return triangular(singletonLength, a, b); }

  // --- folding into minor-allele classes ----------------------------------------------
  void fold1POPAFS();
  void fold2POPAFS();

  // --- expected spectra (afs_expected.cpp) ------------------------------------------------
  // Totals into relative values, once (by the tree length, or by the ascertained mass).
  void setAFSRelativeValuesAndComputeMinSFS();
  // Conditioning on polymorphism, in place.
  void rescaleSFSForPolymorphicSites(bool skipJoint);
  void rescaleSFSForPolymorphicSitesWithFoldedSFS(bool skipJoint);
  // Folding (with --foldedSFS) and conditioning, done once for all observations scored.
  void conditionOnPolymorphism();

  // --- composite likelihood (afs_lhood.cpp), log10 --------------------------------------
  // includeMonoSites: the monomorphic sites of the observation (its all-zero entry) are
  // scored too; without it the polymorphic sites alone count (-0, or the reference
  // phase of an estimation).
  double computeTotLogLHood(const AFS& observed, bool includeMonoSites);
  double computePopLogLHood(const AFS& observed, int pool, bool polymorphicPart,
                            bool includeMonoSites) const;
  double computePopPairLogLHood(const AFS& observed, int row, int col, bool polymorphicPart,
                                bool includeMonoSites) const;
  // Turns an observed copy into relative values (the best expected spectrum it can have),
  // over all sites or (without includeMonoSites) over the polymorphic ones.
  void setExpJointAFStoObs(bool includeMonoSites);
  double computeRescaleFactorFromAFS(const AFS& observed) const;

  // --- files (afs_write.cpp, afs_read.cpp) ----------------------------------------------
  // One file per pool; `definition` is 0-based and appears in names when there are two
  // or more definitions.  Folded runs write folded copies; the container is not changed.
  // False when a file cannot be written (message written).
  bool printAllPopAFS(const std::string& dir, const std::string& prefix, int definition,
                      int numDefinitions, bool printHeader, bool isObs, int numObs,
                      bool zeroMonoClass, bool oneSpectrumPerFile, bool append, int numMultiMut,
                      double lhood, const TDemeCollection& c) const;
  // One file per pair of pools, or with --pairsInOneFile one file of all pairs, each a
  // block: the line "//pair <i> <j> <name of the pair's file>" and what that file
  // would hold.
  bool printAllPairwiseAFS(const std::string& dir, const std::string& prefix, int definition,
                           int numDefinitions, bool printHeader, bool isObs, int numObs,
                           bool zeroMonoClass, bool oneSpectrumPerFile, bool append,
                           int numMultiMut, double lhood, const TDemeCollection& c) const;
  // Labels (with printHeader) and values of one spectrum (row == col) or pair, appended
  // to `text`.
  void printJointAFS(std::string& text, int row, int col, int numMultiMut, bool printHeader,
                     bool isObs, bool zeroMonoClass) const;
  bool printAllPopAFS4dadi(const std::string& dir, const std::string& prefix, bool isObs,
                           bool printExpected, bool append) const;
  bool printAllPairwiseAFS4dadi(const std::string& dir, const std::string& prefix, bool isObs,
                                bool printExpected, bool append) const;
  void printJointAFS4dadi(std::ostream& out, int row, int col, bool isObs) const;
  // One observation of one pool, one pair, or of the pooled spectrum (data lines after
  // the two header lines); false with a message naming the file and line.
  bool readObsPopAFS(TSFSTextReader& in, int pool);
  bool readObsPopPairAFS(TSFSTextReader& in, int row, int col);
  bool readPooledObsPopAFS(TSFSTextReader& in) { return readObsPopAFS(in, 0); }

  // --- data -------------------------------------------------------------------------------
  const TRunSwitches* switches;                  // the run's switches (not owned)
  std::vector<std::vector<TSFSTable>> jointSFS;  // [i][j], j <= i; [i][i]: pool i
  long double totTreeLength = 0;                 // expected: all branch lengths added (time units)
  long double totSingletonLength = 0;            // expected: lengths of branches above one tip
  std::vector<int> sampSize;                     // genes of each pool, set at creation
  int numValidPools = 0;                         // pools with a sample
  int totSampleSize = 0;
  bool isMAF = false;
  std::string popFileTag;    // "_DAFpop" or "_MAFpop"
  std::string jointFileTag;  // "_jointDAFpop" or "_jointMAFpop"
  std::string multiFileTag;  // "_DSFS" or "_MSFS"
  int numSims = 0;           // genealogies accumulated into an expected spectrum
  // Expected: mutation rate per site and generation of the genealogies, which gives the
  // probability that a site is monomorphic in likelihoods (0 when not known).
  double mutRate = 0;
  // Observed, for reports: the sites of the table last read or made relative (only the
  // polymorphic ones when made relative without monomorphic sites), and the polymorphic
  // sites of every pool and pair ([i][j], j <= i).
  double totObsNumSites = 0;
  std::vector<std::vector<double>> totObsNumPolymSites;
  bool hasAbsoluteValues = true;
  std::vector<std::vector<double>> minEntry;         // [i][j]: smallest positive relative entry
  std::vector<std::vector<double>> singletonLength;  // [i][j]: mass of singleton branches
  double pooledInvalidMass = 0;                      // multidimensional spectra
  bool arraysCreated = false;
  bool isPooled = false;       // one pool of every sampled gene
  bool isConditioned = false;  // folded (with --foldedSFS) and conditioned on polymorphism

 protected:
  void setTags();
  double monoPart(double p0, const TSFSTable& o, double singletonBranches, double s) const;
  void allocateTables(const std::vector<int>& sizes);
  static double& triangular(std::vector<std::vector<double>>& t, int a, int b) {
    return t[static_cast<std::size_t>(a > b ? a : b)][static_cast<std::size_t>(a > b ? b : a)];
  }
  static double triangular(const std::vector<std::vector<double>>& t, int a, int b) {
    return t[static_cast<std::size_t>(a > b ? a : b)][static_cast<std::size_t>(a > b ? b : a)];
  }
};

// Takes the singleton cells out of a conditioned joint spectrum (cells [1][0], [0][1],
// with MAF or folded spectra also [nRow-1][nCol] and [nRow][nCol-1]) and gives their
// mass to the other cells except [0][0].
void rescalejointSFSForSingletons(TSFSTable& t, int nRow, int nCol, bool isMAF);
