// The spectrum variant of the inbreeding step: the coalescences of the two genes of
// inbred individuals, each followed by the spectrum update of its new node.
#include <iostream>
#include <vector>

#include "coalescent/deme_collection.h"
#include "sfs/exp_sfs.h"

int implementInbreedingAndUpdateSFS(TDeme& deme, TDemeCollection& c, double t, TExpectedSFS& acc) {
  const double F = deme.inbreedingCoefficient;
  if (F <= 0) return 0;
  const int m = deme.sampledNodes.size();
  if (m % 2 != 0) {
#pragma omp critical
    std::cerr << "Impossible to simulate inbreeding with odd number of genes in sample"
              << deme.demeId << std::endl;
    return 0;
  }
  // Every individual draws first; the coalescences then all happen at time t.
  std::vector<int> selected;
  for (int k = 0; k < m / 2; ++k)
    if (F >= c.uniform()) selected.push_back(k);
  int made = 0;
  for (int k : selected) {
    // The genes of individual k are found through their own list positions, which
    // earlier coalescences of this step may have changed.
    TNode* a = deme.sampledNodes[2 * k];
    TNode* b = deme.sampledNodes[2 * k + 1];
    if (!deme.holdsLineage(a) || !deme.holdsLineage(b) || !c.tree.hasFreeNode()) continue;
    deme.coalesceLineagesAt(c, a->posInVNL, b->posInVNL, t);
    acc.updateExpSFSFromAncestor(*a->ancestor, c.tree);
    ++made;
  }
  return made;
}
