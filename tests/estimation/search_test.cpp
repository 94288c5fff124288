// The cycles of the maximisation on a synthetic objective (a smooth function of the
// values, no simulation): the search reaches its known maximum, leaves fixed
// parameters where they are, goes back to the best values after cycles without
// improvement, and stops moving the reference parameters after minLoops cycles; the
// conjugate-direction search reaches the top of a narrow ridge and ends once a cycle
// gains nothing more.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "estimation/brent_minimization.h"

namespace {

// Two simple parameters, A (uniform) and B (log-uniform), and a complex one derived
// from them.
constexpr const char* kParameters =
    "[PARAMETERS]\n"
    "0 A unif 0 10 output bounded\n"
    "0 B logunif 1 10000 output bounded\n"
    "[COMPLEX PARAMETERS]\n"
    "0 C = A+B output\n";

// Brent's comparisons treat likelihoods within a relative 1e-7 as equal: away from a
// likelihood of 0 the estimates are that much less sharp.
constexpr double kValueTolerance = 1e-2;

// Genealogies per likelihood grow by 5000 per cycle from 0: the objective reads its
// cycle from them.
constexpr int kSimsPerCycle = 5000;

// The log-likelihood -(A - peakA)^2 - (log10 B - 2)^2 + level, where cycle c may move
// the peak of A and lower the level (an objective whose later cycles can bring no
// improvement).
struct TSmoothObjective : TObjective {
  struct TEvaluation {
    int cycle;
    double a, b, c;
    uint64_t key;  // the common streams in force (0: none)
  };
  double lhood(const TSampleParameters& p) override {
    const int cycle = sims / kSimsPerCycle;
    const double a = p.params[0].value, b = p.params[1].value;
    evaluations.push_back({cycle, a, b, p.params[2].value, key});
    const bool moved = cycle >= movedFrom && cycle < movedUntil;
    const double peakA = moved ? 7 : 3;
    const double level = moved ? -10 : 0;
    return level - (a - peakA) * (a - peakA) - (std::log10(b) - 2) * (std::log10(b) - 2);
  }
  void setSimsPerLhood(int s) override { sims = s; }
  void useCommonStreams(uint64_t k) override { key = k; }
  void leaveOutMonoSites() override {
    ++monoLeftOut;
    monoLeftOutAtCycle = sims / kSimsPerCycle;
  }

  int sims = 0;
  int movedFrom = 1000, movedUntil = 1000;  // cycles with the moved, lower peak
  std::vector<TEvaluation> evaluations;
  int monoLeftOut = 0;
  int monoLeftOutAtCycle = -1;
  uint64_t key = 0;
};

struct TSearchFixture {
  TSearchFixture() {
    std::istringstream in(kParameters);
    EXPECT_TRUE(params.readEstimationFile(in));
    params.params[0].value = 8;
    params.params[1].value = 5000;
    params.computeComplexParameters();
    options.simsPerLhood = 0;
    options.maxSimsPerLhood = 1000000;
    options.numLoops = 4;
    options.minLoops = 4;
    options.tol = 1e-5;
    options.console = false;
  }
  // Runs the search from the current values; false when it ended early.
  bool run() {
    TBrentMinimization b(objective, params, options, lines);
    if (stop) b.stopRequested = stop;
    const bool ok = b.run(objective.lhood(params));
    best = b.bestParams;
    bestLhood = b.bestLhood;
    stopped = b.stopped;
    fatal = b.fatal;
    return ok;
  }
  double bestValue(int i) const { return best.params[static_cast<std::size_t>(i)].value; }
  // The evaluations of cycle c.
  std::vector<TSmoothObjective::TEvaluation> ofCycle(int c) const {
    std::vector<TSmoothObjective::TEvaluation> list;
    for (const auto& e : objective.evaluations)
      if (e.cycle == c) list.push_back(e);
    return list;
  }

