// What every mutation model shares: the node states of a chromosome, the opening of a
// new polymorphic site (after moving the states held in memory to the temporary files
// when the nodes hold as many as may be kept), the mutations of one branch, and the
// walk order of the genealogy in force.
#include "genetics/mutation_placer.h"

#include <algorithm>
#include <iostream>

#include "genetics/mutation_draws.h"
#include "genetics/temp_store.h"
#include "model/sim_settings.h"

void TMutationPlacer::resetNodePolymSites() {
  const int numNodes = static_cast<int>(collection.tree.nodes.size());
  polymSites.reset(numNodes);
  numMutOnBranch.assign(static_cast<std::size_t>(numNodes), 0);
}

bool TMutationPlacer::openPolymSite(int64_t position, DataType type) {
  TNode* root = collection.tree.root;
  if (root == nullptr || curPolSitesInfo == nullptr) {
#pragma omp critical
    std::cerr << "TBatchData::openPolymSite(): no genealogy or no site list for chromosome "
              << curChrom + 1 << std::endl;
    return false;
  }
  // Flushing only when a site beyond the limit is opened keeps a chromosome with
  // exactly the limit in memory.  Flushed sites keep their entries in the site list.
  const int limit = switches.numPolSitesToKeepInMemory;
  if (limit != 0 && polymSites.numColumns() >= limit) {
    if (overflow) overflow->writePolymLociToTempFiles();
    flushPolymSites();
  }
  polymSites.openColumn();  // the root's (ancestral) state is 0
  TPolymSiteInfo site;
  site.position = position;
  site.dataType = type;
  site.nucleotideSet =
      type == DNA ? static_cast<int8_t>(randomIndex(random().NormalizedFlatDistributionValue(), 8))
                  : int8_t{0};
  // A full list grows by its step, but by no more than it holds (at least 16): a
  // chromosome with a few polymorphic sites among many sites then does not reserve
  // room for a fifth of them, and a long one still grows geometrically.
  MY_TArrayAsVector<TPolymSiteInfo>& list = *curPolSitesInfo;
  if (list.GetItemsInContainer() == list.Capacity() && list.delta > 0)
    list.delta = std::min(list.delta, std::max(list.Capacity(), 16));
  list.Add(site);
  return true;
}

bool TMutationPlacer::sprinkleEverySiteNoRec(TSiteMutator perSite, const TBlock& block,
                                             int64_t& numMuts) {
  numMuts = 0;
  for (int64_t pos = block.firstPos; pos <= block.lastPos; ++pos) {
    int64_t m = 0;
    if (!(this->*perSite)(pos, block, m)) return false;
    numMuts += m;
    numMutsInSegment += m;
  }
  return true;
}

int64_t TMutationPlacer::drawBranchMutations(const TNode* n, double mutRate) {
  const double length = (n->ancestor->time - n->time) * TDemeCollection::CTTimeUnit;
  int64_t& m = numMutOnBranch[static_cast<std::size_t>(n->nodeIndex)];
  m = static_cast<int64_t>(random().PoissonDistributionValue(length * mutRate));
  return m;
}

double TMutationPlacer::layOutGenealogy() {
  TNode* root = collection.tree.root;
  if (root == nullptr) {
    walkNodes.clear();
    walkIndex.clear();
    walkSums.clear();
    walkEnds.clear();
    return 0;
  }
  buildWalkOrder(root);
  return walkSums.back();
}
