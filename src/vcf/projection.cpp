/*
 * Computes hypergeometric subsampling weights in log space with lgamma, so large copy counts do
 * not overflow the binomial coefficients.
 */
#include "vcf/projection.h"

#include <algorithm>
#include <cmath>

namespace {

double logChoose(int n, int k) {
  return std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0);
}

}  // namespace

std::vector<double> hypergeometricProjection(int n, int k, int m) {
  std::vector<double> w(static_cast<std::size_t>(m + 1), 0.0);
  if (m == n) {
    // No subsampling: kept exact so that complete sites count as whole sites.
    w[static_cast<std::size_t>(k)] = 1.0;
    return w;
  }
  const double logTotal = logChoose(n, m);
  // j is kept to the counts a subsample can have: n 10, k 8, m 4 gives j from 2 to 4.
  const int low = std::max(0, m - (n - k)), high = std::min(k, m);
  for (int j = low; j <= high; ++j)
    w[static_cast<std::size_t>(j)] = std::exp(logChoose(k, j) + logChoose(n - k, m - j) - logTotal);
  return w;
}