  TSampleParameters params;
  TSmoothObjective objective;
  TSearchOptions options;
  std::ostringstream lines;
  TSampleParameters best;
  double bestLhood = 0;
  std::function<bool()> stop;  // the search's stop request, when given
  bool stopped = false;
  bool fatal = false;
};

int countLines(const std::string& text) {
  int n = 0;
  for (char ch : text) n += ch == '\n';
  return n;
}

TEST(Search, ReachesTheMaximumOfASmoothObjective) {
  TSearchFixture f;
  ASSERT_TRUE(f.run());
  EXPECT_NEAR(f.bestValue(0), 3, kValueTolerance);
  EXPECT_NEAR(std::log10(f.bestValue(1)), 2, kValueTolerance);
  EXPECT_NEAR(f.bestLhood, 0, 1e-5);
  // The complex parameter follows the simple ones, in the best set and at every
  // evaluation.
  EXPECT_DOUBLE_EQ(f.bestValue(2), f.bestValue(0) + f.bestValue(1));
  for (const auto& e : f.objective.evaluations) EXPECT_DOUBLE_EQ(e.c, e.a + e.b);
  // One line per Brent step: two parameters in each of four cycles.
  EXPECT_EQ(countLines(f.lines.str()), 8);
  EXPECT_EQ(f.objective.monoLeftOut, 0);
}

// The default search: each Brent step's evaluations share the streams of their cycle
// and parameter (common random numbers), one key per step, and the tolerance relative to
// the prior range still reaches the maximum; the lines count the evaluations.
TEST(Search, CommonStreamsGiveEachStepItsOwnKey) {
  TSearchFixture f;
  f.options = withCommonStreams(f.options);
  f.options.tol = 0.01;
  ASSERT_TRUE(f.run());
  EXPECT_NEAR(f.bestValue(0), 3, kValueTolerance);
  EXPECT_NEAR(std::log10(f.bestValue(1)), 2, kValueTolerance);
  const std::vector<TSmoothObjective::TEvaluation>& all = f.objective.evaluations;
  ASSERT_GT(all.size(), 1u);
  std::vector<uint64_t> keys;
  for (std::size_t e = 1; e < all.size(); ++e)
    if (keys.empty() || keys.back() != all[e].key) keys.push_back(all[e].key);
  std::vector<uint64_t> expected;
  for (int c = 0; c < f.options.numLoops; ++c)
    for (int i = 0; i < 2; ++i) expected.push_back(stepStreamKey(c, i));
  EXPECT_EQ(keys, expected);
  // Every line ends with the evaluations so far: the last with all but the first one.
  const std::string text = f.lines.str();
  const std::string last = text.substr(text.rfind('\t', text.size() - 2) + 1);
  EXPECT_EQ(std::stoul(last), all.size() - 1);
}

TEST(Search, FixedParametersStayPut) {
  TSearchFixture f;
  f.params.params[0].fixed = true;
  ASSERT_TRUE(f.run());
  EXPECT_EQ(f.bestValue(0), 8);
  EXPECT_EQ(f.params.params[0].value, 8);
  for (const auto& e : f.objective.evaluations) EXPECT_EQ(e.a, 8);
  EXPECT_NEAR(std::log10(f.bestValue(1)), 2, kValueTolerance);
  EXPECT_EQ(countLines(f.lines.str()), 4);  // B alone is optimised
}

// Cycle 1 has a lower objective peaking elsewhere: it moves the working set to A = 7
// without improving on the best.  With a reset after one such cycle, cycle 2 starts
// again from the best values; without one, from where cycle 1 left them.
TEST(Search, ResetAfterNoImprovementRestoresTheBestValues) {
  const struct {
    int resetAfter;
    double firstAOfCycle2;
  } cases[] = {{1, 3}, {0, 7}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.resetAfter);
    TSearchFixture f;
    f.objective.movedFrom = 1;
    f.objective.movedUntil = 2;
    f.options.resetAfter = k.resetAfter;
    ASSERT_TRUE(f.run());
    const auto cycle1 = f.ofCycle(1);
    ASSERT_FALSE(cycle1.empty());
    EXPECT_NEAR(cycle1.back().a, 7, kValueTolerance);
    const auto cycle2 = f.ofCycle(2);
    ASSERT_FALSE(cycle2.empty());
    EXPECT_NEAR(cycle2.front().a, k.firstAOfCycle2, kValueTolerance);
    // The best values are those of cycle 0, never the lower peak.
    EXPECT_NEAR(f.bestValue(0), 3, kValueTolerance);
    EXPECT_NEAR(f.bestLhood, 0, 1e-5);
  }
}

