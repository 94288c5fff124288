// The exact expected spectrum of one deme of piecewise-constant size against closed
// forms: 2N/i for a constant size, the time of two genes across one change of size,
// and a history whose epochs all have the same size.
#include <gtest/gtest.h>

#include <cmath>

#include "sfs/exact_sfs.h"

namespace {

TEST(ExactSFS, ConstantSizeGivesTwoNOverI) {
  for (int n : {2, 5, 20, 60}) {
    const double size = 1000;
    const TExactSFS sfs(n, {{0, size}});
    ASSERT_TRUE(sfs.valid());
    double total = 0;
    for (int i = 1; i < n; ++i) {
      EXPECT_NEAR(sfs.branchLength(i), 2 * size / i, 1e-9 * size) << "n=" << n << " i=" << i;
      total += 2 * size / i;
    }
    EXPECT_EQ(sfs.branchLength(0), 0);
    EXPECT_EQ(sfs.branchLength(n), 0);
    EXPECT_NEAR(sfs.treeLength(), total, 1e-9 * total);
    for (int k = 2; k <= n; ++k)
      EXPECT_NEAR(sfs.timeWith(k), 2 * size / (k * (k - 1.0)), 1e-9 * size);
  }
}

// Two genes: the first coalescence falls before the change with probability
// 1 - exp(-T/N0); E[T2] = N0 (1 - exp(-T/N0)) + exp(-T/N0) N1.
TEST(ExactSFS, TwoGenesAcrossAChangeOfSize) {
  const struct {
    double n0, n1, t;
  } cases[] = {{1000, 5000, 300}, {1000, 200, 2500}, {20000, 1000, 100}, {500, 500, 40000}};
  for (const auto& c : cases) {
    const TExactSFS sfs(2, {{0, c.n0}, {c.t, c.n1}});
    ASSERT_TRUE(sfs.valid());
    const double stay = std::exp(-c.t / c.n0);
    const double expected = c.n0 * (1 - stay) + stay * c.n1;
    EXPECT_NEAR(sfs.timeWith(2), expected, 1e-10 * expected) << c.n0 << " " << c.n1 << " " << c.t;
    EXPECT_NEAR(sfs.branchLength(1), 2 * expected, 2e-10 * expected);
  }
}

TEST(ExactSFS, EpochsOfOneSizeAreOneConstantSize) {
  const int n = 30;
  const TExactSFS split(n, {{0, 800}, {50, 800}, {900, 800}, {12000, 800}});
  const TExactSFS constant(n, {{0, 800}});
  for (int i = 1; i < n; ++i)
    EXPECT_NEAR(split.branchLength(i), constant.branchLength(i), 1e-10 * constant.branchLength(i));
}

TEST(ExactSFS, RefusesHistoriesItCannotScore) {
  EXPECT_FALSE(TExactSFS(1, {{0, 100}}).valid());
  EXPECT_FALSE(TExactSFS(5, {}).valid());
  EXPECT_FALSE(TExactSFS(5, {{10, 100}}).valid());
  EXPECT_FALSE(TExactSFS(5, {{0, 100}, {0, 50}}).valid());
  EXPECT_FALSE(TExactSFS(5, {{0, 100}, {10, 0}}).valid());
  EXPECT_EQ(TExactSFS(5, {{0, -1}}).treeLength(), 0);
}

}  // namespace
