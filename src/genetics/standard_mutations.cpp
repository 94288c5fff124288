// Mutations of a standard locus: a gene's state counts the mutations on its path from
// the root, every site of the block being recorded.
#include "genetics/batch_data.h"
#include "genetics/mutation_draws.h"

int64_t TBatchData::newAddStandardMutation(TNode* top, double mutRate) {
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

bool TBatchData::sprinkleStandardMutationsRec(int64_t pos, const TBlock& block, int64_t& numMuts) {
  numMuts = 0;
  if (!openPolymSite(pos, STANDARD)) return false;
  numMuts = newAddStandardMutation(collection.tree.root, block.mutRate);
  return true;
}

bool TBatchData::sprinkleStandardMutationsNoRec(const TBlock& block, int64_t& numMuts) {
  return sprinkleEverySiteNoRec(&TBatchData::sprinkleStandardMutationsRec, block, numMuts);
}
