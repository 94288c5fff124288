// TMutationPlacer: places the mutations of the chromosome under way on the genealogy in
// force, and holds what they leave there: every node's states at the polymorphic sites
// kept in memory (TNodeStateTable), the mutations on each branch and the site list.
#pragma once

#include <cstdint>
#include <vector>

#include "coalescent/deme_collection.h"
#include "foundation/array_as_vector.h"
#include "genetics/node_state_table.h"
#include "genetics/polym_site_info.h"
#include "model/block.h"
#include "model/run_switches.h"

class TSimSettings;
class TTempFileStore;

class TMutationPlacer {
 public:
  // Mutations on the genealogies of `genealogy` under the run's switches; both must
  // outlive the placer.
  TMutationPlacer(TDemeCollection& genealogy, const TRunSwitches& runSwitches)
      : collection(genealogy), switches(runSwitches) {}
  TMutationPlacer(const TMutationPlacer&) = delete;
  TMutationPlacer& operator=(const TMutationPlacer&) = delete;

  // --- node states --------------------------------------------------------------
  // Empties every node's states and zeroes the mutation counts: start of a chromosome.
  void resetNodePolymSites();
  // Empties every node's states; the polymorphic-site list is left alone.
  void flushPolymSites() { polymSites.clear(); }
  int16_t state(const TNode* n, int k) const { return polymSites.at(n->nodeIndex, k); }
  // Number of sites whose states the nodes hold in memory.
  int numSitesInMemory() const { return polymSites.numColumns(); }

  // --- placement on a chromosome's single genealogy --------------------------------
  // Every placement returns false, with a message, when the run must stop (no
  // genealogy); the number of mutations placed goes to numMuts.
  // Every block of a non-recombining chromosome (structure s, chromosome c) on the
  // current genealogy; numMutsInSegment (zeroed by the caller) receives the total.
  bool sprinkleMutationsNoRec(const TSimSettings& settings, int s, int c);
  // DNA sites [first, end) on a genealogy of length treeLength (time units); the
  // mutations are also added to numMutsInSegment.  walkLaidOut: the walk order of the
  // current genealogy is built already (treeLength is then its walkSums.back()).
  bool sprinkleDNAMutationsNoRec(int64_t first, int64_t end, double mutRate, double transitionRate,
                                 double treeLength, int64_t& numMuts, bool walkLaidOut = false);
  // The whole block, on the current genealogy's length (kept in curTreeLength).
  bool sprinkleDNAMutationsNoRec(const TBlock& block, int64_t& numMuts);
  // Every site of a MICROSAT or STANDARD block (also added to numMutsInSegment).
  bool sprinkleMicrosatMutationsNoRec(const TBlock& block, int64_t& numMuts);
  bool sprinkleStandardMutationsNoRec(const TBlock& block, int64_t& numMuts);
  // Places one of the per-site models above on every site of a block.
  using TSiteMutator = bool (TMutationPlacer::*)(int64_t pos, const TBlock& block,
                                                 int64_t& numMuts);
  bool sprinkleEverySiteNoRec(TSiteMutator perSite, const TBlock& block, int64_t& numMuts);
  // The single site `pos` of such a block (the caller adds numMuts to numMutsInSegment).
  bool sprinkleMicrosatMutationsRec(int64_t pos, const TBlock& block, int64_t& numMuts);
  bool sprinkleStandardMutationsRec(int64_t pos, const TBlock& block, int64_t& numMuts);
  // minMicrosatState and maxMicrosatState for a range of R allele sizes; false (both
  // bounds 0) when R gives no constraint.
  bool setMicrosatBounds(int rangeConstraint);
  // Records a new site at the root (state 0) and in the current site list; when the
  // nodes already hold numPolSitesToKeepInMemory states (non-zero), they are first
  // handed to `overflow` (writePolymLociToTempFiles) and emptied.
  bool openPolymSite(int64_t position, DataType type);

  // Each of these is called on the top of a subtree whose own state for the new site
  // is already stored: every node below inherits its ancestor's state and mutates it
  // along its branch.  They return the number of mutations placed below the top.
  // DNA: the sorted hit points (internal time units, a running sum of branch lengths
  // in walk order) that fall on a branch mutate it.
  int64_t newAddMultipleDNAMutations(TNode* top, const double* hitPoints, int numHits,
                                     double transitionRate);
  // Microsatellite: Poisson(length x mutRate) steps per branch, within the bounds
  // when hasRange.
  int64_t newAddMicrosatMutation(TNode* top, double mutRate, double geomParam, bool hasRange);
  // Standard locus: the state counts the mutations on the path from the top.
  int64_t newAddStandardMutation(TNode* top, double mutRate);
  // Number of mutations on the branch above n (Poisson with mean length x rate, the
  // length in generations), recorded for the mutation-count tree.
  int64_t drawBranchMutations(const TNode* n, double mutRate);

  // --- the walk order of a genealogy (DNA placement, recombination points) -----------
  // The subtree below `top` laid out for DNA placement (walkNodes, walkSums, walkEnds).
  void buildWalkOrder(TNode* top);
  // Appends one site's states to every node of the walk order but its top (which holds
  // its own already): the top's state, mutated by the sorted hit points (time units
  // along walkSums); returns the number of hits placed.  freshColumn: the site's column
  // was just opened (every state 0), so that a top in state 0 leaves the nodes off the
  // hit branches' subtrees as they are.
  int64_t applyDNAHits(const double* hitPoints, int numHits, double transitionRate,
                       bool freshColumn = false);
  // Builds the walk order of the genealogy in force; returns its length (time units).
  double layOutGenealogy();
  // The walk order last built: nodes parents first, and the running sum of branch
  // lengths (time units) up to each node's own.
  const std::vector<TNode*>& walkOrder() const { return walkNodes; }
  const std::vector<double>& walkLengths() const { return walkSums; }

  // --- data --------------------------------------------------------------------------
  TDemeCollection& collection;   // the engine whose genealogies receive the mutations
  const TRunSwitches& switches;  // the run's switches, read-only
  // Receives the node states when they fill the in-memory limit (the batch's temporary
  // files); set by the batch's data.
  TTempFileStore* overflow = nullptr;

  MY_TArrayAsVector<TPolymSiteInfo>* curPolSitesInfo = nullptr;  // site list of curChrom
  TNodeStateTable polymSites;           // states of every node at the sites in memory
  std::vector<int64_t> numMutOnBranch;  // per node: mutations on the branch above, at the
                                        // last microsatellite or standard site, or every
                                        // DNA hit since the chromosome's placement began
  int curChrom = 0;                     // chromosome being simulated
  int64_t numMutsInSegment = 0;         // mutations placed on the current chromosome/segment
  double curTreeLength = 0;             // last tree length used for DNA placement
  int minMicrosatState = 0;             // bounds of the current microsatellite block
  int maxMicrosatState = 0;

 private:
  GlobalRandom& random() { return *collection.random; }

  // Scratch of DNA placement, reused from stretch to stretch.
  std::vector<int64_t> mutPositions;
  std::vector<double> hitPoints;
  std::vector<TNode*> walkNodes;  // parents first: a node, its desc1 subtree, its desc2 subtree
  std::vector<int> walkIndex;     // node index of each walk position
  std::vector<double> walkSums;   // running sum of branch lengths up to each node's own
  std::vector<int> walkEnds;      // one past the last walk position of each node's subtree
};
