/*
 * Computes the total branch length of a subtree and writes the subtree as Newick text. The length
 * sum uses forEachNodeBelow from node.h and adds each visited node's branch up to its ancestor, so
 * the top node's own branch counts too. The printer follows the same links without a stack,
 * keeping only the current node and the child it has just come back from.
 */
#include "coalescent/node.h"

#include <ostream>

#include "coalescent/deme_collection.h"
#include "coalescent/engine_message.h"

double TNode::calcTreeSizeC() const {
  double total = 0;
  forEachNodeBelow(this, [&](const TNode* n) {
    if (n->desc1 == n || n->desc2 == n) {
      writeEngineLine("TNode::calcTreeSizeC(): descendent node is equal to parental node");
      total -= 1;
    }
    // The root and any lineage not yet coalesced have no ancestor and add nothing; tips at times 0
    // and 2.5 under an ancestor at 4 add 4 + 1.5 = 5.5.
    if (n->ancestor) total += n->ancestor->time - n->time;
  });
  return total;
}

namespace {

void printBranchLength(std::ostream& out, const TNode* n, tree_output_type type,
                       const int64_t* mutationsPerNode) {
  // Without a mutation table every branch prints 0; generation lengths are time-unit lengths
  // scaled by CTTimeUnit.
  if (type == NUM_MUTATIONS)
    out << ':' << (mutationsPerNode ? mutationsPerNode[n->nodeIndex] : 0);
  else
    out << ':' << (n->ancestor->time - n->time) * TDemeCollection::CTTimeUnit;
}

}  // namespace

void TNode::print_tree_structure(std::ostream& out, tree_output_type type,
                                 const int64_t* mutationsPerNode) const {
  out.setf(std::ios::fixed | std::ios::showpoint | std::ios::right);
  out.unsetf(std::ios::scientific);
  out.precision(5);
  // Iterative walk: `from` is the child we just came back from, null when descending.
  const TNode* cur = this;
  const TNode* from = nullptr;
  for (;;) {
    if (from == nullptr && walksIntoDescendants(cur)) {
      out << '(';
      cur = cur->desc1;
      continue;
    }
    // Back from desc1: write the separator, then start desc2 as a fresh subtree.
    if (from != nullptr && from == cur->desc1) {
      out << ", ";
      from = nullptr;
      cur = cur->desc2;
      continue;
    }
    // Reaching a node fresh without entering it means a tip or a broken node, so its name is
    // written; coming back up means its children are closed.
    if (from == nullptr) {
      out << cur->nodeIndex + 1 << '.' << cur->samplingDeme + 1;
    } else {
      out << ')';
    }
    if (cur->ancestor == nullptr) {
      out << ";\n";
      return;
    }
    printBranchLength(out, cur, type, mutationsPerNode);
    // Stopping after the top node's own branch keeps a non-root subtree from climbing above it.
    if (cur == this) return;
    from = cur;
    cur = cur->ancestor;
  }
}
