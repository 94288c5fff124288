/*
 * Stores a genealogy's nodes in one array. A copy rebases every node pointer onto its own array.
 * Allocation sizes that array from the tip count. Placeholders come from a fixed pool that is
 * reused from its start whenever numPlaceholders is reset.
 */
#include "coalescent/tree.h"

namespace {

// Maps a pointer into the array at fromBase to the same offset from toBase; null stays null.
TNode* translate(TNode* p, const TNode* fromBase, TNode* toBase) {
  return p ? toBase + (p - fromBase) : nullptr;
}

}  // namespace

TTree& TTree::operator=(const TTree& other) {
  if (this == &other) return *this;
  numTips = other.numTips;
  numSites = other.numSites;
  numNodes = other.numNodes;
  numCoalescences = other.numCoalescences;
  nodes = other.nodes;
  // Copied nodes still point into other's array; they are rebased after the assignment.
  const TNode* fromBase = other.nodes.data();
  TNode* toBase = nodes.data();
  for (TNode& n : nodes) {
    n.desc1 = translate(n.desc1, fromBase, toBase);
    n.desc2 = translate(n.desc2, fromBase, toBase);
    n.ancestor = translate(n.ancestor, fromBase, toBase);
  }
  root = translate(other.root, fromBase, toBase);
  // The points and placeholders belong to the walk of one chromosome: a copy starts
  // without them.
  recLocations.clear();
  numRecs = 0;
  numPlaceholders = 0;
  return *this;
}

void TTree::allocate_tree(int n) {
  if (n == numTips && !nodes.empty()) return;
  // A binary tree on n tips has 2n-1 nodes, so 5 tips give 9 and no tips give none.
  int count = n > 0 ? 2 * n - 1 : 0;
  nodes.assign(static_cast<std::size_t>(count), TNode{});
  for (int i = 0; i < count; ++i) nodes[static_cast<std::size_t>(i)].nodeIndex = i;
  numTips = n;
  numNodes = count;
  numCoalescences = 0;
  root = nullptr;
}

TNode* TTree::newPlaceholder() {
  // The pool is sized once and never grows, so pointers into it stay valid.
  if (placeholderPool.empty()) placeholderPool.resize(kMaxPlaceholders);
  if (numPlaceholders >= kMaxPlaceholders) return nullptr;
  TNode* p = &placeholderPool[static_cast<std::size_t>(numPlaceholders++)];
  *p = TNode{};
  return p;
}
