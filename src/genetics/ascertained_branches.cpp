// The branches of a genealogy that lead to the ascertainment panel (the first genes
// of the ascertainment deme), their root and their total length.
#include <algorithm>

#include "genetics/batch_data.h"
#include "model/sim_settings.h"

void TBatchData::resetBranchAscertainmentScores() {
  ascScore.assign(collection.tree.nodes.size(), 0);
}

TNode* TBatchData::flagSNPAscertainedBranchesIndirectAccessToNodes() {
  const TDemeCollection& c = collection;
  TNode* root = c.tree.root;
  if (ascScore.size() != c.tree.nodes.size()) resetBranchAscertainmentScores();
  auto score = [this](const TNode* n) -> int& {
    return ascScore[static_cast<std::size_t>(n->nodeIndex)];
  };
  const int d = switches.ascertainedDeme;
  int panel = switches.ascertainedSize;
  if (panel <= 0 || d < 0 || d >= c.numDemes || root == nullptr) return root;
  const TNodeArray& genes = c.demes[static_cast<std::size_t>(d)].sampledNodes;
  panel = std::min(panel, genes.size());
  TNode* panelRoot = nullptr;
  for (int i = 0; i < panel && panelRoot == nullptr; ++i) {
    TNode* n = genes[i];
    ++score(n);
    for (TNode* a = n->ancestor; a != nullptr; a = a->ancestor) {
      ++score(a);
      if (score(a) >= panel) {
        panelRoot = a;
        break;
      }
      if (a == root) break;
    }
  }
  if (panelRoot == nullptr) panelRoot = root;
  score(panelRoot) = 0;
  return panelRoot;
}

void TBatchData::computeAscertainedTreelength(const TNode* top) {
  auto score = [this](const TNode* n) { return ascScore[static_cast<std::size_t>(n->nodeIndex)]; };
  // A top-down walk that skips the subtrees off the panel: a node is entered only
  // through a descendant with a non-zero score.
  const TNode* cur = top;
  auto next = [&](const TNode* n) -> const TNode* {
    // Next node after n's subtree, in the same order, that leads to the panel.
    for (;;) {
      if (n == top) return nullptr;
      const TNode* parent = n->ancestor;
      if (n == parent->desc1 && parent->desc2 != nullptr && score(parent->desc2) != 0)
        return parent->desc2;
      n = parent;
    }
  };
  for (;;) {
    if (cur != top) ascTreeLength += cur->ancestor->time - cur->time;
    const TNode* down = nullptr;
    if (!cur->isTip()) {
      if (score(cur->desc1) != 0)
        down = cur->desc1;
      else if (score(cur->desc2) != 0)
        down = cur->desc2;
    }
    if (down == nullptr) down = next(cur);
    if (down == nullptr) return;
    cur = down;
  }
}
