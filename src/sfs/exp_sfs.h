// TExpectedSFS: the expected-spectrum accumulators of one simulation thread, filled with
// the branch lengths of genealogies, and the per-node descendant counts they come from.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "coalescent/coalescence_observer.h"
#include "coalescent/tree.h"
#include "sfs/afs.h"
#include "sfs/multi_sfs.h"
#include "sfs/sfs_coord.h"

class TDeme;
class TDemeCollection;
class TNode;
class TObsAFS;
class TTree;

class TExpectedSFS : public TCoalescenceObserver {
 public:
  // Accumulators under the run's switches, which must outlive them.
  explicit TExpectedSFS(const TRunSwitches& runSwitches)
      : switches(runSwitches),
        expMAF(runSwitches, true),
        expDAF(runSwitches, false),
        expMultiMAF(runSwitches, true),
        expMultiDAF(runSwitches, false) {}

  // Creates the accumulators the run asks for (-m, -d; pooled with -P, multidimensional
  // with -u) that do not exist yet; false (message written) when the pools are wrong.
  bool create(const TDemeCollection& c);
  // Zeroes the accumulators for a new parameter set.
  void reset();
  // Adds a batch's accumulators (entries, tree lengths, singleton lengths).
  TExpectedSFS& operator+=(const TExpectedSFS& other);

  // --- accumulation -------------------------------------------------------------------
  // After the coalescence that created `node` (its descendants complete): the two new
  // branches below it go into every per-pool, pairwise and multidimensional accumulator.
  void updateExpSFSFromAncestor(const TNode& node, const TTree& tree);
  // As an observer of a frequency-data genealogy: every coalescence adds its branches.
  void nodeCreated(const TNode& ancestor, const TTree& tree) override {
    updateExpSFSFromAncestor(ancestor, tree);
  }
  // Walk of a finished genealogy into the pooled accumulators.
  void updateExpAFSForDNASNPs(const TTree& tree);
  // Walk of a finished genealogy with SNP ascertainment: the whole tree length, but only
  // the branches polymorphic in the ascertainment panel as entries.
  void updateExpAFSAscForDNASNPs(const TDemeCollection& c);

  // One branch (of node index `node`, length l) into the per-pool and pairwise spectra,
  // and the multidimensional variants.
  void updateJointDSFS(int node, double l);
  void updateJointMSFS(int node, double l);
  void updateMultiDSFS(int desc1, int desc2, double l1, double l2, bool tip1, bool tip2);
  void updateMultiMSFS(int node, double l, bool isTip);

  // --- after the last genealogy of a parameter set -------------------------------------
  // Relative values of every accumulator; the first observation of each kind (may be
  // absent) is the reference of the multidimensional floors.
  void setRelativeValues(const TObsAFS* observed);
  void setNumSims(int numSims);
  // Mutation rate per site and generation of the genealogies, for the monomorphic term
  // of the likelihoods and the rescale factors of every accumulator.
  void setMutRate(double mutRate);
  // Likelihood columns: header names, or one log10 likelihood per observation.
  double computeLHoodsFromAFS(std::ostream& out, const TObsAFS& obs, bool headerOnly);
  double computeLHoodsFromMultiSFS(std::ostream& out, const TObsAFS& obs, bool headerOnly);
  // The accumulators as expected-spectrum files named from `genericName`; false when a
  // file cannot be written (message written).
  bool outputExpectedSFS(const std::string& dir, const std::string& genericName, int definition,
                         int numDefinitions, bool printHeader, bool isObs, int numObs,
                         bool zeroMonoClass, bool oneSpectrumPerFile, bool append, bool dadi,
                         double lhood, int numMultiMut, const TDemeCollection& c) const;

  const TRunSwitches& switches;
  AFS expMAF;
  AFS expDAF;
  multiSFS expMultiMAF;
  multiSFS expMultiDAF;
  TSFSCoord nodeCoord, desc1Coord, desc2Coord;

  // --- per-node scratch of the current genealogy, indexed by nodeIndex -----------------
  std::vector<int> numDescSFS;     // tips below the node
  std::vector<int> popDescCounts;  // tips below the node per pool, numPools per node
  std::vector<int> ascScore;       // ascertainment-panel genes below the node
  double ascTreeLength = 0;        // branches polymorphic in the panel (time units)
  int numPools = 0;
  int numTips = 0;  // tips of the current genealogy

 private:
  bool hasJoint(const AFS& a) const { return a.arraysCreated && !a.isPooled; }
  bool hasPooled(const AFS& a) const { return a.arraysCreated && a.isPooled; }
  // Scratch sized for the tree's nodes (grown only when a larger tree comes).
  void ensureScratch(const TTree& tree) {
    if (tree.nodes.size() > scratchNodes) growScratch(tree);
    numTips = tree.numTips;
  }
  void growScratch(const TTree& tree);
  int* counts(int node) { return &popDescCounts[static_cast<std::size_t>(node * numPools)]; }
  void setTip(const TNode& tip);
  void setFromDescendants(const TNode& node);
  bool countsFit(const AFS& a, const int* c);
  [[gnu::cold, gnu::noinline]] void reportMismatch();
  void addJoint(AFS& a, const int* c, double l, bool singletons);
  void addMinorJoint(AFS& a, int node, double l, bool singletons);
  void addMulti(multiSFS& m, TSFSCoord& coord, const int* c, double l);
  void addMinorMulti(multiSFS& m, int node, double l);
  void addPooled(AFS& a, int d, double l, bool singletons);
  int flagAscertainedBranches(const TDemeCollection& c);
  void addAscertainedBranch(int node, double l);

  std::vector<int> complement;   // scratch: n_k - c_k
  std::size_t scratchNodes = 0;  // nodes numDescSFS and popDescCounts hold
  bool reportedMismatch = false;
};

// The spectrum variant of the inbreeding step of a deme at time t: the two genes of every
// individual selected with probability F coalesce, and each new node goes into `acc`.
// Returns the number of coalescences.
int implementInbreedingAndUpdateSFS(TDeme& deme, TDemeCollection& c, double t, TExpectedSFS& acc);
