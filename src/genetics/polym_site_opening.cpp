// Recording a new polymorphic site: its entry in the chromosome's site list and the
// ancestral state at the root, after moving the states held in memory to the
// temporary files when the nodes hold as many as may be kept.
#include <algorithm>
#include <iostream>

#include "genetics/batch_data.h"
#include "genetics/mutation_draws.h"
#include "model/sim_settings.h"

bool TBatchData::openPolymSite(int64_t position, DataType type) {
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
    writePolymLociToTempFiles();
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
