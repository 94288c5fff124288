// Means of genealogy statistics against exact results of coalescent theory, N in gene
// copies (a pair of lineages in a deme of N copies coalesces at rate 1/N per generation).
#include <cmath>

#include "engine_fixture.h"

namespace {

using coaltest::event;
using coaltest::keepAll;
using coaltest::moments;
using coaltest::replicate;
using coaltest::TEngine;
using coaltest::TModel;

// Mean within about four standard errors of the theory.
void expectMean(const std::vector<double>& x, double expected, const char* what) {
  coaltest::TMoments m = moments(x);
  EXPECT_NEAR(m.mean, expected, 4 * m.se) << what << " (se " << m.se << ")";
}

TEST(CoalescentTheory, OneDemeTmrcaAndTotalLength) {
  const double N = 1000;
  for (int n : {2, 20}) {
    TEngine e(TModel({1000}, {n}));
    ASSERT_TRUE(e.built);
    std::vector<double> tmrca, length;
    for (int r = 0; r < 20000; ++r) {
      ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
      tmrca.push_back(e.tmrca());
      length.push_back(e.totalLength());
    }
    double harmonic = 0;
    for (int k = 1; k < n; ++k) harmonic += 1.0 / k;
    SCOPED_TRACE(n);
    expectMean(tmrca, 2 * N * (1 - 1.0 / n), "TMRCA");
    expectMean(length, 2 * N * harmonic, "total length");
  }
}

TEST(CoalescentTheory, TwoDemesWithSymmetricMigration) {
  const double N = 1000, m = 0.0005;
  const std::vector<std::vector<double>> rates = {{0, m}, {m, 0}};
  struct Case {
    std::vector<int> samples;
    double expected;
  } cases[] = {{{2, 0}, 2 * N}, {{1, 1}, 2 * N + 1 / (2 * m)}};
  for (const Case& c : cases) {
    TEngine e(TModel({1000, 1000}, c.samples).withMatrix(rates));
    ASSERT_TRUE(e.built);
    expectMean(replicate(e, 20000, [&] { return e.tmrca(); }), c.expected, "pair time");
  }
}

TEST(CoalescentTheory, SplitJoinsDemesAndResizesTheSink) {
  // Deme 1 merges into deme 0 at T; deme 0 takes N' there, given as a relative or an
  // absolute size.  One lineage in each deme: T + N'.
  const double T = 2000, Nprime = 300;
  THistoricalEvent relative = event(2000, 1, 0, 1, Nprime / 5000);
  THistoricalEvent absolute = event(2000, 1, 0, 1, Nprime);
  absolute.absoluteResize = true;
  for (const THistoricalEvent& split : {relative, absolute}) {
    TEngine e(TModel({5000, 800}, {1, 1}).withEvent(split));
    ASSERT_TRUE(e.built);
    expectMean(replicate(e, 20000, [&] { return e.tmrca(); }), T + Nprime, "pair time");
  }
}

TEST(CoalescentTheory, DatedSampleAtItsExactAge) {
  // Deme 1 holds a gene sampled 500.5 generations ago; the gene of deme 0, sampled at
  // present, joins deme 1 at once.  An event at generation 500 has resized deme 1 to
  // 400 copies when the old gene enters, half a generation later: mean 500.5 + 400.
  TModel model = TModel({1000, 1000}, {1, 1})
                     .withAges({0, 500.5})
                     .withEvent(keepAll(event(0, 0, 1, 1, 1)))
                     .withEvent(keepAll(event(500, 1, 1, 0, 0.4)));
  TEngine e(model);
  ASSERT_TRUE(e.built);
  std::vector<double> times = replicate(e, 20000, [&] {
    const TNode* old = e.demes.demes[1].sampledNodes[0];
    EXPECT_DOUBLE_EQ(old->time * TDemeCollection::CTTimeUnit, 500.5);
    EXPECT_GE(old->ancestor->time, old->time);
    return e.tmrca();
  });
  expectMean(times, 500.5 + 400, "pair time");
}

TEST(CoalescentTheory, InstantaneousBottleneckCoalescesWithProbability) {
  const double b = 0.5;
  THistoricalEvent bottleneck = keepAll(event(100, 0, 0, 0, b));
  bottleneck.instantBottleneck = true;
  // A deme so large that the pair hardly ever meets outside the bottleneck.
  TEngine e(TModel({1000000000}, {2}).withEvent(bottleneck));
  ASSERT_TRUE(e.built);
  std::vector<double> atT =
      replicate(e, 20000, [&] { return e.demes.tree.root->time == 100 / 1e6 ? 1.0 : 0.0; });
  expectMean(atT, 1 - std::exp(-b), "coalescence at the bottleneck");
}

// Closed form of the mean pair time for the two growth cases of the engine.
double growthStopsAt10000() {
  return coaltest::expectedPairTime(
      [](double t) { return 20000 * std::exp(-0.0002 * std::min(t, 10000.0)); }, 200000);
}
double growthStartsAt1000() {
  return coaltest::expectedPairTime(
      [](double t) { return t < 1000 ? 10000 : 10000 * std::exp(-0.001 * (t - 1000)); }, 200000);
}

TEST(CoalescentTheory, ClosedFormsOfTheGrowthCases) {
  EXPECT_NEAR(growthStopsAt10000(), 6864, 1);
  EXPECT_NEAR(growthStartsAt1000(), 2775, 1);
}

TEST(CoalescentTheory, ExponentialGrowthPairTime) {
  // 20000 copies shrinking backwards at r = -0.0002 until an event at 10000 stops it.
  TModel stops = TModel({20000}, {2}).withGrowth({-0.0002}).withEvent(event(10000, 0, 0, 0, 1));
  // 10000 copies, constant until an event at 1000 starts growth at r = -0.001.
  TModel starts = TModel({10000}, {2}).withEvent(event(1000, 0, 0, 0, 1, -0.001));
  struct Case {
    TModel model;
    double expected;
  } cases[] = {{stops, growthStopsAt10000()}, {starts, growthStartsAt1000()}};
  for (const Case& c : cases) {
    TEngine e(c.model);
    ASSERT_TRUE(e.built);
    expectMean(replicate(e, 20000, [&] { return e.tmrca(); }), c.expected, "pair time");
  }
}

TEST(CoalescentTheory, GrowingDemeWhoseRateNeverAddsUpToACoalescence) {
  // Backwards the deme grows at 0.01 per generation: a pair meets before the event at
  // 5000 only with probability 1 - exp(-(1 - exp(-50)) / (0.01 N)); the other draws
  // give no candidate until the event brings the deme back to N copies.
  const double N = 10000;
  THistoricalEvent reset = event(5000, 0, 0, 0, N);
  reset.absoluteResize = true;
  TEngine e(TModel({10000}, {2}).withGrowth({0.01}).withEvent(reset));
  ASSERT_TRUE(e.built);
  std::vector<double> before = replicate(e, 20000, [&] { return e.tmrca() < 5000 ? 1.0 : 0.0; });
  expectMean(before, 1 - std::exp(-(1 - std::exp(-50.0)) / (0.01 * N)), "meeting before 5000");
}

}  // namespace
