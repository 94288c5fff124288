// DNA placement: segregating sites and transition bias against theory, hits spread in
// proportion to branch lengths, and no hit lost to rounding or to repeated positions.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "mutation_fixture.h"

namespace {

using coaltest::moments;
using coaltest::TModel;
using muttest::block;
using muttest::TChromosome;

// Sample states at site k: false when every tip holds the same one.
bool polymorphicInSample(const TChromosome& ch, int numTips, int k) {
  for (int g = 1; g < numTips; ++g)
    if (ch.state(0, g, k) != ch.state(0, 0, k)) return true;
  return false;
}

TEST(DnaMutations, InfiniteSitesMeanSegregatingSites) {
  const int n = 10, N = 1000, L = 1000;
  const double mu = 1e-6;
  TChromosome ch(TModel({N}, {n}), 77);
  ch.switches.useInfiniteSiteModel = 1;
  ch.addBlock(block(DNA, L, mu));
  std::vector<double> S;
  for (int r = 0; r < 4000; ++r) {
    ASSERT_TRUE(ch.newGenealogy());
    ch.startChromosome();
    ASSERT_TRUE(ch.data.placer.sprinkleMutationsNoRec(ch.settings, 0, 0));
    const int s = ch.sites.GetItemsInContainer();
    ASSERT_EQ(ch.data.placer.numMutsInSegment, s);  // one site per hit
    for (int k = 0; k < s; ++k) ASSERT_TRUE(polymorphicInSample(ch, n, k));
    S.push_back(s);
  }
  double harmonic = 0;
  for (int k = 1; k < n; ++k) harmonic += 1.0 / k;
  const double expected = mu * L * 2 * N * harmonic;
  const auto m = moments(S);
  EXPECT_NEAR(m.mean, expected, 4 * m.se) << "se " << m.se;
}

TEST(DnaMutations, TransitionProportionOfSingleHitSites) {
  const double tau = 0.7;
  TChromosome ch(TModel({1000}, {6}), 78);
  ch.switches.useInfiniteSiteModel = 1;
  ch.addBlock(block(DNA, 1000, 1e-5)).transitionRate = tau;
  int transitions = 0, toTwo = 0, toThree = 0;
  for (int r = 0; r < 500; ++r) {
    ASSERT_TRUE(ch.newGenealogy());
    ch.startChromosome();
    ASSERT_TRUE(ch.data.placer.sprinkleMutationsNoRec(ch.settings, 0, 0));
    for (int k = 0; k < ch.sites.GetItemsInContainer(); ++k) {
      int derived = 0;
      for (int g = 0; g < 6; ++g) derived = std::max(derived, ch.state(0, g, k));
      transitions += derived == 1;
      toTwo += derived == 2;
      toThree += derived == 3;
    }
  }
  const double total = transitions + toTwo + toThree;
  ASSERT_GT(total, 10000);
  EXPECT_NEAR(transitions / total, tau, 4 * std::sqrt(tau * (1 - tau) / total));
  const double transversions = toTwo + toThree;
  EXPECT_NEAR(toTwo / transversions, 0.5, 4 * std::sqrt(0.25 / transversions));
}

// ((1:1000, 2:1000):3000, 3:4000); total length 9000 generations.
void fixThreeTips(TChromosome& ch) {
  ch.fixGenealogy({{0, 1, 1000}, {3, 2, 4000}});
}

TEST(DnaMutations, HitsFallOnBranchesInProportionToTheirLength) {
  TChromosome ch(TModel({1000}, {3}), 79);
  ch.switches.useInfiniteSiteModel = 1;
  ch.switches.numPolSitesToKeepInMemory = 0;
  fixThreeTips(ch);
  ch.startChromosome();
  int64_t k = 0;
  ASSERT_TRUE(ch.data.placer.sprinkleDNAMutationsNoRec(ch.addBlock(block(DNA, 1000, 2.2e-3)), k));
  ASSERT_GT(k, 15000);
  const double shares[] = {1000 / 9000.0, 1000 / 9000.0, 4000 / 9000.0, 3000 / 9000.0};
  for (int i = 0; i < 4; ++i) {
    const double p = shares[i];
    EXPECT_NEAR(static_cast<double>(ch.mutations(i)) / static_cast<double>(k), p,
                4 * std::sqrt(p * (1 - p) / static_cast<double>(k)))
        << "branch above node " << i;
  }
}

// Hit points (generations along the walk 4 3 0 1 2, running sums 3000 4000 5000 9000)
// with transitions only, so a gene's state is the parity of the hits above it.
TEST(DnaMutations, HitPointsToBranchesOnAFixedGenealogy) {
  struct TCase {
    std::vector<double> hits;
    std::vector<int> tips;          // states of genes 0 1 2
    std::vector<int64_t> branches;  // hits on the branches above nodes 0 1 2 3
  };
  const TCase cases[] = {
      {{2000}, {1, 1, 0}, {0, 0, 0, 1}},
      {{0, 3000}, {0, 0, 0}, {0, 0, 0, 2}},  // both end where the branch ends: they cancel
      {{2000, 4500}, {1, 0, 0}, {0, 1, 0, 1}},
      {{9500}, {0, 0, 1}, {0, 0, 1, 0}},  // past the total: the last branch walked
      {{1000, 4000, 5000, 9000}, {0, 0, 1}, {1, 1, 1, 1}},
  };
  for (const TCase& t : cases) {
    TChromosome ch(TModel({1000}, {3}));
    fixThreeTips(ch);
    ch.startChromosome();
    std::vector<double> points;
    for (double h : t.hits) points.push_back(h / TDemeCollection::CTTimeUnit);
    TNode* root = ch.c.tree.root;
    ch.data.placer.polymSites.openColumn();
    EXPECT_EQ(ch.data.placer.newAddMultipleDNAMutations(root, points.data(),
                                                        static_cast<int>(points.size()), 1.0),
              static_cast<int64_t>(points.size()));
    for (int g = 0; g < 3; ++g) EXPECT_EQ(ch.state(0, g, 0), t.tips[g]) << "gene " << g;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ch.mutations(i), t.branches[i]) << "node " << i;
  }
}

