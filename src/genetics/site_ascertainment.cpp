// Site ascertainment: the DNA sites polymorphic among the first genes of the
// ascertainment deme, numbered across the chromosomes of the simulation.
#include <algorithm>
#include <iostream>
#include <limits>

#include "genetics/batch_data.h"
#include "model/sim_settings.h"

namespace {

// True as soon as any of genes 1 .. panel - 1 holds a state at this column other than gene 0's, so
// a panel of one gene never differs.
bool differsInPanel(const TLocusAsShortIntArray& m, int panel, int column) {
  const int16_t first = m.state(0, column);
  for (int g = 1; g < panel; ++g)
    if (m.state(g, column) != first) return true;
  return false;
}

}  // namespace

bool TBatchData::flagSitesMeetingAscertainmentCondition(int d) {
  // A negative site count is taken as none, and the list's size is capped at the largest int.
  const int64_t total = std::max<int64_t>(totNumPolymSites, 0);
  ascertainedSites.Reallocate(
      static_cast<int>(std::min<int64_t>(total, std::numeric_limits<int>::max())));
  // Without ascertainment the list is left empty but sized, and the call still succeeds.
  if (!switches.SNPascertainment) return true;
  const TLocusList& loci = this->loci[static_cast<std::size_t>(d)];
  // Only chromosomes that have both a locus matrix and a site list are scanned.
  const int numChroms = std::min(loci.GetItemsInContainer(), numSiteLists());
  int64_t offset = 0;
  for (int chrom = 0; chrom < numChroms; ++chrom) {
    const MY_TArrayAsVector<TPolymSiteInfo>& sites = this->sites(chrom);
    const TLocusAsShortIntArray& m = *loci[chrom];
    const int panel = std::min(switches.ascertainedSize, m.numGenes);
    const int columns = std::min(sites.GetItemsInContainer(), m.numLociInRow);
    // A panel of fewer than two genes cannot show a polymorphism, so its chromosome adds no sites
    // but still advances the offset.
    for (int k = 0; panel >= 2 && k < columns; ++k) {
      if (sites[k].dataType != DNA || !differsInPanel(m, panel, k)) continue;
      // Sites are numbered across chromosomes: with 30 sites on chromosome 0, column 4 of
      // chromosome 1 becomes site 34.
      const int64_t index = offset + k;
      if (index > std::numeric_limits<int>::max()) {
        std::cerr << "TBatchData::flagSitesMeetingAscertainmentCondition(): too many polymorphic "
                     "sites to number ("
                  << index + 1 << ")" << std::endl;
        return false;
      }
      ascertainedSites.Add(static_cast<int>(index));
    }
    // The offset grows by the whole site list, not by the columns scanned, so numbering stays in
    // step with the site lists.
    offset += sites.GetItemsInContainer();
  }
  return true;
}
