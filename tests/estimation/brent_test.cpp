// Brent's method on functions whose minimum is known, and the step ranges of the
// maximisation's cycles.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "estimation/brent.h"
#include "estimation/step_range.h"

namespace {

// A golden-section search to a tight tolerance: the reference answer.
double goldenSection(const std::function<double(double)>& f, double a, double b) {
  const double g = (std::sqrt(5.0) - 1) / 2;
  double c = b - g * (b - a), d = a + g * (b - a);
  while (b - a > 1e-10) {
    if (f(c) < f(d))
      b = d;
    else
      a = c;
    c = b - g * (b - a);
    d = a + g * (b - a);
  }
  return (a + b) / 2;
}

TEST(Brent, KnownMinimaWithinTheTolerance) {
  const struct {
    const char* name;
    std::function<double(double)> f;
    double a, b, start;
  } cases[] = {
      {"parabola", [](double x) { return (x - 3.7) * (x - 3.7) + 2; }, 0, 10, 1},
      {"absolute value", [](double x) { return std::fabs(x - 42.5); }, 10, 100, 90},
      {"parabola at the edge", [](double x) { return (x - 0.2) * (x - 0.2); }, 0, 1, 0.9},
      {"quartic", [](double x) { return std::pow(x - 1000, 4) - x; }, 500, 2000, 600},
      {"falling to the upper end", [](double x) { return -x; }, 2, 5, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TBrentResult r = brentMinimize(c.f, c.a, c.b, c.start, 1e-5);
    const double reference = goldenSection(c.f, c.a, c.b);
    EXPECT_FALSE(r.tooManyIterations);
    EXPECT_NEAR(r.x, reference, 1e-3 * std::max(1.0, std::fabs(reference)));
    EXPECT_DOUBLE_EQ(r.fx, c.f(r.x));
    EXPECT_LE(r.evaluations, kBrentMaxIterations + 1);
    // Bracketed from the start by a first step far too small, about right, or wider
    // than the whole range: the same minimum.
    for (double share : {1e-4, 0.1, 3.0}) {
      SCOPED_TRACE(share);
      const TBrentResult s = bracketedBrentMinimize(c.f, c.a, c.b, c.start, share * (c.b - c.a),
                                                    1e-5 * std::max(1.0, std::fabs(reference)));
      EXPECT_FALSE(s.tooManyIterations);
      EXPECT_NEAR(s.x, reference, 1e-3 * std::max(1.0, std::fabs(reference)));
      EXPECT_DOUBLE_EQ(s.fx, c.f(s.x));
    }
  }
}

// A noisy function (a likelihood estimated by simulation) still gives an estimate near
// the minimum of its mean, within the noise's reach, and never loops past the limit.
TEST(Brent, NoisyParabolaStaysNearItsMinimum) {
  std::mt19937_64 noise(5);
  std::normal_distribution<double> gauss(0, 0.01);
  const auto f = [&](double x) { return (x - 30) * (x - 30) / 100 + gauss(noise); };
  for (int run = 0; run < 20; ++run) {
    const TBrentResult r = brentMinimize(f, 0, 100, 80, 0.01);
    EXPECT_FALSE(r.tooManyIterations);
    EXPECT_NEAR(r.x, 30, 5);  // (x-30)^2/100 < 0.25: far beyond a few noise deviations
  }
}

TEST(Brent, TolerantComparisons) {
  EXPECT_TRUE(tolerantLessOrEqual(1.00000001, 1.0));
  EXPECT_FALSE(tolerantLessOrEqual(1.001, 1.0));
  EXPECT_TRUE(tolerantGreaterOrEqual(0.99999999, 1.0));
  EXPECT_FALSE(tolerantGreaterOrEqual(0.99, 1.0));
}

TParameter uniformParam(double searchMin, double searchMax, double value, double max) {
  TParameter p;
  p.searchMin = p.min = searchMin;
  p.searchMax = searchMax;
  p.max = max;
  p.value = value;
  p.searchRange = searchMax - searchMin;
  return p;
}

TEST(StepRange, CyclesShrinkTheRangeAroundTheValue) {
  // -L 20 -z 0.01 on [0, 100]: a step of 100 x 0.99 / 19 / 2 = 2.605...; the last cycle
  // searches [49.5, 50.5] around a value inside it.
  TParameter p = uniformParam(0, 100, 50, 100);
  const double delta = 100 * 0.99 / 19 * 0.5;
  TStepRange r = stepRange(p, 19, 20, 0.99);
  EXPECT_NEAR(r.low, 19 * delta, 1e-9);
  EXPECT_NEAR(r.high, 100 - 19 * delta, 1e-9);
  EXPECT_NEAR(r.low, 49.5, 1e-9);
  EXPECT_NEAR(r.high, 50.5, 1e-9);
  // A value below the shrunk range pulls its lower end down to one step below it.
  p.value = 10;
  r = stepRange(p, 10, 20, 0.99);
  EXPECT_NEAR(r.low, 10 - delta, 1e-9);
  // The default -z 1: the whole search range, reaching out to a value beyond it.
  p.value = 120;
  r = stepRange(p, 5, 20, 0);
  EXPECT_DOUBLE_EQ(r.low, 0);
  EXPECT_DOUBLE_EQ(r.high, 120);
  // One cycle: the whole search range.
  p.value = 50;
  r = stepRange(p, 0, 1, 0.99);
  EXPECT_DOUBLE_EQ(r.low, 0);
  EXPECT_DOUBLE_EQ(r.high, 100);
  // A bounded parameter never searches above its maximum.
  p.bounded = true;
  p.value = 120;
  EXPECT_DOUBLE_EQ(stepRange(p, 5, 20, 0).high, 100);
}

TEST(StepRange, LogScaleNeverAboveTheMaximum) {
  TParameter p = uniformParam(100, 100000, 90000, 10000);
  p.distribution = 1;
  const TStepRange r = stepRange(p, 0, 20, 0);
  EXPECT_TRUE(r.logScale);
  EXPECT_DOUBLE_EQ(r.low, 2);
  EXPECT_DOUBLE_EQ(r.high, 4);  // log10 of max, even though the search range goes further
}

TEST(StepRange, SearchMaxWidensNearTheMaximum) {
  TParameter p = uniformParam(0, 1000, 900, 1000);
  EXPECT_DOUBLE_EQ(nextSearchMax(p), 900 + 1000.0 / 3);
  p.value = 700;
  EXPECT_DOUBLE_EQ(nextSearchMax(p), 1000);
  p.value = 1200;
  EXPECT_DOUBLE_EQ(nextSearchMax(p), 1200 + 1000.0 / 3);
  p.bounded = true;
  EXPECT_DOUBLE_EQ(nextSearchMax(p), 1000);
}

}  // namespace