// The tree length handed to placement is twice the real one, as if rounding had
// pushed half the hit points past the sum of branch lengths: none may be dropped.
// With finite sites all hits of a one-site stretch make one site; with infinite
// sites every hit is its own site at the same position.
TEST(DnaMutations, NoHitLostPastTheRunningSumOrAtRepeatedPositions) {
  for (int infinite : {0, 1}) {
    TChromosome ch(TModel({1000}, {3}), 80 + infinite);
    ch.switches.useInfiniteSiteModel = infinite;
    fixThreeTips(ch);
    ch.startChromosome();
    const double L = ch.c.tree.root->calcTreeSizeC();
    int64_t k = 0;
    ASSERT_TRUE(ch.data.placer.sprinkleDNAMutationsNoRec(5, 6, 3e-3, 0.5, 2 * L, k));
    ASSERT_GT(k, 20);
    int64_t placed = 0;
    for (int64_t m : ch.data.placer.numMutOnBranch) placed += m;
    EXPECT_EQ(placed, k);
    EXPECT_GT(ch.mutations(2), k / 4);  // the last branch walked takes the excess
    EXPECT_EQ(ch.data.placer.numMutsInSegment, k);
    EXPECT_EQ(ch.sites.GetItemsInContainer(), infinite ? k : 1);
    for (int s = 0; s < ch.sites.GetItemsInContainer(); ++s) {
      EXPECT_EQ(ch.sites[s].position, 5);
      EXPECT_EQ(ch.sites[s].dataType, DNA);
      EXPECT_EQ(ch.data.placer.state(ch.c.tree.root, s), 0);
    }
  }
}

// Chromosomes of billions of sites: positions are drawn and kept in 64 bits.
TEST(DnaMutations, PositionsBeyondThirtyTwoBits) {
  TChromosome ch(TModel({1000}, {3}), 81);
  fixThreeTips(ch);
  ch.startChromosome();
  const double L = ch.c.tree.root->calcTreeSizeC();
  const int64_t first = 3'000'000'000, n = 6'000'000'000;
  int64_t k = 0;
  ASSERT_TRUE(ch.data.placer.sprinkleDNAMutationsNoRec(first, first + n, 1e-11, 0.5, L, k));
  ASSERT_GT(k, 200);
  int beyondMiddle = 0;
  for (int s = 0; s < ch.sites.GetItemsInContainer(); ++s) {
    const int64_t pos = ch.sites[s].position;
    ASSERT_GE(pos, first);
    ASSERT_LT(pos, first + n);
    beyondMiddle += pos >= first + n / 2;
  }
  EXPECT_GT(beyondMiddle, k / 4);
}

}  // namespace
