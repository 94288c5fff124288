// TTree: the genealogy being built: one node array (tips first, then common ancestors
// in order of creation) allocated once and reused by every genealogy of a collection.
#pragma once

#include <cstdint>
#include <vector>

#include "coalescent/node.h"
#include "coalescent/recombination_records.h"

class TDemeCollection;

class TTree {
 public:
  TTree() = default;
  // A copy owns its own nodes, with every link translated into them.
  TTree(const TTree& other) { *this = other; }
  TTree& operator=(const TTree& other);

  // Allocates 2n - 1 default nodes unless the tree already holds nodes for n tips.
  void allocate_tree(int n);

  // The next free node, made the common ancestor of a and b at time t in deme d.
  TNode* createAncestor(TNode* a, TNode* b, double t, int d) {
    TNode* anc = &nodes[static_cast<std::size_t>(numTips + numCoalescences++)];
    anc->desc1 = a;
    anc->desc2 = b;
    anc->ancestor = nullptr;
    anc->time = t;
    anc->deme = d;
    anc->posInVNL = -1;
    anc->posInVNLR = -1;
    anc->isDiscarded = false;
    anc->isRecombinant = false;
    anc->vecNodeSlot = -1;
    anc->admixSource = -1;
    a->ancestor = anc;
    b->ancestor = anc;
    return anc;
  }
  bool hasFreeNode() const { return numCoalescences < numTips - 1; }
  TNode* node(int i) { return &nodes[static_cast<std::size_t>(i)]; }

  // --- recombination ---------------------------------------------------------------
  // Placeholders a single genealogy of a recombining chromosome may use.
  static constexpr int kMaxPlaceholders = 1000;
  // Places k recombination points uniformly on this genealogy of total length L (time
  // units) into recLocations, sorted by time, and fills the collection's node records
  // with one entry per node; numRecs is the number of points placed.
  void locateRecombinationsOnTreeC(int k, double L, TDemeCollection& c);
  // The same on a walk of the genealogy laid out beforehand: the nodes in any order with
  // the root first, sums[i] the running total of branch lengths up to and including
  // walk[i]'s own branch (sums[0] = 0); the genealogy's length is sums.back().
  void locateRecombinationsOnWalk(int k, const std::vector<TNode*>& walk,
                                  const std::vector<double>& sums, TDemeCollection& c);
  // The next unused placeholder node, null when all kMaxPlaceholders are in use.
  TNode* newPlaceholder();

  std::vector<TRecLocation> recLocations;  // points of the current interval, by time
  int numRecs = 0;                         // points placed on the genealogy
  std::vector<TNode> placeholderPool;      // allocated at first use, emptied per genealogy
  int numPlaceholders = 0;                 // placeholders in use
  std::vector<double> recDraws;            // scratch of the placements below

  int numTips = 0;           // n, sampled gene copies
  int64_t numSites = 0;      // sites of the chromosome being simulated
  TNode* root = nullptr;     // most recent common ancestor, null until reached
  std::vector<TNode> nodes;  // 2n - 1 nodes
  int numNodes = 0;          // 2n - 1
  int numCoalescences = 0;   // common ancestors used in the current genealogy

 private:
  // Shared steps of the two placements: k sorted draws on [0, L) in recDraws (false
  // when there is nothing to place), one point on the branch above n, and the final
  // sort of the points by time.
  bool drawRecombinationPoints(int k, double L, TDemeCollection& c);
  bool addRecombinationPoint(const TNode* n, double time);
  void sortRecombinationPoints();
};
