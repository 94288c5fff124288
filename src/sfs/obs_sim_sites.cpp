// The polymorphic sites a simulated spectrum is computed from: all DNA sites of the
// simulation, the ascertained ones, or a bootstrap resample, and the walk that takes them.
#include <algorithm>
#include <iostream>

#include "foundation/global_random.h"
#include "genetics/batch_data.h"
#include "model/sim_settings.h"
#include "sfs/obs_sim_sfs.h"

namespace {

// Sites of both the DNA and the SNP data type are taken.
bool isDNASite(const TPolymSiteInfo& site) {
  return site.dataType == DNA || site.dataType == SNP;
}

// The sites of `sites` (ascending global indices) listed in `ascertained` (ascending).
std::vector<TSimSitePos> ascertainedOnly(const std::vector<TSimSitePos>& sites,
                                         const MY_TArrayAsVector<int>& ascertained) {
  std::vector<TSimSitePos> kept;
  int a = 0;
  const int n = ascertained.GetItemsInContainer();
  for (const TSimSitePos& p : sites) {
    while (a < n && ascertained[a] < p.globalIndex) ++a;
    if (a < n && ascertained[a] == p.globalIndex) kept.push_back(p);
  }
  return kept;
}

}  // namespace

void TObsSimSFS::createPolymPosVector(const TBatchData& data) {
  origSitePositions.clear();
  const TSiteLists& lists = data.locusStore.siteLists();
  // A global index adds the full list sizes of the earlier chromosomes, counting their non-DNA and
  // capped entries too. A chromosome 0 list of 10 puts chromosome 1, column 3, at 13.
  int64_t offset = 0;
  for (std::size_t chrom = 0; chrom < lists.size(); ++chrom) {
    const int listSize = lists[chrom].GetItemsInContainer();
    int64_t columns = listSize;
    // When chromNumPolymSites has an entry for a chromosome, it caps the columns walked on it.
    if (chrom < data.chromNumPolymSites.size())
      columns = std::min<int64_t>(columns, data.chromNumPolymSites[chrom]);
    for (int k = 0; k < columns; ++k)
      if (isDNASite(lists[chrom][k]))
        origSitePositions.push_back({static_cast<int>(chrom), k, static_cast<int>(offset + k)});
    offset += listSize;
  }
  // sitePositions is reset to every site, and the resample flag is cleared.
  sitePositions = origSitePositions;
  numSitePositions = static_cast<int>(sitePositions.size());
  isAscertainedResample = false;
}

bool TObsSimSFS::updateBootPolymPosVector(const TBatchData& data) {
  const TDemeCollection& c = data.collection;
  if (!c.random) {
    std::cerr << "TObsSimSFS::updateBootPolymPosVector: no random generator to resample sites"
              << std::endl;
    return false;
  }
  // Under ascertainment only the ascertained sites are data: they are what is resampled.
  isAscertainedResample = switches.SNPascertainment;
  const std::vector<TSimSitePos> source =
      isAscertainedResample
          ? ascertainedOnly(origSitePositions, data.ascertainment.ascertainedSites)
          : origSitePositions;
  const int total = static_cast<int>(source.size());
  sitePositions.resize(source.size());
  // Each position is an independent draw with replacement, so a site can appear several times. An
  // empty source draws nothing.
  for (int i = 0; i < total; ++i)
    sitePositions[static_cast<std::size_t>(i)] = source[static_cast<std::size_t>(
        randomIndex(c.random->NormalizedFlatDistributionValue(), total))];
  numSitePositions = total;
  return true;
}

int TObsSimSFS::numUsableSNPs(const TBatchData& data) const {
  // With ascertainment, the count is that of the ascertained sites, whatever sitePositions holds.
  int S = switches.SNPascertainment ? data.ascertainment.ascertainedSites.GetItemsInContainer()
                                    : numSitePositions;
  if (switches.maxNumSNPs != 0) S = std::min(S, switches.maxNumSNPs);
  return S;
}

std::vector<int> TObsSimSFS::takenSites(const TBatchData& data) const {
  const int limit = switches.maxNumSNPs > 0 ? switches.maxNumSNPs : numSitePositions;
  // A resample was already drawn among the ascertained sites, so the walk takes it without
  // filtering it again, duplicates included.
  const bool walkAscertained = switches.SNPascertainment && !isAscertainedResample;
  const MY_TArrayAsVector<int>& asc = data.ascertainment.ascertainedSites;
  const int numAsc = asc.GetItemsInContainer();
  std::vector<int> taken;
  int a = 0;
  for (int i = 0; i < numSitePositions && static_cast<int>(taken.size()) < limit; ++i) {
    // Sites past the last classified one end the walk.
    if (i >= numClassifiedSites) break;
    if (walkAscertained) {
      const int g = sitePositions[static_cast<std::size_t>(i)].globalIndex;
      while (a < numAsc && asc[a] < g) ++a;
      if (a >= numAsc || asc[a] != g) continue;
      ++a;
    }
    taken.push_back(i);
  }
  return taken;
}

int64_t TObsSimSFS::simulatedSites(const TBatchData& data) const {
  // A negative totNumSites falls back to the collection data's total.
  return totNumSites >= 0 ? totNumSites : data.totNumSites;
}
