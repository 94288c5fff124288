// Expected spectra from walks over finished genealogies: pooled spectra, and spectra of
// SNPs ascertained in a panel of genes.
#include <algorithm>
#include <iostream>

#include "coalescent/deme_collection.h"
#include "model/sim_settings.h"
#include "sfs/exp_sfs.h"

namespace {

double branchLength(const TNode& n) {
  return n.ancestor ? n.ancestor->time - n.time : 0.0;
}

}  // namespace

void TExpectedSFS::addPooled(AFS& a, int d, double l, bool singletons) {
  const int n = a.poolSize(0);
  if (d > n) return;
  const bool minor = a.isMAF;
  a.pop(0)[minor && 2 * d > n ? n - d : d] += l;
  if (singletons && switches.noSingleton && (d == 1 || (minor && d == n - 1)))
    a.singletonLen(0, 0) += l;
}

void TExpectedSFS::updateExpAFSForDNASNPs(const TTree& tree) {
  if (!tree.root) return;
  ensureScratch(tree);
  forEachNodeBelow(tree.root, [&](const TNode* n) {
    int& d = numDescSFS[static_cast<std::size_t>(n->nodeIndex)];
    d = n->isTip() ? 1
                   : numDescSFS[static_cast<std::size_t>(n->desc1->nodeIndex)] +
                         numDescSFS[static_cast<std::size_t>(n->desc2->nodeIndex)];
    if (!n->ancestor) return;
    const double l = branchLength(*n);
    for (AFS* a : {&expDAF, &expMAF}) {
      if (!hasPooled(*a)) continue;
      a->totTreeLength += l;
      addPooled(*a, d, l, true);
    }
  });
}

// Panel genes below every node (ascScore) and the panel's root, the most recent common
// ancestor of the first `ascertainedSize` genes of the ascertained deme.  A panel of
// one gene is its own root, so that no branch is polymorphic in it.
int TExpectedSFS::flagAscertainedBranches(const TDemeCollection& c) {
  ascScore.assign(c.tree.nodes.size(), 0);
  const int root = c.tree.root->nodeIndex;
  const int deme = switches.ascertainedDeme;
  if (deme < 0 || deme >= static_cast<int>(c.demes.size())) return root;
  const TNodeArray& genes = c.demes[static_cast<std::size_t>(deme)].sampledNodes;
  const int s = std::min(switches.ascertainedSize, genes.size());
  if (s <= 0) return root;
  int panelRoot = -1;
  for (int i = 0; i < s && panelRoot < 0; ++i)
    for (const TNode* n = genes[i]; n; n = n->ancestor)
      if (++ascScore[static_cast<std::size_t>(n->nodeIndex)] == s) {
        panelRoot = n->nodeIndex;
        break;
      }
  if (panelRoot < 0) panelRoot = root;
  ascScore[static_cast<std::size_t>(panelRoot)] = 0;
  return panelRoot;
}

void TExpectedSFS::addAscertainedBranch(int node, double l) {
  const int d = numDescSFS[static_cast<std::size_t>(node)];
  for (AFS* a : {&expDAF, &expMAF}) {
    if (hasPooled(*a)) addPooled(*a, d, l, false);
    if (!hasJoint(*a)) continue;
    if (a->isMAF)
      addMinorJoint(*a, node, l, false);
    else
      addJoint(*a, counts(node), l, false);
  }
  if (expMultiDAF.created) addMulti(expMultiDAF, nodeCoord, counts(node), l);
  if (expMultiMAF.created) addMinorMulti(expMultiMAF, node, l);
}

void TExpectedSFS::updateExpAFSAscForDNASNPs(const TDemeCollection& c) {
  const TTree& tree = c.tree;
  if (!tree.root || numPools <= 0) return;
  ensureScratch(tree);
  // Counts below every node, and the whole tree length into every accumulator.
  long double total = 0;
  forEachNodeBelow(tree.root, [&](const TNode* n) {
    if (n->isTip())
      setTip(*n);
    else
      setFromDescendants(*n);
    total += branchLength(*n);
  });
  for (AFS* a : {&expDAF, &expMAF})
    if (a->arraysCreated) a->totTreeLength += total;
  for (multiSFS* m : {&expMultiDAF, &expMultiMAF})
    if (m->created) m->totTreeLength += total;

  // The branches below the panel root that hold some but not all panel genes.
  const int panelRoot = flagAscertainedBranches(c);
  std::vector<const TNode*> stack, ascertained;
  stack.push_back(&tree.nodes[static_cast<std::size_t>(panelRoot)]);
  while (!stack.empty()) {
    const TNode* n = stack.back();
    stack.pop_back();
    if (n->isTip()) continue;
    for (const TNode* child : {n->desc1, n->desc2})
      if (ascScore[static_cast<std::size_t>(child->nodeIndex)] != 0) {
        ascertained.push_back(child);
        stack.push_back(child);
      }
  }
  ascTreeLength = 0;
  for (const TNode* n : ascertained) ascTreeLength += branchLength(*n);
  for (const TNode* n : ascertained) {
    if (ascTreeLength > 0) {
      addAscertainedBranch(n->nodeIndex, branchLength(*n));
    } else if (expMultiDAF.created || expMultiMAF.created) {
#pragma omp critical
      std::cerr << "Error in updating exp SFS. Ascertained tree is NULL" << std::endl;
    }
  }
}
