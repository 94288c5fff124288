// The ascertainment panel: the branches of a genealogy that lead to the panel (the
// first genes of the ascertainment deme), their root and their total length; and the
// DNA sites polymorphic in the panel, numbered across the chromosomes of a simulation.
#include "genetics/ascertainment_panel.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "genetics/locus_store.h"

namespace {

bool differsInPanel(const TLocusAsShortIntArray& m, int panel, int column) {
  const int16_t first = m.state(0, column);
  for (int g = 1; g < panel; ++g)
    if (m.state(g, column) != first) return true;
  return false;
}

}  // namespace

void TAscertainmentPanel::resetBranchAscertainmentScores() {
  ascScore.assign(collection.tree.nodes.size(), 0);
}

TNode* TAscertainmentPanel::flagSNPAscertainedBranchesIndirectAccessToNodes() {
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

void TAscertainmentPanel::computeAscertainedTreelength(const TNode* top) {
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

bool TAscertainmentPanel::flagSitesMeetingAscertainmentCondition(int d, int64_t numPolymSites) {
  const int64_t total = std::max<int64_t>(numPolymSites, 0);
  ascertainedSites.Reallocate(
      static_cast<int>(std::min<int64_t>(total, std::numeric_limits<int>::max())));
  if (!switches.SNPascertainment) return true;
  const TLocusList& loci = locusStore.loci[static_cast<std::size_t>(d)];
  const int numChroms = std::min(loci.GetItemsInContainer(), locusStore.numSiteLists());
  int64_t offset = 0;
  for (int chrom = 0; chrom < numChroms; ++chrom) {
    const MY_TArrayAsVector<TPolymSiteInfo>& sites = locusStore.sites(chrom);
    const TLocusAsShortIntArray& m = *loci[chrom];
    const int panel = std::min(switches.ascertainedSize, m.numGenes);
    const int columns = std::min(sites.GetItemsInContainer(), m.numLociInRow);
    for (int k = 0; panel >= 2 && k < columns; ++k) {
      if (sites[k].dataType != DNA || !differsInPanel(m, panel, k)) continue;
      const int64_t index = offset + k;
      if (index > std::numeric_limits<int>::max()) {
        std::cerr << "TBatchData::flagSitesMeetingAscertainmentCondition(): too many polymorphic "
                     "sites to number ("
                  << index + 1 << ")" << std::endl;
        return false;
      }
      ascertainedSites.Add(static_cast<int>(index));
    }
    offset += sites.GetItemsInContainer();
  }
  return true;
}
