// Recording a new polymorphic site: its entry in the chromosome's site list and the
// ancestral state at the root, within the number of states kept in memory.
#include <iostream>

#include "coalescent/deme_collection.h"
#include "genetics/mutation_draws.h"
#include "model/sim_settings.h"

namespace {

// The temporary-file store that would take the states beyond the in-memory limit is
// not part of this build: stop rather than drop or overwrite sites.
void reportMemoryLimit(int chrom, int limit) {
#pragma omp critical
  std::cerr << "TDemeCollection::openPolymSite(): the number of polymorphic sites of chromosome "
            << chrom + 1 << " exceeds the number of polymorphic sites kept in memory (-k " << limit
            << "): very large data sets are not supported in this build; "
            << "raise -k or set it to 0 (no limit)" << std::endl;
}

}  // namespace

bool TDemeCollection::openPolymSite(int64_t position, DataType type) {
  TNode* root = tree.root;
  if (root == nullptr || curPolSitesInfo == nullptr) {
#pragma omp critical
    std::cerr << "TDemeCollection::openPolymSite(): no genealogy or no site list for chromosome "
              << curChrom + 1 << std::endl;
    return false;
  }
  const int limit = TSimSettings::numPolSitesToKeepInMemory;
  if (limit != 0 && root->polymSites.size() >= limit) {
    reportMemoryLimit(curChrom, limit);
    return false;
  }
  root->polymSites.append(0);
  TPolymSiteInfo site;
  site.position = position;
  site.dataType = type;
  site.nucleotideSet =
      type == DNA ? static_cast<int8_t>(randomIndex(random->NormalizedFlatDistributionValue(), 8))
                  : int8_t{0};
  curPolSitesInfo->Add(site);
  return true;
}
