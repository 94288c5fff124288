// multiSFS: one multidimensional site frequency spectrum with one dimension per pool,
// stored flat (index = sum of count x M_k, last pool fastest).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "sfs/afs.h"
#include "sfs/sfs_coord.h"

class multiSFS : public AFS {
 public:
  // Largest number of entries a spectrum may have.
  static constexpr int64_t kMaxSFSEntries = 5000000;
  // An observed count that takes part in the likelihood on its own.
  bool isValidObsEntry(double x) const { return x >= switches->minValidSFSEntry && x > 0; }

  explicit multiSFS(const TRunSwitches& runSwitches, bool minorAllele = false)
      : AFS(runSwitches, minorAllele) {}
  multiSFS(const TRunSwitches& runSwitches, const TDemeCollection& c, bool minorAllele);

  // The flat spectrum for the pools of the collection; false (message written) when the
  // pools are inconsistent or the spectrum would exceed kMaxSFSEntries.
  bool createSFSdadiLike(const TDemeCollection& c);
  void resetSFS();
  multiSFS& operator+=(const multiSFS& other);

  // --- entries ---------------------------------------------------------------------
  double* SFS(const TSFSCoord& c) { return &sfs[static_cast<std::size_t>(flatIndex(c.coord))]; }
  int flatIndex(const std::vector<int>& coord) const;
  // Adds 1 (or 0.5) at the coordinate and zeroes the coordinate.
  void incSFSandReset_c(TSFSCoord& c) { incAndReset(c, 1.0); }
  void incSFSHalfandReset_c(TSFSCoord& c) { incAndReset(c, 0.5); }
  // The entries of singleton sites (with MAF, also those where all genes but one carry
  // the minor allele), ascending, each once, for the pool sizes of the spectrum.
  std::vector<int> findSingletonEntries() const;
  void identifySingletonEntries() { singletonSFSEntriesCoord = findSingletonEntries(); }
  // Observed sites in entries too rare to count alone (the all-zero entry apart).
  double invalidObsSites() const;

  // --- expected spectra and likelihood (multi_sfs_lhood.cpp) -------------------------
  // Relative values; `observed` (may be null) is the reference observation whose valid
  // entries get the 1e-8 floor and whose rare entries form the pooled invalid mass.
  void setSFSRelativeValuesAndComputeMinSFS(const multiSFS* observed);
  // log10 likelihood of an observation against this conditioned, relative spectrum;
  // its monomorphic sites (all-zero entry) count with includeMonoSites.
  double computeLhood(const multiSFS& observed, bool includeMonoSites) const;
  void setExpJointAFStoObs(const multiSFS& observed);
  double computeRescaleFactorFromMultiSFS(const multiSFS& observed) const;

  // --- files ---------------------------------------------------------------------------
  bool printSFS(const std::string& dir, const std::string& prefix, int definition,
                int numDefinitions, bool printHeader, bool isObs, int numObs,
                bool oneSpectrumPerFile, bool append, int numMultiMut, double lhood,
                bool dadi) const;
  // One observation; `first` reads the two header lines and checks the dimensions.
  bool readObsSFS(TSFSTextReader& in, bool first);

  std::vector<double> sfs;
  int totSFSEntries = 0;
  bool creationFailed = false;
  bool created = false;
  std::vector<int> singletonSFSEntriesCoord;  // from identifySingletonEntries
  // multiSFSPosMult[k][c] = c x M_k for the pool sizes of the spectrum (sampSize).
  std::vector<std::vector<int>> multiSFSPosMult;

 private:
  // The multipliers for the pool sizes of the spectrum.
  void createAndComputePosMultipliers();
  void incAndReset(TSFSCoord& c, double w);
  void writeValues(std::ostream& out, bool isObs) const;
};
