/*
 * Builds and fills a flat multidimensional spectrum with one dimension per pool. createSFSdadiLike
 * sizes it from the collection's pool sizes and builds the per-pool multipliers that flatIndex
 * sums. It must therefore run before any entry is touched, since the increment methods, operator+=
 * and findSingletonEntries all rely on that layout. The created and creationFailed flags make a
 * repeated call return the first outcome.
 */
#include "sfs/multi_sfs.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "coalescent/deme_collection.h"
#include "sfs/sfs_pools.h"

namespace {

// Product of (n_k + 1) in 64 bits, saturating, so that no pool count can wrap it.
uint64_t numEntries(const std::vector<int>& sizes) {
  // Sizes {4, 2} give 5 x 3 = 15 entries; a negative size counts as 0 genes (factor 1). A
  // saturated product exceeds kMaxSFSEntries and is rejected by the caller.
  uint64_t product = 1;
  for (int n : sizes) {
    const uint64_t factor = static_cast<uint64_t>(n < 0 ? 0 : n) + 1;
    if (product > std::numeric_limits<uint64_t>::max() / factor)
      return std::numeric_limits<uint64_t>::max();
    product *= factor;
  }
  return product;
}

}  // namespace

multiSFS::multiSFS(const TRunSwitches& runSwitches, const TDemeCollection& c, bool minorAllele)
    : AFS(runSwitches, minorAllele) {
  createSFSdadiLike(c);
}

bool multiSFS::createSFSdadiLike(const TDemeCollection& c) {
  // Repeated calls return the first outcome without rebuilding or printing again.
  if (created) return true;
  if (creationFailed) return false;
  totSampleSize = 0;
  totTreeLength = totSingletonLength = 0;
  std::vector<int> sizes;
  if (!getSFSPoolSizes(c, sizes)) return false;
  const uint64_t entries = numEntries(sizes);
  if (entries < 1 || entries > static_cast<uint64_t>(kMaxSFSEntries)) {
    std::cerr << "multiSFS::createSFSdadiLike(): Unable to create multiJointSFS as totSFSEntries ("
              << entries << ") is out of bounds [1;1e6]\n";
    creationFailed = true;
    return false;
  }
  sampSize = sizes;
  numValidPools = 0;
  for (int n : sizes) {
    totSampleSize += n;
    if (n > 0) ++numValidPools;
  }
  // entries is at most kMaxSFSEntries here, which fits in an int.
  totSFSEntries = static_cast<int>(entries);
  sfs.assign(entries, 0.0);
  createAndComputePosMultipliers();
  multiFileTag = isMAF || switches->foldedSFS ? "_MSFS" : "_DSFS";
  hasAbsoluteValues = true;
  isConditioned = false;
  created = true;
  return true;
}

void multiSFS::createAndComputePosMultipliers() {
  const std::size_t k = sampSize.size();
  multiSFSPosMult.assign(k, {});
  int mult = 1;
  // Built from the last pool, whose multiplier is 1. For sizes {4, 2}, pool 1 gets {0, 1, 2}, then
  // mult becomes 3 and pool 0 gets {0, 3, 6, 9, 12}, so coordinate {2, 1} is 6 + 1 = 7.
  for (std::size_t i = k; i-- > 0;) {
    const int n = sampSize[i] < 0 ? 0 : sampSize[i];
    multiSFSPosMult[i].resize(static_cast<std::size_t>(n) + 1);
    for (int c = 0; c <= n; ++c) multiSFSPosMult[i][static_cast<std::size_t>(c)] = c * mult;
    mult *= n + 1;
  }
}

int multiSFS::flatIndex(const std::vector<int>& coord) const {
  int x = 0;
  // Sums over the shorter of coord and the multipliers; each count must lie within its pool's row.
  for (std::size_t k = 0; k < coord.size() && k < multiSFSPosMult.size(); ++k)
    x += multiSFSPosMult[k][static_cast<std::size_t>(coord[k])];
  return x;
}

void multiSFS::incAndReset(TSFSCoord& c, double w) {
  sfs[static_cast<std::size_t>(flatIndex(c.coord))] += w;
  // Zeroing the coordinate lets the caller reuse it for the next site.
  c.zero();
}

void multiSFS::resetSFS() {
  // Keeps the layout (sampSize, multipliers, size) and clears only the values and totals.
  sfs.assign(sfs.size(), 0.0);
  totSampleSize = 0;
  for (int n : sampSize) totSampleSize += n;
  totTreeLength = totSingletonLength = 0;
  pooledInvalidMass = 0;
  hasAbsoluteValues = true;
  isConditioned = false;
}

multiSFS& multiSFS::operator+=(const multiSFS& other) {
  // An empty spectrum takes the other's layout and values; otherwise the values are added entry by
  // entry over the shorter length. Tree lengths are added in both cases.
  if (sfs.empty()) {
    isMAF = other.isMAF;
    sampSize = other.sampSize;
    multiSFSPosMult = other.multiSFSPosMult;
    totSFSEntries = other.totSFSEntries;
    sfs = other.sfs;
    created = other.created;
  } else {
    for (std::size_t x = 0; x < sfs.size() && x < other.sfs.size(); ++x) sfs[x] += other.sfs[x];
  }
  totTreeLength += other.totTreeLength;
  totSingletonLength += other.totSingletonLength;
  return *this;
}

std::vector<int> multiSFS::findSingletonEntries() const {
  std::vector<int> list;
  // row[1] is the entry with one copy in that pool and none elsewhere. With MAF, the mirror entry
  // has all genes but one. For sizes {4, 2}, with 15 entries, this gives 1 and 13, then 3 and 11,
  // sorted as {1, 3, 11, 13}.
  for (const std::vector<int>& row : multiSFSPosMult) {
    if (row.size() < 2) continue;  // a pool without genes has no singleton
    list.push_back(row[1]);
    // All genes but one carry the minor allele: a singleton of the other allele.
    if (isMAF) list.push_back(totSFSEntries - 1 - row[1]);
  }
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

double multiSFS::invalidObsSites() const {
  double total = 0;
  // Entry 0 is left out; rare entries add their counts, and zero entries add nothing.
  for (std::size_t x = 1; x < sfs.size(); ++x)
    if (!isValidObsEntry(sfs[x])) total += sfs[x];
  return total;
}
