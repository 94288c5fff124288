// Composite log10 likelihood of observed per-pool and pairwise spectra.
#include <cmath>
#include <iostream>

#include "coalescent/deme_collection.h"
#include "model/sim_settings.h"
#include "sfs/afs.h"
#include "sfs/sfs_lhood_terms.h"

namespace {

bool sameShape(const AFS& a, const AFS& b) {
  if (a.numPools() != b.numPools()) return false;
  for (int i = 0; i < a.numPools(); ++i)
    if (a.poolSize(i) != b.poolSize(i)) return false;
  return true;
}

// Entries observed too rarely to count alone are scored together: their counts
// (truncated at each addition) against their summed expected probability.
struct TRarePool {
  // Fractional counts are dropped as they accumulate: adding 0.6 and then 0.7 gives trunc(0.6) =
  // 0, then trunc(0.7) = 0, not 1. An expected value of exactly zero is replaced by kMinProba, so
  // the pooled probability stays positive.
  void add(double obs, double expected) {
    count = std::trunc(count + obs);
    proba += expected != 0 ? expected : AFS::kMinProba;
  }
  // Gives 0 when nothing was pooled or the summed probability is not positive, so an empty pool
  // leaves the likelihood unchanged.
  double logLHood() const { return count != 0 && proba > 0 ? count * std::log10(proba) : 0.0; }
  double count = 0;
  double proba = 0;
};

}  // namespace

// Monomorphic sites of an observed spectrum o (all-zero entry o[0]) against the
// expected all-zero entry p0; s singleton sites are counted as monomorphic.
double AFS::monoPart(double p0, const TSFSTable& o, double singletonBranches, double s) const {
  const double P0 = noMutationProba(*this);
  // With a non-negative P0 the monomorphic probability becomes (1 - P0) * p0 + P0; for example, P0
  // = 0.5 and p0 = 0.2 give 0.6. A negative P0 leaves p0 as it is.
  double m = P0 >= 0 ? (1 - P0) * p0 + P0 : p0;
  const double total = o.sum();
  if (switches->noSingleton) m += singletonMonoProba(singletonBranches, numSims, mutRate, s, total);
  // The s singleton sites join the monomorphic count, and every other observed site counts as
  // polymorphic.
  return monoLogLHood(m, o[0] + s, total - o[0] - s);
}

double AFS::computePopLogLHood(const AFS& observed, int pool, bool polymorphicPart,
                               bool includeMonoSites) const {
  const TSFSTable& p = pop(pool);
  const TSFSTable& o = observed.pop(pool);
  const int n = poolSize(pool);
  // Class 1 is left out only when the pool has at least one gene; s holds the observed singletons
  // that monoPart adds to the monomorphic sites.
  const bool noSingleton = switches->noSingleton && n >= 1;
  const double s = noSingleton ? o[1] : 0.0;
  double L = 0;
  if (polymorphicPart) {
    TRarePool rare;
    for (int k = 0; k <= n; ++k) {
      if (noSingleton && k == 1) continue;  // singletons do not take part
      // Any class under minValidSFSEntry is pooled, class 0 included; class 0 at or above the
      // threshold is scored only by monoPart.
      if (o[k] < switches->minValidSFSEntry)
        rare.add(o[k], p[k]);
      else if (k > 0)
        L += siteLogLHood(o[k], p[k]);
    }
    L += rare.logLHood();
  }
  // The monomorphic term is added only when some monomorphic sites were observed.
  if (includeMonoSites && o[0] > 0) L += monoPart(p[0], o, singletonLen(pool, pool), s);
  return L;
}

double AFS::computePopPairLogLHood(const AFS& observed, int row, int col, bool polymorphicPart,
                                   bool includeMonoSites) const {
  const TSFSTable& p = (*this)(row, col);
  const TSFSTable& o = observed(row, col);
  const bool noSingleton = switches->noSingleton;
  double s = 0;
  double L = 0;
  TRarePool rare;
  for (int r = 0; r < o.rows; ++r)
    for (int c = 0; c < o.cols; ++c) {
      const double obs = o(r, c);
      // The cells with r + c < 2 are [0][0], [1][0] and [0][1]: the last two only add to s, and
      // [0][0] is left to monoPart.
      if (noSingleton && r + c < 2) {
        if (r + c == 1) s += obs;
        continue;
      }
      // Without the polymorphic part the loop only gathers s; rare stays empty, so its term is 0.
      if (!polymorphicPart) continue;
      if (obs < switches->minValidSFSEntry)
        rare.add(obs, p(r, c));
      else if (r + c > 0)
        L += siteLogLHood(obs, p(r, c));
    }
  L += rare.logLHood();
  if (includeMonoSites && o[0] > 0) L += monoPart(p[0], o, singletonLen(row, col), s);
  return L;
}

