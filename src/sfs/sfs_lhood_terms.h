// The terms every spectrum likelihood is made of: the score of the sites of one entry
// and the monomorphic-site term, all guarded so that no term is ever NaN or infinite.
#pragma once

#include <algorithm>
#include <cmath>

#include "coalescent/deme_collection.h"
#include "sfs/afs.h"

// obs sites in an entry of expected probability p; an entry the model cannot produce
// scores log10(1e-8) per site, and an empty entry scores nothing.
inline double siteLogLHood(double obs, double p) {
  if (obs == 0) return 0;
  return p > 0 ? obs * std::log10(p) : obs * AFS::kLogMinProba;
}

// exp(-U), U = mean tree length x the spectrum's mutation rate: the probability that a
// site carries no mutation on the expected genealogies; -1 when the spectrum holds no
// genealogy.
inline double noMutationProba(const AFS& e) {
  if (e.totTreeLength == 0 || e.numSims <= 0) return -1;
  const double u =
      static_cast<double>(e.totTreeLength / e.numSims) * e.mutRate * TDemeCollection::CTTimeUnit;
  return std::exp(-u);
}

// Probability that a site is a singleton left out of the likelihood (and so counted
// with the monomorphic sites): from the singleton branch length of numSims genealogies
// and the mutation rate when known, otherwise the observed proportion s / totObs.
inline double singletonMonoProba(double length, int numSims, double mutRate, double s,
                                 double totObs) {
  if (length > 0 && numSims > 0)
    return 1 - std::exp(-(length / numSims) * TDemeCollection::CTTimeUnit * mutRate);
  return totObs != 0 ? s / totObs : 0;
}

// mono sites monomorphic with probability m, polym sites not; m is kept inside
// [1e-8, 1 - 1e-8] so that neither logarithm is infinite.
inline double monoLogLHood(double m, double mono, double polym) {
  m = std::clamp(m, AFS::kMinProba, 1 - AFS::kMinProba);
  double L = 0;
  if (mono != 0) L += mono * std::log10(m);
  if (polym != 0) L += polym * std::log10(1 - m);
  return L;
}