// From cycle minLoops on, the reference parameter A stays at its best value and the
// objective leaves the monomorphic sites out; B goes on moving.
TEST(Search, ReferenceParametersAreLeftOutAfterMinLoops) {
  TSearchFixture f;
  f.params.params[0].reference = true;
  f.options.minLoops = 2;
  f.options.numLoops = 4;
  // The peak of A moves from cycle 2 on: a search still moving A would follow it.
  f.objective.movedFrom = 2;
  f.objective.movedUntil = 1000;
  ASSERT_TRUE(f.run());
  EXPECT_EQ(f.objective.monoLeftOut, 1);
  EXPECT_EQ(f.objective.monoLeftOutAtCycle, 2);
  for (int c = 2; c < 4; ++c) {
    const auto list = f.ofCycle(c);
    ASSERT_FALSE(list.empty());
    for (const auto& e : list) EXPECT_NEAR(e.a, 3, kValueTolerance);
    for (const auto& e : list) EXPECT_EQ(e.a, list.front().a);
  }
  // Two steps in each of the first two cycles, then B alone.
  EXPECT_EQ(countLines(f.lines.str()), 6);
}

// A stop request ends the search at the next evaluation: the Brent step under way is
// dropped whole, the steps before it are the lines of an uninterrupted search, and no
// likelihood is computed after the request.
TEST(Search, StopRequestEndsTheSearchAtTheNextEvaluation) {
  TSearchFixture reference;
  reference.options = withCommonStreams(reference.options);
  ASSERT_TRUE(reference.run());
  // The evaluations each step line ends with (its count excludes the initial one).
  std::vector<std::string> referenceLines;
  std::vector<std::size_t> evaluationsAtLine;
  {
    std::istringstream in(reference.lines.str());
    for (std::string line; std::getline(in, line);) {
      referenceLines.push_back(line);
      evaluationsAtLine.push_back(std::stoul(line.substr(line.rfind('\t') + 1)) + 1);
    }
  }
  ASSERT_EQ(referenceLines.size(), 8u);
  // Requests after the initial likelihood, inside the first step, at the last
  // evaluation of the third step, and within the last step.
  const std::size_t stopAfter[] = {1, 2, evaluationsAtLine[2], evaluationsAtLine[7] - 1};
  for (std::size_t n : stopAfter) {
    SCOPED_TRACE(n);
    TSearchFixture f;
    f.options = withCommonStreams(f.options);
    f.stop = [&f, n] { return f.objective.evaluations.size() >= n; };
    EXPECT_FALSE(f.run());
    EXPECT_TRUE(f.stopped);
    EXPECT_FALSE(f.fatal);
    EXPECT_EQ(f.objective.evaluations.size(), n);
    std::string expected;
    for (std::size_t i = 0; i < referenceLines.size() && evaluationsAtLine[i] < n; ++i)
      expected += referenceLines[i] + "\n";
    EXPECT_EQ(f.lines.str(), expected);
  }
}

// Three log-uniform parameters whose log10 values u, v, w give the log-likelihood
//   -1000 (u - w - 0.5)^2 - (u + w - 5.5)^2 - (v - 2)^2,
// a ridge along u = w + 0.5 (curvatures 1000 across it and 1 along it), highest at
// u = 3, v = 2, w = 2.5; a fourth parameter is fixed.  Steps of one parameter at a
// time cross such a ridge in tiny steps.
struct TRidgeObjective : TObjective {
  double lhood(const TSampleParameters& p) override {
    keys.push_back(key);
    fixedValues.push_back(p.params[3].value);
    const double u = std::log10(p.params[0].value), v = std::log10(p.params[1].value),
                 w = std::log10(p.params[2].value);
    return -1000 * (u - w - 0.5) * (u - w - 0.5) - (u + w - 5.5) * (u + w - 5.5) -
           (v - 2) * (v - 2);
  }
  void useCommonStreams(uint64_t k) override { key = k; }
  uint64_t key = 0;
  std::vector<uint64_t> keys;
  std::vector<double> fixedValues;
};

