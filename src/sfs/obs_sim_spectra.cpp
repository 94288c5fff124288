// Derived- and minor-allele spectra of a simulated data set: per pool and pair, pooled
// over every gene, and multidimensional, from the sites the walk takes.
#include <algorithm>

#include "coalescent/deme_collection.h"
#include "genetics/batch_data.h"
#include "model/sim_settings.h"
#include "sfs/obs_sim_sfs.h"

namespace {

// Creates the accumulator of one kind on first use, resets it afterwards.
bool readyAFS(std::unique_ptr<AFS>& acc, const TRunSwitches& switches, bool isMAF, bool pooled,
              const TDemeCollection& c) {
  // On first use, the accumulator is built along with either its single pooled array or its
  // per-pool and pair arrays, and the result of that build is returned.
  if (!acc) {
    acc = std::make_unique<AFS>(switches, isMAF);
    return pooled ? acc->createPooledArray(c) : acc->createArrays(c);
  }
  // An accumulator whose arrays were never built gets them built now, because resetting would
  // leave it with no arrays.
  if (!acc->arraysCreated) return pooled ? acc->createPooledArray(c) : acc->createArrays(c);
  // Later data sets reuse the arrays, and counts are zeroed so nothing carries over from the
  // previous set.
  acc->resetArrays();
  return true;
}

bool readyMulti(std::unique_ptr<multiSFS>& acc, const TRunSwitches& switches, bool isMAF,
                const TDemeCollection& c) {
  if (!acc) {
    acc = std::make_unique<multiSFS>(switches, isMAF);
    return acc->createSFSdadiLike(c);
  }
  if (!acc->created) return acc->createSFSdadiLike(c);
  acc->resetSFS();
  return true;
}

// Gives the accumulator only when its kind is switched on, so an accumulator kept while its switch
// is off receives no counts.
AFS* requested(const std::unique_ptr<AFS>& acc, bool wanted) {
  return wanted ? acc.get() : nullptr;
}

}  // namespace

bool TObsSimSFS::prepareAccumulators(const TDemeCollection& c) {
  const bool maf = switches.compMAF, daf = switches.compDAF;
  if (switches.isMultiSFS) {
    // An accumulator that exists is readied even with its switch off, so its counts are reset
    // rather than kept from an earlier data set.
    if ((maf || obsSimMultiMAF) && !readyMulti(obsSimMultiMAF, switches, true, c)) return false;
    if ((daf || obsSimMultiDAF) && !readyMulti(obsSimMultiDAF, switches, false, c)) return false;
    // The coordinate takes its dimensions from the DAF spectrum's sample sizes, or from the MAF
    // one's when only that exists; with neither, it is left as it was.
    if (const multiSFS* m = obsSimMultiDAF ? obsSimMultiDAF.get() : obsSimMultiMAF.get())
      multiCoord.initDadiLikePooledSFS(m->sampSize);
    return true;
  }
  const bool pooled = switches.computePooledSFS;
  // These references name the members themselves, so an accumulator created by readyAFS is stored
  // in the pooled or per-pool slot chosen here.
  std::unique_ptr<AFS>& minor = pooled ? obsSimPooledMAF : obsSimMAF;
  std::unique_ptr<AFS>& derived = pooled ? obsSimPooledDAF : obsSimDAF;
  if ((maf || minor) && !readyAFS(minor, switches, true, pooled, c)) return false;
  if ((daf || derived) && !readyAFS(derived, switches, false, pooled, c)) return false;
  return true;
}

// Adds the monomorphic sites to class 0 of every existing spectrum, whether or not its switch is
// on. For per-pool and pair tables, class 0 is the (0, 0) cell, and empty tables are skipped.
void TObsSimSFS::addMonomorphicSites(double mono) {
  for (const auto* acc : {&obsSimMultiMAF, &obsSimMultiDAF})
    if (*acc && !(*acc)->sfs.empty()) (*acc)->sfs[0] += mono;
  for (const auto* acc : {&obsSimMAF, &obsSimDAF, &obsSimPooledMAF, &obsSimPooledDAF}) {
    if (!*acc) continue;
    for (auto& row : (*acc)->jointSFS)
      for (TSFSTable& t : row)
        if (t.size() > 0) t[0] += mono;
  }
}

