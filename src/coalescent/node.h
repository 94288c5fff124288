// TNode: one node of a genealogy (a sampled gene copy, a lineage, or a common ancestor),
// with the total-length computation and the Newick printer of the subtree below it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>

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
  // writes each branch's number of mutations, mutationsPerNode[nodeIndex].
  void print_tree_structure(std::ostream& out, tree_output_type type,
                            const int64_t* mutationsPerNode = nullptr) const;

  bool isTip() const { return desc1 == nullptr || desc2 == nullptr; }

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
  // Recombining chromosomes only: the position of the lineage in its deme's list of
  // the genealogy being built (VNLR), and its status during a replay: cut off the
  // genealogy (recombinant) or the discarded upper part of a cut lineage (placeholder).
  int posInVNLR = -1;
  bool isDiscarded = false;
  bool isRecombinant = false;
  // Replay: the node of the previous genealogy whose branch this VNL entry stands for
  // now (an index into the collection's node records), -1 when it stands for none.
  int vecNodeSlot = -1;
};

// A node whose descendant links are sound: a walk goes down into them.  Broken links
// (self or duplicate) make the node a leaf of the walk, so no walk can loop.
inline bool walksIntoDescendants(const TNode* n) {
  return !n->isTip() && n->desc1 != n && n->desc2 != n && n->desc1 != n->desc2;
}

// Calls f(node) for every node of the subtree below `top` (top included), children
// before parents.  Walks the ancestor links, so deep genealogies need no stack.  A
// node whose descendant links are broken (self or duplicate links) is visited as a leaf.
// An f returning bool stops the walk by returning false.
template <class N, class F>
void forEachNodeBelow(N* top, F&& f) {
  N* cur = top;
  while (walksIntoDescendants(cur)) cur = cur->desc1;
  for (;;) {
    if constexpr (std::is_same_v<decltype(f(cur)), bool>) {
      if (!f(cur)) return;
    } else {
      f(cur);
    }
    if (cur == top) return;
    N* parent = cur->ancestor;
    if (cur == parent->desc1) {
      cur = parent->desc2;
      while (walksIntoDescendants(cur)) cur = cur->desc1;
    } else {
      cur = parent;
    }
  }
}

// Calls f(node) for every node of the subtree below `top` (top included), parents
// before children: the node, then the subtree of desc1, then that of desc2.  Walks the
// links without a stack; a node whose descendant links are broken is visited as a leaf.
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

// Ancestry painting: every node of the subtree below `node` takes the node's colour
// (admixSource), the deme an admixture event moved the lineage to.
inline void propagateAdmSource(TNode* node) {
  const int colour = node->admixSource;
  forEachNodeBelow(node, [colour](TNode* n) { n->admixSource = colour; });
}