struct TRidgeSearch {
  TRidgeSearch() {
    std::istringstream in(
        "[PARAMETERS]\n0 U logunif 10 100000 output bounded\n"
        "0 V logunif 10 100000 output bounded\n0 W logunif 10 100000 output bounded\n"
        "0 F unif 0 1 output bounded\n");
    EXPECT_TRUE(params.readEstimationFile(in));
    // Far down the ridge's side: u = 1.5, v = 4.5, w = 4.
    const double start[] = {std::pow(10.0, 1.5), std::pow(10.0, 4.5), 1e4, 0.25};
    for (int i = 0; i < 4; ++i) params.params[static_cast<std::size_t>(i)].value = start[i];
    params.params[3].fixed = true;
    options.simsPerLhood = options.maxSimsPerLhood = 1000;
    options.numLoops = 20;
    options.minLoops = 20;
    options.tol = 0.001;
    options.console = false;
    options = withConjugateDirections(options);
    objective.key = 7;
  }
  bool run() {
    TBrentMinimization b(objective, params, options, lines);
    const bool ok = b.run(objective.lhood(params));
    best = b.bestParams;
    bestLhood = b.bestLhood;
    return ok;
  }
  double logValue(int i) const {
    return std::log10(best.params[static_cast<std::size_t>(i)].value);
  }

  TSampleParameters params;
  TRidgeObjective objective;
  TSearchOptions options;
  std::ostringstream lines;
  TSampleParameters best;
  double bestLhood = 0;
};

TEST(ConjugateDirections, ReachTheTopOfANarrowRidge) {
  TRidgeSearch r;
  ASSERT_TRUE(r.run());
  // A line search ends within tol x the box / 20 (a 1e-4 of the width of 4 log10 units).
  EXPECT_NEAR(r.logValue(0), 3, 0.01);
  EXPECT_NEAR(r.logValue(1), 2, 0.01);
  EXPECT_NEAR(r.logValue(2), 2.5, 0.01);
  EXPECT_NEAR(r.bestLhood, 0, 1e-3);
  // The fixed parameter never moves, and every evaluation draws on the streams of the
  // initial likelihood: one smooth surface for the whole search.
  EXPECT_EQ(r.best.params[3].value, 0.25);
  for (double v : r.objective.fixedValues) EXPECT_EQ(v, 0.25);
  for (uint64_t k : r.objective.keys) EXPECT_EQ(k, 7u);
  // The same ridge defeats the cycles of single parameters in as many cycles.
  TRidgeSearch coordinates;
  coordinates.options.conjugateDirections = false;
  ASSERT_TRUE(coordinates.run());
  EXPECT_LT(coordinates.bestLhood, -0.1);
}

// A search whose cycles gain less than kConvergedGain ends before its last cycle, unless
// the minimal cycles ask for them all; one line per line search.
TEST(ConjugateDirections, EndWhenACycleGainsNothingMore) {
  for (int least : {1, 20}) {
    SCOPED_TRACE(least);
    TRidgeSearch r;
    r.options.leastLoops = least;
    TBrentMinimization b(r.objective, r.params, r.options, r.lines);
    ASSERT_TRUE(b.run(r.objective.lhood(r.params)));
    EXPECT_EQ(b.cycle + 1 < 20, least == 1);
    EXPECT_NEAR(b.bestLhood, 0, 1e-3);
    EXPECT_EQ(countLines(r.lines.str()), b.stepsDone);
  }
}

// A complex parameter that cannot be computed for the values tried (a logarithm of
// A - 5 once A falls below 5) ends the search as a fault: no likelihood is computed for
// those values, and no step of A is written.
TEST(Search, ComplexParameterThatCannotBeComputedEndsTheSearch) {
  TSearchFixture f;
  std::istringstream in(
      "[PARAMETERS]\n0 A unif 0 10 output bounded\n0 B logunif 1 10000 output bounded\n"
      "[COMPLEX PARAMETERS]\n0 D = A-5 hide\n0 C = log(D) output\n");
  f.params = TSampleParameters();
  ASSERT_TRUE(f.params.readEstimationFile(in));
  f.params.params[0].value = 8;
  f.params.params[1].value = 5000;
  ASSERT_TRUE(f.params.computeComplexParameters());
  EXPECT_FALSE(f.run());
  EXPECT_TRUE(f.fatal);
  EXPECT_FALSE(f.stopped);
  for (const auto& e : f.objective.evaluations) EXPECT_GT(e.a, 5);
  EXPECT_EQ(f.lines.str(), "");
}

}  // namespace
