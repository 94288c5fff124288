// The composite likelihood of one observed spectrum written out directly, for checks of
// the program's own computation.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace sfstest {

// log10 likelihood of the observed counts o of a spectrum (one pool, or a pair flattened
// row-major) under the expected relative values p: every entry but the first against
// p / (1 - p[0]), the o[0] monomorphic sites and the others against
// m = (1 - P0) p[0] + P0, P0 being the probability that a site carries no mutation.
inline double pairFormula(const std::vector<double>& p, const std::vector<double>& o, double P0) {
  const double m = (1 - P0) * p[0] + P0;
  double L = 0, total = 0;
  for (std::size_t x = 0; x < o.size(); ++x) {
    total += o[x];
    if (x > 0 && o[x] > 0) L += o[x] * std::log10(p[x] / (1 - p[0]));
  }
  return L + o[0] * std::log10(m) + (total - o[0]) * std::log10(1 - m);
}

}  // namespace sfstest