bool TObsSimSFS::computeObsMAFSandDAFS(const TBatchData& data, int /*index*/) {
  determineAllelicSiteProperties(data);  // a non-SNP site ends the spectra there
  if (!prepareAccumulators(data.collection)) return false;
  const std::vector<int> taken = takenSites(data);
  // Sites simulated but not usable as SNPs count as monomorphic, clamped at 0. For example, 1000
  // simulated sites and 40 usable SNPs add 960 to class 0.
  addMonomorphicSites(
      static_cast<double>(std::max<int64_t>(0, simulatedSites(data) - numUsableSNPs(data))));
  const bool multi = switches.isMultiSFS;
  const bool pooled = !multi && switches.computePooledSFS;
  // The pooled path never uses numPools. With neither per-pool accumulator present it is 0, and
  // the per-pool loop does nothing.
  const int numPools = multi ? multiCoord.numDims
                             : (obsSimDAF   ? obsSimDAF->numPools()
                                : obsSimMAF ? obsSimMAF->numPools()
                                            : 0);
  for (int i : taken) {
    if (multiAllelic[static_cast<std::size_t>(i)]) continue;  // counted, but in no spectrum
    if (pooled) {
      computePooledSFS(i, alleleCounts[static_cast<std::size_t>(i)]);
      continue;
    }
    // poolCounts is a buffer reused from site to site, refilled with the allele counts of each
    // pool at this site.
    countAllelesPerPool(data, sitePositions[static_cast<std::size_t>(i)], numPools, poolCounts);
    if (multi) {
      computeObsMultiSFS(i, poolCounts);
      continue;
    }
    for (int p = 0; p < numPools; ++p) computeObsMAFandDAFsfsPool(p, i, poolCounts);
    computeObsJointSFS(i, poolCounts);
  }
  // The pair margins come from totals over all sites, so they can only be settled after the last
  // site.
  settlePairMargins();
  return true;
}

void TObsSimSFS::computeObsMAFandDAFsfsPool(int pool, int site, const TPoolCounts& counts) {
  const std::size_t i = static_cast<std::size_t>(site);
  const std::array<int, 4>& n = counts[static_cast<std::size_t>(pool)];
  if (AFS* daf = requested(obsSimDAF, switches.compDAF)) {
    // n[0] counts allele 0, so the class is the number of other copies in the pool. For example, 7
    // copies of allele 0 in a pool of 10 give class 3.
    if (!allAncestral[i] && !allDerived[i]) daf->pop(pool)[daf->poolSize(pool) - n[0]] += 1;
  }
  if (AFS* maf = requested(obsSimMAF, switches.compMAF)) {
    TSFSTable& t = maf->pop(pool);
    const int m = n[static_cast<std::size_t>(minorAllele[i])];
    // When both alleles are equally frequent, half a site goes to each allele's count. For
    // example, m = 3 in a pool of 10 adds 0.5 to classes 3 and 7.
    if (equalFreqSite[i]) {
      t[m] += 0.5;
      t[maf->poolSize(pool) - m] += 0.5;
    } else if (monomorphicSite[i]) {
      t[0] += 1;
    } else {
      t[m] += 1;
    }
  }
}

// Lists the pools with a nonzero count in increasing order, so an earlier carrier always has a
// lower pool number than a later one.
void TObsSimSFS::findCarriers() {
  carriers.clear();
  for (std::size_t p = 0; p < counted.size(); ++p)
    if (counted[p] != 0) carriers.push_back(static_cast<int>(p));
}

// Only pairs in which both pools carry the allele are added to the joint tables directly. Per-pool
// counts in carried, plus the site total, let settle fill row 0 and column 0 afterwards.
void TObsSimSFS::addToCarrierPairs(AFS& a, TPoolTallies& z, double w) {
  const int numPools = a.numPools();
  // carried holds one block of poolSize + 1 slots per pool, starting at offset[p]. Sizes 4 and 6
  // give offsets 0, 5 and 12. The layout is rebuilt when the number of pools differs from the one
  // held.
  if (z.offset.size() != static_cast<std::size_t>(numPools) + 1) {
    z.offset.assign(1, 0);
    for (int p = 0; p < numPools; ++p)
      z.offset.push_back(z.offset.back() + static_cast<std::size_t>(a.poolSize(p)) + 1);
    z.carried.assign(z.offset.back(), 0.0);
  }
  z.sites += w;
  for (std::size_t i = 0; i < carriers.size(); ++i) {
    const int p = carriers[i];
    const int xp = counted[static_cast<std::size_t>(p)];
    // Only carriers reach this point, so slot 0 of each block stays empty.
    z.carried[z.offset[static_cast<std::size_t>(p)] + static_cast<std::size_t>(xp)] += w;
    for (std::size_t j = 0; j < i; ++j) {
      const int q = carriers[j];  // q < p
      // The table of a pair is indexed with the higher pool first, so its row is the higher pool's
      // count.
      a(p, q)(xp, counted[static_cast<std::size_t>(q)]) += w;
    }
  }
}

