// Mutations of a standard locus: a gene's state counts the mutations on its path from
// the root, every site of the block being recorded.
#include "coalescent/deme_collection.h"
#include "genetics/mutation_draws.h"

int64_t TNode::newAddStandardMutation(TDemeCollection& c, double mutRate) {
  GlobalRandom& r = *c.random;
  int64_t total = 0;
  forEachNodeTopDown(this, [&](TNode* n) {
    if (n == this) return;
    const int64_t m = drawBranchMutations(n, mutRate, r);
    total += m;
    n->polymSites.append(toStoredState(n->ancestor->polymSites.back() + m));
  });
  return total;
}

bool TDemeCollection::sprinkleStandardMutationsRec(int64_t pos, const TBlock& block,
                                                   int64_t& numMuts) {
  numMuts = 0;
  if (!openPolymSite(pos, STANDARD)) return false;
  numMuts = tree.root->newAddStandardMutation(*this, block.mutRate);
  return true;
}

bool TDemeCollection::sprinkleStandardMutationsNoRec(const TBlock& block, int64_t& numMuts) {
  return sprinkleEverySiteNoRec(&TDemeCollection::sprinkleStandardMutationsRec, block, numMuts);
}
