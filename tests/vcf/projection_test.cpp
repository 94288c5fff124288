// The hypergeometric projection against exact sums of binomial coefficients.
#include <gtest/gtest.h>

#include <cstdint>

#include "vcf/projection.h"

namespace {

// C(n, k) exactly, for the small n of the tests.
uint64_t choose(int n, int k) {
  if (k < 0 || k > n) return 0;
  uint64_t c = 1;
  for (int i = 1; i <= k; ++i) c = c * static_cast<uint64_t>(n - k + i) / static_cast<uint64_t>(i);
  return c;
}

TEST(Projection, MatchesExactHypergeometricSums) {
  for (int n = 1; n <= 16; ++n)
    for (int k = 0; k <= n; ++k)
      for (int m = 1; m <= n; ++m) {
        const std::vector<double> w = hypergeometricProjection(n, k, m);
        ASSERT_EQ(w.size(), static_cast<std::size_t>(m + 1));
        double sum = 0;
        for (int j = 0; j <= m; ++j) {
          const double exact = static_cast<double>(choose(k, j) * choose(n - k, m - j)) /
                               static_cast<double>(choose(n, m));
          EXPECT_NEAR(w[static_cast<std::size_t>(j)], exact, 1e-12)
              << "n=" << n << " k=" << k << " m=" << m << " j=" << j;
          sum += w[static_cast<std::size_t>(j)];
        }
        EXPECT_NEAR(sum, 1.0, 1e-12);
      }
}

TEST(Projection, FullSampleKeepsTheSiteWhole) {
  // No subsampling: one exact weight, so complete sites count as whole sites.
  const std::vector<double> w = hypergeometricProjection(10, 3, 10);
  for (int j = 0; j <= 10; ++j) EXPECT_EQ(w[static_cast<std::size_t>(j)], j == 3 ? 1.0 : 0.0);
}

}  // namespace
