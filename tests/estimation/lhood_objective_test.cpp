// The likelihood objective on common random numbers, set up as an estimation sets it up
// (template, settings, simulator, observed spectrum): with one stream key it is a
// deterministic function of the values, the same whatever the number of threads, and
// each key draws genealogies of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "estimation/brent_minimization.h"
#include "estimation/lhood_objective.h"
#include "support/objective_fixture.h"

namespace {

// One deme of NPOP copies, 10 genes, and a derived-allele spectrum about as a deme of
// 10000 copies would give it over 10^5 sites.
constexpr const char* kTemplate =
    "//one deme\n1\n//size\nNPOP\n//sample\n10\n//growth\n0\n//matrices\n0\n//events\n0\n"
    "//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-7\n";
constexpr const char* kObserved =
    "1 observations\n"
    "d0_0\td0_1\td0_2\td0_3\td0_4\td0_5\td0_6\td0_7\td0_8\td0_9\td0_10\n"
    "98920\t400\t200\t133\t100\t80\t67\t57\t50\t44\t0\n";

// The objective of that deme, starting at a size of 10000, 2000 genealogies per
// evaluation, in a scratch folder of its own.
struct TDemeSizeObjective : TObjectiveFixture {
  TDemeSizeObjective(const std::string& name, int threads)
      : TObjectiveFixture(std::string(ORV_SCRATCH) + "/" + name, kTemplate,
                          "[PARAMETERS]\n1 NPOP logunif 1000 100000 output\n",
                          {{"model_DAFpop0.obs", kObserved}}, 10000, threads, 2000) {}
};

const std::vector<double> kSizes = {10000, 7000, 10000, 14000, 7000};

// Within one key, values met again (as a Brent step meets them) give the very same
// likelihood, whatever was evaluated in between and whatever the number of threads; a
// second key draws other genealogies, so other likelihoods, within the Monte-Carlo error.
TEST(LhoodObjective, CommonStreamsMakeTheLikelihoodAFunctionOfTheValues) {
  std::vector<std::vector<double>> byThreads;
  for (int threads : {1, 2}) {
    TDemeSizeObjective f("lhood_objective_" + std::to_string(threads), threads);
    ASSERT_TRUE(f.ok);
    f.objective.useCommonStreams(stepStreamKey(3, 0));
    std::vector<double> values;
    for (double size : kSizes) values.push_back(f.lhoodAt(size));
    for (double v : values) ASSERT_GT(v, kWorstLhood);
    EXPECT_EQ(values[0], values[2]);
    EXPECT_EQ(values[1], values[4]);
    EXPECT_NE(values[0], values[1]);
    f.objective.useCommonStreams(stepStreamKey(3, 1));
    const double otherKey = f.lhoodAt(10000);
    EXPECT_NE(otherKey, values[0]);
    EXPECT_NEAR(otherKey, values[0], 5.0);
    byThreads.push_back(values);
  }
  EXPECT_EQ(byThreads[0], byThreads[1]);
}

// Without common streams every evaluation draws new genealogies.
TEST(LhoodObjective, FreshStreamsAtEveryEvaluationWithoutAKey) {
  TDemeSizeObjective f("lhood_objective_fresh", 1);
  ASSERT_TRUE(f.ok);
  const double first = f.lhoodAt(10000);
  const double second = f.lhoodAt(10000);
  EXPECT_NE(first, second);
  EXPECT_NEAR(first, second, 5.0);
}

}  // namespace
