// Microsatellites: the mean squared difference of two genes against theory for the
// strict and generalised stepwise models, and range constraints on every state.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "mutation_fixture.h"

namespace {

using coaltest::moments;
using coaltest::TModel;
using muttest::block;
using muttest::TChromosome;

// E[(x1 - x2)^2] = 2 mu E[T] E[g^2], E[T] = N for two genes in a deme of N, and
// E[g^2] = (1 + p) / (1 - p)^2 for geometric steps (1 for the strict model, p = 0).
TEST(MicrosatMutations, MeanSquaredDifferenceOfTwoGenes) {
  const double N = 1000, mu = 1e-3;
  for (double p : {0.0, 0.5}) {
    TChromosome ch(TModel({1000}, {2}), 90);
    TBlock& b = ch.addBlock(block(MICROSAT, 10, mu));
    b.geomParam = p;
    std::vector<double> meanSq;
    for (int r = 0; r < 20000; ++r) {
      ASSERT_TRUE(ch.newGenealogy());
      ch.startChromosome();
      ASSERT_TRUE(ch.data.placer.sprinkleMutationsNoRec(ch.settings, 0, 0));
      double sum = 0;
      for (int k = 0; k < 10; ++k) {
        const double d = ch.state(0, 0, k) - ch.state(0, 1, k);
        sum += d * d;
      }
      meanSq.push_back(sum / 10);
    }
    const double expected = 2 * mu * N * (1 + p) / ((1 - p) * (1 - p));
    const auto m = moments(meanSq);
    EXPECT_NEAR(m.mean, expected, 4 * m.se) << "p " << p;
  }
}

TEST(MicrosatMutations, RangeConstraintKeepsStatesWithinBounds) {
  struct TCase {
    int range;
    double p;
    int lo, hi;
  };
  for (TCase t : {TCase{5, 0.0, -2, 2}, TCase{4, 0.5, -1, 2}, TCase{2, 0.9, 0, 1}}) {
    TChromosome ch(TModel({1000}, {20}), 91);
    TBlock& b = ch.addBlock(block(MICROSAT, 50, 1e-2));
    b.rangeConstraint = t.range;
    b.geomParam = t.p;
    int lo = INT_MAX, hi = INT_MIN;
    for (int r = 0; r < 20; ++r) {
      ASSERT_TRUE(ch.newGenealogy());
      ch.startChromosome();
      ASSERT_TRUE(ch.data.placer.sprinkleMutationsNoRec(ch.settings, 0, 0));
      for (const TNode& n : ch.c.tree.nodes)
        for (int k = 0; k < 50; ++k) {
          lo = std::min<int>(lo, ch.data.placer.state(&n, k));
          hi = std::max<int>(hi, ch.data.placer.state(&n, k));
        }
    }
    EXPECT_EQ(ch.data.placer.minMicrosatState, t.lo) << "R " << t.range;
    EXPECT_EQ(ch.data.placer.maxMicrosatState, t.hi) << "R " << t.range;
    EXPECT_EQ(lo, t.lo) << "R " << t.range;  // reached, never passed
    EXPECT_EQ(hi, t.hi) << "R " << t.range;
  }
}

TEST(MicrosatMutations, RangesOfNoneOrOneAlleleSizeAreUnconstrained) {
  TChromosome ch(TModel({1000}, {2}));
  for (int r : {0, 1}) {
    EXPECT_FALSE(ch.data.placer.setMicrosatBounds(r));
    EXPECT_EQ(ch.data.placer.minMicrosatState, 0);
    EXPECT_EQ(ch.data.placer.maxMicrosatState, 0);
  }
}

}  // namespace
