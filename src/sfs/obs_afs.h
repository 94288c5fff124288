// TObsAFS: the observed spectra of a run, one container per observation and allele
// kind, with the readers of the observed spectrum files.
#pragma once

#include <string>
#include <vector>

#include "sfs/afs.h"
#include "sfs/multi_sfs.h"

class TDemeCollection;

class TObsAFS {
 public:
  // Spectra read and kept under the run's switches, which must outlive them.
  explicit TObsAFS(const TRunSwitches& runSwitches) : switches(runSwitches) {}

  // Per-pool (one pool) or pairwise (two or more pools) files prefix + tag + index(es)
  // + asc + ".obs"; the first file found gives the number of observations.
  bool readObsAFS(const std::string& prefix, const TDemeCollection& c, bool isMAF);
  // Reads numObs observations from every file of the pools of the collection.
  bool readObsJointAFS(const std::string& prefix, const TDemeCollection& c, bool isMAF,
                       long long numObs);
  // prefix + "_MAFpooled" / "_DAFpooled" + asc + ".obs": one pool of every gene.
  bool readPooledObsAFS(const std::string& prefix, const TDemeCollection& c, bool isMAF);
  // prefix + "_MSFS" / "_DSFS" + asc + ".obs": its dimensions must be the model's.
  bool readObsMultiSFS(const std::string& prefix, const TDemeCollection& c, bool isMAF);

  std::vector<AFS>& afs(bool isMAF) { return isMAF ? obsMAF : obsDAF; }
  const std::vector<AFS>& afs(bool isMAF) const { return isMAF ? obsMAF : obsDAF; }
  std::vector<multiSFS>& multi(bool isMAF) { return isMAF ? obsMultiMAF : obsMultiDAF; }
  const std::vector<multiSFS>& multi(bool isMAF) const { return isMAF ? obsMultiMAF : obsMultiDAF; }

  const TRunSwitches& switches;
  std::vector<AFS> obsMAF, obsDAF;
  std::vector<multiSFS> obsMultiDAF, obsMultiMAF;
  int numObs = 0;  // observations of the last file read
};

// The observed spectra the run asks for: MAF (-m) then DAF (-d), pooled (-P),
// multidimensional (-u) or per pool; false (message written) on any failure.
bool readObservedSFS(TObsAFS& obs, const std::string& prefix, const TDemeCollection& c);

// The files the readers of the observed spectra of one kind look for first, in order:
// the pooled or multidimensional file, or the spectrum of the first pool and then (two
// pools or more) the joint spectrum of the first two.
std::vector<std::string> leadingObservedFiles(const TRunSwitches& switches,
                                              const std::string& prefix, const TDemeCollection& c,
                                              bool isMAF);

// None of the files the run would read its observed spectra from is there: the expected
// spectra can be computed, but not their likelihood.
bool observedSpectraAbsent(const TRunSwitches& switches, const std::string& prefix,
                           const TDemeCollection& c);
