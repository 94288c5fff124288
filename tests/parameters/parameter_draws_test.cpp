// Draws from the priors: the distribution of uniform and log-uniform parameters (fixed
// seed, tolerance of four standard errors), bounds named by parameters, parameter-range
// parameters and the complex parameters computed from the drawn values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "foundation/global_random.h"
#include "param_fixture.h"
#include "parameters/sample_parameters.h"

namespace {

constexpr int kDraws = 20000;

TSampleParameters readModel(const std::string& text) {
  TSampleParameters set;
  std::istringstream in(text);
  EXPECT_TRUE(set.readEstimationFile(in));
  return set;
}

// A log-uniform parameter on 1 … 10000 is uniform in log10 on 0 … 4: its mean is 2 and
// each unit interval holds a quarter of the draws.
TEST(ParameterDraws, LogUniformIsUniformInLog10) {
  TSampleParameters set = readModel("[PARAMETERS]\n0 N logunif 1 10000\n");
  GlobalRandom generator;
  generator.InitializeGenerator(20261213);
  double sum = 0;
  int inBin[4] = {0, 0, 0, 0};
  for (int k = 0; k < kDraws; ++k) {
    set.drawParameterValues(generator);
    const double x = std::log10(set.params[0].value);
    ASSERT_GE(x, 0);
    ASSERT_LE(x, 4);
    sum += x;
    ++inBin[std::min(3, static_cast<int>(x))];
  }
  const double meanSE = 4 / std::sqrt(12.0 * kDraws);
  EXPECT_NEAR(sum / kDraws, 2, 4 * meanSE);
  const double binSE = std::sqrt(0.25 * 0.75 / kDraws);
  for (int b = 0; b < 4; ++b) EXPECT_NEAR(inBin[b] / double(kDraws), 0.25, 4 * binSE) << b;
}

TEST(ParameterDraws, UniformMeanAndRange) {
  TSampleParameters set = readModel("[PARAMETERS]\n0 T unif 5000 1000\n");
  GlobalRandom generator;
  generator.InitializeGenerator(7);
  double sum = 0;
  for (int k = 0; k < kDraws; ++k) {
    set.drawParameterValues(generator);
    const double t = set.params[0].value;
    ASSERT_GE(t, 1000);
    ASSERT_LE(t, 5000);
    EXPECT_DOUBLE_EQ(t, 1000 + 4000 * set.params[0].uniformDraw);
    sum += t;
  }
  EXPECT_NEAR(sum / kDraws, 3000, 4 * 4000 / std::sqrt(12.0 * kDraws));
}

// Bounds named by parameters are their current values; a parameter-range parameter lies
// between its bounds; complex parameters see the new values; fixed and one-point
// parameters keep their values.
TEST(ParameterDraws, DependentParametersFollowTheDraw) {
  TSampleParameters set = readModel(
      "[PARAMETERS]\n"
      "1 TLOW unif 10 100\n"
      "1 THIGH unif 200 300\n"
      "1 TSPLIT unif THIGH TLOW paraminrange\n"
      "0 MU unif 0 TLOW\n"
      "0 ONE unif 5 5\n"
      "0 KEPT unif 0 1\n"
      "[COMPLEX PARAMETERS]\n"
      "0 TWICE = TSPLIT * 2\n");
  ASSERT_EQ(set.params.size(), 8u);
  enum { kLow, kHigh, kHidden, kMu, kOne, kKept, kSplit, kTwice };
  set.params[kKept].fixed = true;
  set.params[kKept].value = 42;
  GlobalRandom generator;
  generator.InitializeGenerator(3);
  for (int k = 0; k < 200; ++k) {
    set.drawParameterValues(generator);
    const auto& p = set.params;
    const double low = p[kLow].value, high = p[kHigh].value, split = p[kSplit].value;
    EXPECT_GE(split, low);
    EXPECT_LE(split, high);
    EXPECT_DOUBLE_EQ(split, low + (high - low) * p[kHidden].uniformDraw);
    EXPECT_DOUBLE_EQ(p[kHidden].min, low);
    EXPECT_DOUBLE_EQ(p[kHidden].max, high);
    EXPECT_DOUBLE_EQ(p[kHidden].value, split);
    EXPECT_DOUBLE_EQ(p[kMu].max, low);
    EXPECT_LE(p[kMu].value, low);
    EXPECT_DOUBLE_EQ(p[kOne].value, 5);
    EXPECT_DOUBLE_EQ(p[kKept].value, 42);
    EXPECT_DOUBLE_EQ(p[kTwice].value, 2 * split);
  }
}

TEST(ParameterDraws, NegativeRangeIsReported) {
  TSampleParameters set = readModel(
      "[PARAMETERS]\n"
      "0 HIGH unif 10 20\n"
      "0 LOW unif HIGH 5\n");
  GlobalRandom generator;
  generator.InitializeGenerator(11);
  TStreamCapture err(std::cerr);
  set.drawParameterValues(generator);
  EXPECT_EQ(err.text(), "Parameter initial range is negative\n");
}

}  // namespace
