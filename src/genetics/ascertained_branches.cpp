// The branches of a genealogy that lead to the ascertainment panel (the first genes
// of the ascertainment deme), their root and their total length.
#include <algorithm>

#include "coalescent/deme_collection.h"
#include "model/sim_settings.h"

void TNode::resetBranchAscertainmentScores() {
  forEachNodeTopDown(this, [](TNode* n) { n->ascScore = 0; });
}

TNode* TTree::flagSNPAscertainedBranchesIndirectAccessToNodes(TDemeCollection& c) {
  const int d = TSimSettings::ascertainedDeme;
  int panel = TSimSettings::ascertainedSize;
  if (panel <= 0 || d < 0 || d >= c.numDemes || root == nullptr) return root;
  const TNodeArray& genes = c.demes[static_cast<std::size_t>(d)].sampledNodes;
  panel = std::min(panel, genes.size());
  TNode* panelRoot = nullptr;
  for (int i = 0; i < panel && panelRoot == nullptr; ++i) {
    TNode* n = genes[i];
    ++n->ascScore;
    for (TNode* a = n->ancestor; a != nullptr; a = a->ancestor) {
      ++a->ascScore;
      if (a->ascScore >= panel) {
        panelRoot = a;
        break;
      }
      if (a == root) break;
    }
  }
  if (panelRoot == nullptr) panelRoot = root;
  panelRoot->ascScore = 0;
  return panelRoot;
}

void TNode::computeAscertainedTreelength(TDemeCollection& c) const {
  // A top-down walk that skips the subtrees off the panel: a node is entered only
  // through a descendant with a non-zero score.
  const TNode* cur = this;
  auto next = [this](const TNode* n) -> const TNode* {
    // Next node after n's subtree, in the same order, that leads to the panel.
    for (;;) {
      if (n == this) return nullptr;
      const TNode* parent = n->ancestor;
      if (n == parent->desc1 && parent->desc2 != nullptr && parent->desc2->ascScore != 0)
        return parent->desc2;
      n = parent;
    }
  };
  for (;;) {
    if (cur != this) c.ascTreeLength += cur->ancestor->time - cur->time;
    const TNode* down = nullptr;
    if (!cur->isTip()) {
      if (cur->desc1->ascScore != 0)
        down = cur->desc1;
      else if (cur->desc2->ascScore != 0)
        down = cur->desc2;
    }
    if (down == nullptr) down = next(cur);
    if (down == nullptr) return;
    cur = down;
  }
}