void TObsSimSFS::computeObsJointSFS(int site, const TPoolCounts& counts) {
  const std::size_t i = static_cast<std::size_t>(site);
  const std::size_t numPools = counts.size();
  counted.resize(numPools);
  if (AFS* daf = requested(obsSimDAF, switches.compDAF)) {
    if (!allAncestral[i] && !allDerived[i]) {
      for (std::size_t p = 0; p < numPools; ++p)
        counted[p] = daf->poolSize(static_cast<int>(p)) - counts[p][0];
      findCarriers();
      addToCarrierPairs(*daf, dafTallies, 1.0);
    }
  }
  if (AFS* maf = requested(obsSimMAF, switches.compMAF)) {
    // A site left with one allele is at (0, 0); when both alleles are as frequent, half
    // a site goes to each allele's configuration.
    const std::size_t minor = static_cast<std::size_t>(minorAllele[i]);
    const bool mono = monomorphicSite[i];
    // A monomorphic site leaves every count at 0, so there are no carriers and only the site total
    // grows; settle then places the site at (0, 0).
    for (std::size_t p = 0; p < numPools; ++p) counted[p] = mono ? 0 : counts[p][minor];
    findCarriers();
    const double w = equalFreqSite[i] ? 0.5 : 1.0;
    addToCarrierPairs(*maf, mafTallies, w);
    // The second half-site uses the complement counts. For example, counts 1 and 4 in pools of 4
    // and 6 give 3 and 2. Both passes add 0.5 to the site total, so the site counts once.
    if (equalFreqSite[i]) {
      for (std::size_t p = 0; p < numPools; ++p)
        counted[p] = maf->poolSize(static_cast<int>(p)) - counted[p];
      findCarriers();
      addToCarrierPairs(*maf, mafTallies, w);
    }
  }
}

// A pair's entry (r, 0), r > 0: the sites at which the higher pool carried the allele r
// times, less those at which the lower pool carried it too (the rest of row r, added
// site by site); (0, c) likewise; (0, 0) the sites at which neither carried it.  The
// entries are multiples of a half, so the sums are exact in any order.
void TObsSimSFS::settle(AFS& a, TPoolTallies& z) {
  if (z.sites != 0) {
    const int numPools = a.numPools();
    // Slot 0 is left out of each sum, so carriedSum[p] is the number of sites at which pool p
    // carried the allele at least once.
    std::vector<double> carriedSum(static_cast<std::size_t>(numPools), 0.0);
    for (int p = 0; p < numPools; ++p)
      for (std::size_t k = z.offset[std::size_t(p)] + 1; k < z.offset[std::size_t(p) + 1]; ++k)
        carriedSum[std::size_t(p)] += z.carried[k];
    for (int hi = 1; hi < numPools; ++hi) {
      const double* nHi = z.carried.data() + z.offset[static_cast<std::size_t>(hi)];
      for (int lo = 0; lo < hi; ++lo) {
        const double* nLo = z.carried.data() + z.offset[static_cast<std::size_t>(lo)];
        TSFSTable& t = a(hi, lo);
        double both = 0;
        for (int r = 1; r < t.rows; ++r) {
          double row = 0;
          for (int c = 1; c < t.cols; ++c) row += t(r, c);
          // For example, if the higher pool carried 2 copies at 5 sites and the lower pool also
          // carried at 3 of them, 2 is added to (2, 0).
          t(r, 0) += nHi[r] - row;
          both += row;
        }
        for (int c = 1; c < t.cols; ++c) {
          double column = 0;
          for (int r = 1; r < t.rows; ++r) column += t(r, c);
          t(0, c) += nLo[c] - column;
        }
        // By inclusion and exclusion, 10 sites, with 6 carried by the higher pool, 5 by the lower
        // and 3 by both, give 2 sites at (0, 0).
        t(0, 0) += z.sites - carriedSum[std::size_t(hi)] - carriedSum[std::size_t(lo)] + both;
      }
    }
  }
  // The tallies are cleared even when no site was counted, so the next data set starts from zero.
  z.sites = 0;
  std::fill(z.carried.begin(), z.carried.end(), 0.0);
}

