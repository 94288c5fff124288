// Genealogies of frequency data: once a lone deme of constant size holds every lineage
// left, with no migration or event to come, its coalescences happen at their expected
// times; before that, and in growing demes, the times are drawn as in any genealogy.
#include <cmath>
#include <set>
#include <utility>

#include "engine_fixture.h"

namespace {

using coaltest::event;
using coaltest::moments;
using coaltest::replicate;
using coaltest::TEngine;
using coaltest::TModel;

// Time of every coalescence of the current genealogy in generations, in their order of
// creation: entry m leaves n - 1 - m lineages.
std::vector<double> coalescenceTimes(const TEngine& e) {
  std::vector<double> times;
  const TTree& tree = e.demes.tree;
  for (int m = 0; m < tree.numCoalescences; ++m)
    times.push_back(tree.nodes[static_cast<std::size_t>(tree.numTips + m)].time *
                    TDemeCollection::CTTimeUnit);
  return times;
}

TEST(FreqDataGenealogy, LoneConstantDemeCoalescesAtExpectedTimes) {
  // Two genes in N copies: the pair meets after exactly N generations.
  const double N = 1000;
  TEngine pair(TModel({1000}, {2}));
  ASSERT_TRUE(pair.built);
  for (double t : replicate(
           pair, 100, [&] { return pair.tmrca(); }, true))
    EXPECT_NEAR(t, N, 1e-9 * N);

  // Six genes: the coalescence leaving k - 1 lineages comes after the expected waits
  // 2S / (j (j - 1)) of j = n down to k, in every genealogy; the topology still varies.
  const int n = 6;
  TEngine six(TModel({1000}, {n}));
  ASSERT_TRUE(six.built);
  std::vector<double> expected;
  double t = 0;
  for (int j = n; j >= 2; --j) expected.push_back(t += 2 * N / (j * (j - 1.0)));
  std::set<std::pair<int, int>> firstPairs;
  replicate(
      six, 200,
      [&] {
        const std::vector<double> times = coalescenceTimes(six);
        EXPECT_EQ(times.size(), expected.size());
        for (std::size_t m = 0; m < times.size() && m < expected.size(); ++m)
          EXPECT_NEAR(times[m], expected[m], 1e-9 * N) << "coalescence " << m;
        const TNode& first = six.demes.tree.nodes[static_cast<std::size_t>(n)];
        firstPairs.insert(std::minmax(first.desc1->nodeIndex, first.desc2->nodeIndex));
        return 0.0;
      },
      true);
  // 15 pairs may come first, each with probability 1/15.
  EXPECT_GE(firstPairs.size(), 10u);
}

// Models where the lone-deme completion takes over from drawn times, or never comes:
// the frequency-data builder must keep the mean TMRCA of the regular one and, where
// known, of the theory (0 when not known).
TEST(FreqDataGenealogy, MeanTmrcaOfTheRegularBuilder) {
  const double m = 0.0005;
  struct Case {
    const char* name;
    TModel model;
    double theory;
  } cases[] = {
      // Backwards the deme shrinks at rate 0.001 for ever: every time is drawn.
      {"growing deme, 2 genes", TModel({10000}, {2}).withGrowth({-0.001}),
       coaltest::expectedPairTime([](double t) { return 10000 * std::exp(-0.001 * t); }, 20000)},
      {"growing deme, 5 genes", TModel({10000}, {5}).withGrowth({-0.001}), 0},
      // Growth stops at 10000: a pair not met by then waits exactly the size left there.
      {"growth stopped by an event",
       TModel({20000}, {2}).withGrowth({-0.0002}).withEvent(event(10000, 0, 0, 0, 1)),
       coaltest::expectedPairTime(
           [](double t) { return 20000 * std::exp(-0.0002 * std::min(t, 10000.0)); }, 200000)},
      // Migrants go one way only: the lineage of the source joins the sink after a mean
      // 1 / m, then the pair meets after a mean N.
      {"one-way migration, 1 + 1 genes", TModel({1000, 1000}, {1, 1}).withMatrix({{0, m}, {0, 0}}),
       1 / m + 1000},
      {"one-way migration, 3 + 3 genes", TModel({1000, 1000}, {3, 3}).withMatrix({{0, m}, {0, 0}}),
       0},
      // Two-way migration until the demes merge and migration stops at 500.
      {"migration, then a merge",
       TModel({1000, 2000}, {3, 3})
           .withMatrix({{0, m}, {m, 0}})
           .withMatrix({{0, 0}, {0, 0}})
           .withEvent(event(500, 1, 0, 1, 1, 0, 1)),
       0},
  };
  const int reps = 20000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEngine regular(c.model, 11), freq(c.model, 12);
    ASSERT_TRUE(regular.built);
    ASSERT_TRUE(freq.built);
    const std::vector<double> drawn = replicate(regular, reps, [&] { return regular.tmrca(); });
    const std::vector<double> completed = replicate(
        freq, reps, [&] { return freq.tmrca(); }, true);
    const coaltest::TMoments a = moments(drawn), b = moments(completed);
    // Times drawn before the completion vary from genealogy to genealogy.
    EXPECT_GT(b.se, 0);
    EXPECT_NEAR(b.mean, a.mean, 4 * std::hypot(a.se, b.se));
    if (c.theory > 0) {
      EXPECT_NEAR(b.mean, c.theory, 4 * b.se);
    }
  }
}

}  // namespace
