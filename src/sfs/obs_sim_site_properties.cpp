// How the alleles of each polymorphic site are spread over the whole sample: minor
// allele, number of alleles, ancestral and derived states, and the counts per pool.
#include <iostream>

#include "genetics/batch_data.h"
#include "sfs/obs_sim_sfs.h"

namespace {

// State of gene g of deme d at a site, or -1 when the locus matrices do not hold it.
int siteState(const TBatchData& data, const TDeme& d, const TSimSitePos& p, int g) {
  // Returns -1 when the deme id, chromosome, gene or column falls outside the stored matrices, and
  // the caller then treats that state as non-SNP.
  if (d.demeId < 0 || d.demeId >= static_cast<int>(data.locusStore.loci.size())) return -1;
  const TLocusList& loci = data.locusStore.loci[static_cast<std::size_t>(d.demeId)];
  if (p.chrom >= loci.GetItemsInContainer()) return -1;
  const TLocusAsShortIntArray* m = loci[p.chrom];
  if (g < 0 || g >= m->numGenes || p.column < 0 || p.column >= m->numLociInRow) return -1;
  return m->state(g, p.column);
}

// States 0 to 3 are the four alleles, and state 0 is the ancestral one, since derived counts n[1]
// + n[2] + n[3].
bool isSNPState(int s) {
  return s >= 0 && s <= 3;
}

}  // namespace

bool TObsSimSFS::determineAllelicSiteProperties(const TBatchData& data) {
  const TDemeCollection& c = data.collection;
  const std::size_t n = static_cast<std::size_t>(numSitePositions);
  // Every per-site vector is reset first, so sites after a failure keep their default values.
  minorAllele.assign(n, 0);
  minorNotAncestral.assign(n, false);
  equalFreqSite.assign(n, false);
  multiAllelic.assign(n, false);
  monomorphicSite.assign(n, false);
  allAncestral.assign(n, false);
  allDerived.assign(n, false);
  alleleCounts.assign(n, {0, 0, 0, 0});
  numClassifiedSites = 0;
  numMultiAllelicSites = numAllAncestralSites = numAllDerivedSites = 0;
  for (int i = 0; i < numSitePositions; ++i) {
    const TSimSitePos& p = sitePositions[static_cast<std::size_t>(i)];
    std::array<int, 4> counts{0, 0, 0, 0};
    int numGenes = 0;
    for (const TDeme& d : c.demes) {
      for (int g = 0; g < d.sampleSize; ++g) {
        const int s = siteState(data, d, p, g);
        // The first non-SNP state stops the walk. numClassifiedSites then counts only the sites
        // before it, and takenSites ends its walk there.
        if (!isSNPState(s)) {
          std::cerr << "non-SNP data in individual no. " << g + 1 << " in population " << d.demeId
                    << ", locus no. " << p.column + 1 << " (data = <" << s << ">)" << std::endl;
          return false;
        }
        ++counts[static_cast<std::size_t>(s)];
        ++numGenes;
      }
    }
    classifySite(i, counts, numGenes);
    numClassifiedSites = i + 1;
  }
  return true;
}

void TObsSimSFS::classifySite(int i, const std::array<int, 4>& n, int numGenes) {
  const std::size_t k = static_cast<std::size_t>(i);
  int minor = -1, numAlleles = 0;
  // The minor allele has the smallest non-zero count, and the strict < keeps the lower allele on a
  // tie. For counts {5,3,3,0} the minor allele is 1, and there are 3 alleles, so the site is
  // multiallelic.
  for (int a = 0; a < 4; ++a) {
    if (n[static_cast<std::size_t>(a)] == 0) continue;
    ++numAlleles;
    // Ties go to the lower allele number.
    if (minor < 0 || n[static_cast<std::size_t>(a)] < n[static_cast<std::size_t>(minor)]) minor = a;
  }
  // A site with no genes has no allele and takes allele 0.
  if (minor < 0) minor = 0;
  const int derived = n[1] + n[2] + n[3];
  alleleCounts[k] = n;
  minorAllele[k] = minor;
  minorNotAncestral[k] = minor != 0;
  multiAllelic[k] = numAlleles > 2;
  monomorphicSite[k] = numAlleles == 1;
  allAncestral[k] = derived == 0;
  allDerived[k] = derived == numGenes;
  // For counts {4,4,0,0} over 8 genes, 8 == 2 * 4, so the site is an equal-frequency site.
  equalFreqSite[k] = numAlleles <= 2 && numGenes == 2 * n[static_cast<std::size_t>(minor)];
  if (multiAllelic[k]) ++numMultiAllelicSites;
  if (allAncestral[k]) ++numAllAncestralSites;
  if (allDerived[k]) ++numAllDerivedSites;
}

void TObsSimSFS::countAllelesPerPool(const TBatchData& data, const TSimSitePos& p, int numPools,
                                     TPoolCounts& counts) const {
  const TDemeCollection& c = data.collection;
  // A numPools of 0 or below leaves counts empty.
  counts.assign(static_cast<std::size_t>(numPools > 0 ? numPools : 0), {0, 0, 0, 0});
  for (const TDeme& d : c.demes) {
    if (d.sfsPool < 0 || d.sfsPool >= numPools) continue;
    std::array<int, 4>& pool = counts[static_cast<std::size_t>(d.sfsPool)];
    for (int g = 0; g < d.sampleSize; ++g) {
      const int s = siteState(data, d, p, g);
      // A state that is not a SNP state is skipped here rather than reported.
      if (isSNPState(s)) ++pool[static_cast<std::size_t>(s)];
    }
  }
}