double AFS::computeTotLogLHood(const AFS& observed, bool includeMonoSites) {
  // Spectra of different shapes cannot be matched entry by entry, so this prints a message and
  // returns 0.
  if (!sameShape(*this, observed)) {
    std::cerr << "AFS::computeTotLogLHood: the observed spectra do not have the pools of the "
                 "expected spectra"
              << std::endl;
    return 0;
  }
  // The expected spectra are changed in place; isConditioned stops a repeated call from rescaling
  // them twice.
  conditionOnPolymorphism();
  const AFS* obs = &observed;
  AFS folded(*switches);
  if (switches->foldedSFS) {
    // Folding is idempotent: an observation folded when read or written is unchanged.
    folded = observed;
    if (numValidPools == 1)
      folded.fold1POPAFS();
    else
      folded.fold2POPAFS();
    obs = &folded;
  }
  // With one valid pool, the first pool that has genes gives the whole likelihood.
  if (numValidPools == 1) {
    for (int i = 0; i < numPools(); ++i)
      if (poolSize(i) > 0) return computePopLogLHood(*obs, i, true, includeMonoSites);
  }
  double L = 0;
  // Otherwise the likelihood is the sum over pairs (i > j) in which both pools have genes;
  // per-pool spectra add nothing.
  for (int i = 1; i < numPools(); ++i)
    for (int j = 0; j < i; ++j)
      if (poolSize(i) > 0 && poolSize(j) > 0)
        L += computePopPairLogLHood(*obs, i, j, true, includeMonoSites);
  return L;
}

void AFS::setExpJointAFStoObs(bool includeMonoSites) {
  // For example, {50, 30, 20} without monomorphic sites has polym = 50 and becomes {0, 0.6, 0.4};
  // with them it is divided by 100.
  auto makeRelative = [this, includeMonoSites](TSFSTable& t, int row, int col) {
    const double b = t.sum();
    const double polym = b - t[0];
    createTotObsNumPolymSitesArray();
    if (static_cast<std::size_t>(row) < totObsNumPolymSites.size())
      triangular(totObsNumPolymSites, row, col) = polym;
    const double d = includeMonoSites ? b : polym;
    // Each table overwrites totObsNumSites, so the last table handled sets its final value.
    totObsNumSites = d;
    if (d != 0)
      for (double& x : t.v) x /= d;
    if (!includeMonoSites) t[0] = 0;
  };
  if (numValidPools == 1) {
    for (int i = 0; i < numPools(); ++i)
      if (poolSize(i) > 0) {
        makeRelative(pop(i), i, i);
        break;
      }
  } else {
    for (int i = 1; i < numPools(); ++i)
      for (int j = 0; j < i; ++j) makeRelative((*this)(i, j), i, j);
  }
  // With hasAbsoluteValues false, setAFSRelativeValuesAndComputeMinSFS will not rescale again.
  // With isConditioned false, the next conditionOnPolymorphism call conditions the tables.
  totTreeLength = totSingletonLength = 0;
  hasAbsoluteValues = false;
  isConditioned = false;
}

double AFS::computeRescaleFactorFromAFS(const AFS& observed) const {
  // A factor of 1 leaves values unchanged; it is returned with fewer than two pools, mismatched
  // shapes or no simulations.
  if (numPools() < 2 || !sameShape(*this, observed) || numSims <= 0) return 1;
  const double scale = TDemeCollection::CTTimeUnit * mutRate / static_cast<double>(numSims);
  double sumW = 0, sumWRatio = 0;
  for (int j = 1; j < numPools(); ++j)
    for (int k = 0; k < j; ++k) {
      if (poolSize(j) <= 0 || poolSize(k) <= 0) continue;
      const TSFSTable& o = observed(j, k);
      const double N = o.sum();
      // w, the expected share of polymorphic sites in the pair, weights that pair's ratio.
      const double w = 1 - (*this)(j, k)[0];
      double E;
      // The expected polymorphic count is the tree length scaled by mutation rate per simulation,
      // times N and w. With noSingleton, singleton branch length and observed singleton cells are
      // removed first.
      if (!switches->noSingleton) {
        E = static_cast<double>(totTreeLength) * scale * N * w;
      } else {
        const int nj = poolSize(j), nk = poolSize(k);
        double s = o(1, 0) + o(0, 1);
        if (isMAF) s += o(nj - 1, nk) + o(nj, nk - 1);
        E = (static_cast<double>(totTreeLength) - singletonLen(j, k)) * scale * w * (N - s);
      }
      // The result is the w-weighted mean of observed-to-expected ratios: w 0.2 and 0.6 with
      // ratios 1.5 and 1.0 give 0.9 / 0.8 = 1.125. A pair with E = 0 adds ratio 0 but still adds
      // its weight.
      const double ratio = E != 0 ? (N - o[0]) / E : 0;
      sumW += w;
      sumWRatio += w * ratio;
    }
  return sumW != 0 ? sumWRatio / sumW : 1;
}
