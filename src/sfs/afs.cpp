/*
 * Creates, resets, sums and folds the spectrum tables of AFS. allocateTables builds a lower
 * triangle: jointSFS[i][j], j < i, is a (size_i+1) by (size_j+1) pair table, and jointSFS[i][i] is
 * a (size_i+1) by 1 column for pool i. Matching triangles hold the minimum entries and the
 * singleton lengths. createArrays takes pool sizes from the deme collection, while
 * createPooledArray makes one pool of all sampled genes. Both do nothing once arraysCreated is
 * set, so deleteJointAFS must run before tables of other sizes can be made.
 */
#include "sfs/afs.h"

#include "coalescent/deme_collection.h"
#include "model/sim_settings.h"
#include "sfs/sfs_pools.h"

void AFS::createTotObsNumPolymSitesArray() {
  // Existing totals are kept; only an empty container is built, with i+1 entries in row i.
  if (!totObsNumPolymSites.empty()) return;
  totObsNumPolymSites.resize(sampSize.size());
  for (std::size_t i = 0; i < totObsNumPolymSites.size(); ++i)
    totObsNumPolymSites[i].assign(i + 1, 0.0);
}

void AFS::freeTotObsNumPolymSitesArray() {
  totObsNumPolymSites.clear();
}

AFS::AFS(const TRunSwitches& runSwitches, bool minorAllele)
    : switches(&runSwitches), isMAF(minorAllele) {
  setTags();
}

void AFS::setTags() {
  popFileTag = isMAF ? "_MAFpop" : "_DAFpop";
  jointFileTag = isMAF ? "_jointMAFpop" : "_jointDAFpop";
  multiFileTag = isMAF ? "_MSFS" : "_DSFS";
}

void AFS::allocateTables(const std::vector<int>& sizes) {
  const std::size_t k = sizes.size();
  sampSize = sizes;
  // Assigning empty rows discards old tables, so a second allocation does not append to them.
  jointSFS.assign(k, {});
  minEntry.assign(k, {});
  singletonLength.assign(k, {});
  numValidPools = 0;
  totSampleSize = 0;
  for (std::size_t i = 0; i < k; ++i) {
    // For sizes {4, 2}, row 0 gets a 5 by 1 column, and row 1 gets a 3 by 5 pair table followed by
    // a 3 by 1 column.
    for (std::size_t j = 0; j < i; ++j) jointSFS[i].emplace_back(sizes[i] + 1, sizes[j] + 1);
    jointSFS[i].emplace_back(sizes[i] + 1, 1);
    minEntry[i].assign(i + 1, kNoEntry);
    singletonLength[i].assign(i + 1, 0.0);
    if (sizes[i] > 0) ++numValidPools;
    totSampleSize += sizes[i];
  }
  totTreeLength = totSingletonLength = 0;
  totObsNumSites = 0;
  // The clear forces the call below to rebuild the totals for the new pool count instead of
  // keeping the old rows.
  totObsNumPolymSites.clear();
  createTotObsNumPolymSitesArray();
  hasAbsoluteValues = true;
  isConditioned = false;
  arraysCreated = true;
}

bool AFS::createArrays(const TDemeCollection& c) {
  if (arraysCreated) return true;
  std::vector<int> sizes;
  if (!getSFSPoolSizes(c, sizes)) return false;
  isPooled = false;
  allocateTables(sizes);
  return true;
}

bool AFS::createPooledArray(const TDemeCollection& c) {
  if (arraysCreated) return true;
  int total = 0;
  // Demes with a zero or negative sample size add nothing to the pooled total.
  for (const TDeme& d : c.demes) total += d.sampleSize > 0 ? d.sampleSize : 0;
  isPooled = true;
  allocateTables({total});
  return true;
}

void AFS::resetArrays() {
  for (auto& row : jointSFS)
    for (TSFSTable& t : row) t.zero();
  // kNoEntry marks every cell as having no minimum yet.
  for (auto& row : minEntry) row.assign(row.size(), kNoEntry);
  for (auto& row : singletonLength) row.assign(row.size(), 0.0);
  totTreeLength = totSingletonLength = 0;
  pooledInvalidMass = 0;
  totObsNumSites = 0;
  for (auto& row : totObsNumPolymSites) row.assign(row.size(), 0.0);
  hasAbsoluteValues = true;
  isConditioned = false;
}

void AFS::deleteJointAFS() {
  jointSFS.clear();
  minEntry.clear();
  singletonLength.clear();
  freeTotObsNumPolymSitesArray();
  arraysCreated = false;
}

AFS& AFS::operator+=(const AFS& other) {
  if (jointSFS.empty()) {
    *this = other;
    return *this;
  }
  // When the pool counts differ, no entries are added, but the totals below still are.
  if (other.jointSFS.size() == jointSFS.size()) {
    for (std::size_t i = 0; i < jointSFS.size(); ++i)
      for (std::size_t j = 0; j <= i; ++j) {
        std::vector<double>& to = jointSFS[i][j].v;
        const std::vector<double>& from = other.jointSFS[i][j].v;
        // Entries are added only over the shorter of the two tables.
        for (std::size_t k = 0; k < to.size() && k < from.size(); ++k) to[k] += from[k];
        // Singleton lengths are summed only under noSingleton.
        if (switches->noSingleton) singletonLength[i][j] += other.singletonLength[i][j];
      }
  }
  totTreeLength += other.totTreeLength;
  totSingletonLength += other.totSingletonLength;
  return *this;
}

void AFS::fold1POPAFS() {
  for (int i = 0; i < numPools(); ++i) foldSpectrum(pop(i), poolSize(i));
}

void AFS::fold2POPAFS() {
  // Only pairs with j < i are folded here; the pool columns are left to fold1POPAFS.
  for (int i = 1; i < numPools(); ++i)
    for (int j = 0; j < i; ++j) foldJointSpectrum((*this)(i, j), poolSize(i), poolSize(j));
}
