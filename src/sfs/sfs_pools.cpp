/*
 * Derives the spectrum pools from the demes of a collection. It gives each pool's sample size,
 * summed over the demes assigned to it, and the number each pool carries in file names. Demes
 * without a positive sample size are ignored.
 */
#include "sfs/sfs_pools.h"

#include <algorithm>
#include <iostream>

#include "coalescent/deme_collection.h"
#include "model/sim_settings.h"

bool getSFSPoolSizes(const TDemeCollection& c, std::vector<int>& sizes) {
  std::vector<bool> used;
  int maxPool = 0;
  for (const TDeme& d : c.demes) {
    if (d.sampleSize <= 0 || d.sfsPool < 0) continue;
    if (static_cast<std::size_t>(d.sfsPool) >= used.size())
      used.resize(static_cast<std::size_t>(d.sfsPool) + 1, false);
    used[static_cast<std::size_t>(d.sfsPool)] = true;
    maxPool = std::max(maxPool, d.sfsPool);
  }
  const int numPools = static_cast<int>(std::count(used.begin(), used.end(), true));
  // Pools must run from 0 to the highest number without gaps: pools 0 and 2 give 2 used against 3
  // expected, an error.
  if (numPools != maxPool + 1) {
    std::cerr << "Error! in getSFSPoolSizes(): Missing sfs pools. Check input files\n";
    return false;
  }
  sizes.assign(static_cast<std::size_t>(numPools), 0);
  for (const TDeme& d : c.demes)
    if (d.sampleSize > 0 && d.sfsPool >= 0)
      sizes[static_cast<std::size_t>(d.sfsPool)] += d.sampleSize;
  return true;
}

std::vector<int> sfsFileIndices(const TDemeCollection& c) {
  int numPools = 0;
  for (const TDeme& d : c.demes)
    if (d.sampleSize > 0) numPools = std::max(numPools, d.sfsPool + 1);
  std::vector<int> index(static_cast<std::size_t>(numPools), 0);
  for (std::size_t p = 0; p < index.size(); ++p) index[p] = static_cast<int>(p);
  if (c.explicitSFSPools) return index;
  // Without sfspool each pool is one sampled deme and carries that deme's index.
  std::vector<bool> seen(index.size(), false);
  for (const TDeme& d : c.demes) {
    if (d.sampleSize <= 0 || d.sfsPool < 0 || d.sfsPool >= static_cast<int>(index.size())) continue;
    // The first deme met for a pool supplies its index; later demes of the same pool are skipped.
    if (seen[static_cast<std::size_t>(d.sfsPool)]) continue;
    seen[static_cast<std::size_t>(d.sfsPool)] = true;
    index[static_cast<std::size_t>(d.sfsPool)] = d.demeId;
  }
  return index;
}
