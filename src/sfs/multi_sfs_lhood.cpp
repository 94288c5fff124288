// Multidimensional spectra: relative expected values, conditioning and the composite
// log10 likelihood of an observation.
#include <algorithm>
#include <cmath>

#include "model/sim_settings.h"
#include "sfs/multi_sfs.h"
#include "sfs/sfs_lhood_terms.h"

namespace {

// The list must be sorted ascending, which findSingletonEntries guarantees.
bool isIn(const std::vector<int>& sorted, int x) {
  return std::binary_search(sorted.begin(), sorted.end(), x);
}

}  // namespace

void multiSFS::setSFSRelativeValuesAndComputeMinSFS(const multiSFS* observed) {
  // An observation of another size is treated as if none were given.
  if (observed && observed->sfs.size() != sfs.size()) observed = nullptr;
  if (hasAbsoluteValues) {
    double total = 0;
    // Turns absolute values into relative ones: under SNP ascertainment by the sum of the entries,
    // otherwise by the total tree length. A total of 0 leaves the values as they are.
    if (switches->SNPascertainment)
      for (double x : sfs) total += x;
    else
      total = static_cast<double>(totTreeLength);
    if (total != 0)
      for (double& x : sfs) x /= total;
    hasAbsoluteValues = false;
    isConditioned = false;
  }
  // A spectrum already conditioned is left alone, so repeated calls do not floor or rescale twice.
  if (isConditioned) return;
  pooledInvalidMass = 0;
  // Entries the data use get at least 1e-8, so that no observed site has probability 0.
  int floored = 0;
  for (std::size_t x = 1; x < sfs.size(); ++x)
    if ((!observed || isValidObsEntry(observed->sfs[x])) && sfs[x] == 0) {
      sfs[x] = kMinProba;
      ++floored;
    }
  // Renormalises after the floor: with 2 floored entries, g = 1 / (1 + 2 x kMinProba).
  const double g = 1.0 / (1.0 + floored * kMinProba);
  for (std::size_t x = 0; x < sfs.size(); ++x) {
    // Entries the data use are scaled by g. Entries observed but too rare add their unscaled mass
    // to pooledInvalidMass, and entries observed as 0 go to neither.
    if (!observed || isValidObsEntry(observed->sfs[x]))
      sfs[x] *= g;
    else if (x > 0 && observed->sfs[x] != 0)
      pooledInvalidMass += sfs[x];
  }
  if (switches->noSingleton && observed) {
    identifySingletonEntries();
    double s = 0;
    for (int x : singletonSFSEntriesCoord)
      if (observed->sfs[static_cast<std::size_t>(x)] >= switches->minValidSFSEntry)
        s += sfs[static_cast<std::size_t>(x)];
    // Conditions on a site not being a counted singleton: s = 0.2 gives h = 1.25. With s at or
    // above 1 nothing is scaled.
    const double h = s < 1 ? 1.0 / (1.0 - s) : 1.0;
    for (double& x : sfs) x *= h;
    pooledInvalidMass *= h;
  }
  isConditioned = true;
}

double multiSFS::computeLhood(const multiSFS& observed, bool includeMonoSites) const {
  // A spectrum of another size scores 0.
  if (observed.sfs.size() != sfs.size()) return 0;
  const std::vector<double>& o = observed.sfs;
  const bool noSingleton = switches->noSingleton;
  std::vector<int> singletons;
  if (noSingleton) singletons = findSingletonEntries();
  // The all-zero entry belongs to the monomorphic term; rare entries are scored together.
  double L = 0, s = 0, rareCount = 0, rareMass = 0;
  // Singletons, when excluded, count only toward s; the valid entries score one by one, and all
  // rare entries together form a single term.
  for (std::size_t x = 1; x < sfs.size(); ++x) {
    if (noSingleton && isIn(singletons, static_cast<int>(x))) {
      s += o[x];
    } else if (isValidObsEntry(o[x])) {
      L += siteLogLHood(o[x], sfs[x]);
    } else if (o[x] != 0) {
      rareCount += o[x];
      rareMass += sfs[x];
    }
  }
  L += siteLogLHood(rareCount, rareMass);
  if (includeMonoSites && o[0] > 0) {
    double total = 0;
    for (double x : o) total += x;
    const double P0 = noMutationProba(*this);
    // A negative result from noMutationProba falls back to this spectrum's all-zero entry.
    double m = P0 >= 0 ? P0 : sfs[0];
    if (noSingleton)
      m += singletonMonoProba(static_cast<double>(totSingletonLength), numSims, mutRate, s, total);
    // The excluded singletons join the monomorphic sites, and the rest of the total counts as
    // polymorphic.
    L += monoLogLHood(m, o[0] + s, total - o[0] - s);
  }
  return L;
}

void multiSFS::setExpJointAFStoObs(const multiSFS& observed) {
  double d = 0;
  // Entries above 0 are divided by their sum d, and entry 0 by the total count of sites. For {90,
  // 6, 4}: d = 10, giving 0.6 and 0.4, totObsNumSites = 100 and entry 0 = 0.9.
  for (std::size_t x = 1; x < sfs.size(); ++x) d += sfs[x];
  pooledInvalidMass = 0;
  if (d != 0) {
    for (std::size_t x = 1; x < sfs.size(); ++x) {
      // Rarity is judged on the absolute values, before the division.
      if (sfs[x] < switches->minValidSFSEntry) pooledInvalidMass += sfs[x];
      sfs[x] /= d;
    }
    pooledInvalidMass /= d;
  }
  if (!sfs.empty()) {
    totObsNumSites = d + sfs[0];
    if (totObsNumSites != 0) sfs[0] /= totObsNumSites;
  }
  if (switches->noSingleton && observed.sfs.size() == sfs.size()) {
    identifySingletonEntries();
    double s = 0;
    for (int x : singletonSFSEntriesCoord)
      if (isValidObsEntry(observed.sfs[static_cast<std::size_t>(x)]))
        s += sfs[static_cast<std::size_t>(x)];
    const double h = s < 1 ? 1.0 / (1.0 - s) : 1.0;
    // Unlike the relative-values path, entry 0 is not scaled here.
    for (std::size_t x = 1; x < sfs.size(); ++x) sfs[x] *= h;
    pooledInvalidMass *= h;
  }
  totTreeLength = totSingletonLength = 0;
  hasAbsoluteValues = false;
  isConditioned = true;
}

double multiSFS::computeRescaleFactorFromMultiSFS(const multiSFS& observed) const {
  // The ratio of observed polymorphic sites (N - o0) to the expected number N x mutRate x
  // (CTTimeUnit / numSims) x T. It is 1 when there are no simulations, no observation, or nothing
  // expected.
  if (observed.sfs.empty() || numSims <= 0) return 1;
  double N = 0;
  for (double x : observed.sfs) N += x;
  const double o0 = observed.sfs[0];
  const double T = static_cast<double>(totTreeLength);
  const double perSim = TDemeCollection::CTTimeUnit / numSims;
  if (!switches->noSingleton) {
    const double E = N * mutRate * perSim * T;
    return E != 0 && T != 0 ? (N - o0) / E : 1;
  }
  double s = 0;
  for (int x : findSingletonEntries()) s += observed.sfs[static_cast<std::size_t>(x)];
  // Without singletons, their sites leave the counts and their length leaves the tree length.
  const double E = perSim * (T - static_cast<double>(totSingletonLength)) * (N - s) * mutRate;
  return E != 0 ? (N - o0 - s) / E : 1;
}
