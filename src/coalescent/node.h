// TNode: one node of a genealogy (a sampled gene copy, a lineage, or a common ancestor),
// with the total-length computation and the Newick printer of the subtree below it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "genetics/polym_state_array.h"

class TDemeCollection;

// Kinds of branch length the Newick printer can write.
enum tree_output_type { NUM_GENERATIONS = 0, NUM_MUTATIONS = 2 };

class TNode {
 public:
  // Total branch length (time units) of the subtree below this node plus the branch
  // above it; for the root, the total length of the genealogy.
  double calcTreeSizeC() const;

  // Newick text of the subtree; for the root it ends with ";\n".  Tips are named
  // (node index + 1) "." (sampling deme + 1).  Branch lengths in generations are
  // written in fixed notation with 5 decimals (the format stays set); NUM_MUTATIONS
  // writes each branch's numMutOnBranch.
  void print_tree_structure(std::ostream& out, tree_output_type type) const;

  bool isTip() const { return desc1 == nullptr || desc2 == nullptr; }

  // --- mutation placement (defined in the genetics library) -------------------
  // Each is called on the top of a subtree whose own state for the new site is already
  // stored: every node below inherits its ancestor's state and mutates it along its
  // branch.  They return the number of mutations placed below the top.
  // DNA: the sorted hit points (internal time units, a running sum of branch lengths
  // in walk order) that fall on a branch mutate it.
  int64_t newAddMultipleDNAMutations(TDemeCollection& c, const double* hitPoints, int numHits,
                                     double transitionRate);
  // Microsatellite: Poisson(length x mutRate) steps per branch, within the collection's
  // bounds when hasRange.
  int64_t newAddMicrosatMutation(TDemeCollection& c, double mutRate, double geomParam,
                                 bool hasRange);
  // Standard locus: the state counts the mutations on the path from the top.
  int64_t newAddStandardMutation(TDemeCollection& c, double mutRate);

  // --- temporary files (defined in the genetics library) --------------------------
  // Appends the text of `count` states of this node, the first at column firstColumn
  // of the collection's current site list; a state the node does not hold reads as 0.
  void writeAndFormatPolymLoci(std::string& text, int64_t firstColumn, int count,
                               const TDemeCollection& c) const;

  // --- ascertainment panel (defined in the genetics library) --------------------
  void resetBranchAscertainmentScores();
  // Adds to c.ascTreeLength the branches (time units) of the nodes below this one that
  // lead to the panel (non-zero ascScore), descending only into those.
  void computeAscertainedTreelength(TDemeCollection& c) const;

  double time = 0;            // time units: 0 or sample age for a tip, else coalescence time
  TNode* desc1 = nullptr;     // first descendant, null for a tip
  TNode* desc2 = nullptr;     // second descendant, null for a tip
  TNode* ancestor = nullptr;  // null for the root and for a lineage not yet coalesced
  int samplingDeme = -1;      // for a tip, the deme it was sampled in
  int admixSource = -1;       // deme recorded by the ancestry painting, -1 when none
  int sfsPool = -1;           // spectrum pool of the sampling deme
  int deme = -1;              // current deme of a lineage; coalescence deme of an ancestor
  int nodeIndex = -1;         // index in the tree's node array
  int posInVNL = -1;          // position of the lineage in its deme's VNL

  // --- genetic data -------------------------------------------------------------
  TPolymStateArray polymSites;  // states at the polymorphic sites held in memory
  // Mutations on the branch above: at the last microsatellite or standard site, or
  // every DNA hit since the chromosome's placement began.
  int64_t numMutOnBranch = 0;
  int ascScore = 0;  // panel genes below the node while branches are marked
};

// Calls f(node) for every node of the subtree below `top` (top included), children
// before parents.  Walks the ancestor links, so deep genealogies need no stack.  A
// node whose descendant links are broken (self or duplicate links) is visited as a leaf.
template <class N, class F>
void forEachNodeBelow(N* top, F&& f) {
  auto expands = [](const TNode* n) {
    return !n->isTip() && n->desc1 != n && n->desc2 != n && n->desc1 != n->desc2;
  };
  N* cur = top;
  while (expands(cur)) cur = cur->desc1;
  for (;;) {
    f(cur);
    if (cur == top) return;
    N* parent = cur->ancestor;
    if (cur == parent->desc1) {
      cur = parent->desc2;
      while (expands(cur)) cur = cur->desc1;
    } else {
      cur = parent;
    }
  }
}

// Calls f(node) for every node of the subtree below `top` (top included), parents
// before children: the node, then the subtree of desc1, then that of desc2.  Walks the
// links without a stack; a node whose descendant links are broken is visited as a leaf.
inline bool walksIntoDescendants(const TNode* n) {
  return !n->isTip() && n->desc1 != n && n->desc2 != n && n->desc1 != n->desc2;
}
template <class N, class F>
void forEachNodeTopDown(N* top, F&& f) {
  N* cur = top;
  for (;;) {
    f(cur);
    if (walksIntoDescendants(cur)) {
      cur = cur->desc1;
      continue;
    }
    for (;;) {
      if (cur == top) return;
      N* parent = cur->ancestor;
      if (cur == parent->desc1) {
        cur = parent->desc2;
        break;
      }
      cur = parent;
    }
  }
}