void TObsSimSFS::settlePairMargins() {
  // An accumulator whose switch is off got no sites, so settle only clears its tallies.
  if (obsSimDAF) settle(*obsSimDAF, dafTallies);
  if (obsSimMAF) settle(*obsSimMAF, mafTallies);
}

// The whole sample is one spectrum at index 0, and counts are the allele counts over all pools.
void TObsSimSFS::computePooledSFS(int site, const std::array<int, 4>& counts) {
  const std::size_t i = static_cast<std::size_t>(site);
  if (AFS* daf = requested(obsSimPooledDAF, switches.compDAF)) {
    if (!allAncestral[i] && !allDerived[i]) daf->pop(0)[daf->poolSize(0) - counts[0]] += 1;
  }
  if (AFS* maf = requested(obsSimPooledMAF, switches.compMAF)) {
    // The copies of the minor allele (N - a or a when the site holds the ancestral
    // allele); a site left with a single allele is monomorphic (class 0).
    const int m = counts[static_cast<std::size_t>(minorAllele[i])];
    maf->pop(0)[monomorphicSite[i] ? 0 : m] += 1;
  }
}

void TObsSimSFS::computeObsMultiSFS(int site, const TPoolCounts& counts) {
  const std::size_t i = static_cast<std::size_t>(site);
  const int numPools = static_cast<int>(counts.size());
  std::vector<int>& coord = multiCoord.coord;
  // A coordinate not laid out for this many pools leaves the site out of both spectra.
  if (coord.size() != counts.size()) return;
  if (multiSFS* maf = switches.compMAF ? obsSimMultiMAF.get() : nullptr) {
    auto size = [maf](int k) { return maf->sampSize[static_cast<std::size_t>(k)]; };
    const std::size_t minor = static_cast<std::size_t>(minorAllele[i]);
    if (monomorphicSite[i]) {
      // A monomorphic site is added at the coordinate as it stands, without setting it from the
      // counts.
      maf->incSFSandReset_c(multiCoord);
    } else {
      for (int k = 0; k < numPools; ++k) coord[std::size_t(k)] = counts[std::size_t(k)][minor];
      if (equalFreqSite[i]) {
        maf->incSFSHalfandReset_c(multiCoord);
        for (int k = 0; k < numPools; ++k)
          coord[std::size_t(k)] = size(k) - counts[std::size_t(k)][minor];
        maf->incSFSHalfandReset_c(multiCoord);
      } else {
        maf->incSFSandReset_c(multiCoord);
      }
    }
  }
  if (multiSFS* daf = switches.compDAF ? obsSimMultiDAF.get() : nullptr) {
    // Returning here skips only the DAF spectrum, because the MAF one has already been
    // incremented.
    if (allAncestral[i] || allDerived[i]) return;
    for (int k = 0; k < numPools; ++k)
      coord[std::size_t(k)] = daf->sampSize[std::size_t(k)] - counts[std::size_t(k)][0];
    daf->incSFSandReset_c(multiCoord);
  }
}

const AFS* TObsSimSFS::spectrum(bool isMAF) const {
  // Null in multidimensional mode or when the kind is switched off; otherwise the pooled or the
  // per-pool spectrum, as the pooled switch chooses.
  if (switches.isMultiSFS || !(isMAF ? switches.compMAF : switches.compDAF)) return nullptr;
  if (switches.computePooledSFS) return (isMAF ? obsSimPooledMAF : obsSimPooledDAF).get();
  return (isMAF ? obsSimMAF : obsSimDAF).get();
}

const multiSFS* TObsSimSFS::multiSpectrum(bool isMAF) const {
  if (!switches.isMultiSFS || !(isMAF ? switches.compMAF : switches.compDAF)) return nullptr;
  const multiSFS* m = (isMAF ? obsSimMultiMAF : obsSimMultiDAF).get();
  // A multidimensional spectrum whose array was never created is reported as absent.
  return m && m->created ? m : nullptr;
}
