// Mutations of a standard locus: a gene's state counts the mutations on its path from
// the root, every site of the block being recorded.
#include "genetics/mutation_draws.h"
#include "genetics/mutation_placer.h"

int64_t TMutationPlacer::newAddStandardMutation(TNode* top, double mutRate) {
  int16_t* states = polymSites.lastColumn();
  int64_t total = 0;
  forEachNodeTopDown(top, [&](TNode* n) {
    if (n == top) return;
    const int64_t m = drawBranchMutations(n, mutRate);
    total += m;
    states[n->nodeIndex] = toStoredState(states[n->ancestor->nodeIndex] + m);
  });
  return total;
}

bool TMutationPlacer::sprinkleStandardMutationsRec(int64_t pos, const TBlock& block,
                                                   int64_t& numMuts) {
  numMuts = 0;
  if (!openPolymSite(pos, STANDARD)) return false;
  numMuts = newAddStandardMutation(collection.tree.root, block.mutRate);
  return true;
}

bool TMutationPlacer::sprinkleStandardMutationsNoRec(const TBlock& block, int64_t& numMuts) {
  return sprinkleEverySiteNoRec(&TMutationPlacer::sprinkleStandardMutationsRec, block, numMuts);
}
