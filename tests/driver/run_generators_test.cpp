// The generators of a run: seeded from separate streams of the run seed, and the
// logarithm tables they read stay valid whatever other runs are set up and ended in
// the same process.
#include <gtest/gtest.h>

#include <vector>

#include "driver/run_seed.h"
#include "model/sim_settings.h"

namespace {

// Small batches, so that a few hundred draws refill them several times.
constexpr int kBatchLength = 64;

class RunGenerators : public ::testing::Test {
 protected:
  void SetUp() override {
    switches.numRanNumToKeep = kBatchLength;
    switches.numBatches = 3;
  }
  TRunSwitches switches;
};

std::vector<float> logDraws(GlobalRandom& g, int n) {
  std::vector<float> draws;
  for (int i = 0; i < n; ++i) draws.push_back(g.logNormalizedFlatDistributionValue());
  return draws;
}

// A generator seeded with `seed` outside any run.
std::vector<float> referenceLogDraws(uint64_t seed, int n) {
  GlobalRandom g;
  g.InitializeGenerator(seed, kBatchLength);
  return logDraws(g, n);
}

TEST_F(RunGenerators, MasterAndBatchesUseSeparateStreams) {
  TRunGenerators generators(77, switches);
  EXPECT_EQ(logDraws(generators.master, 200), referenceLogDraws(deriveStreamSeed(77, 0), 200));
  ASSERT_EQ(generators.batches.size(), static_cast<std::size_t>(switches.numBatches));
  for (int k = 0; k < switches.numBatches; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(logDraws(generators.batches[static_cast<std::size_t>(k)], 200),
              referenceLogDraws(deriveStreamSeed(77, static_cast<uint64_t>(k) + 1), 200));
  }
}

// A generator made outside the run set-ups (an estimation's, a test's) keeps drawing
// from valid tables after runs are set up and ended around it, and a second run set up
// in the process draws what the first did.
TEST_F(RunGenerators, TablesOutliveEveryRunSetUp) {
  const std::vector<float> expected = referenceLogDraws(5, 500);
  GlobalRandom outside;
  outside.InitializeGenerator(5, kBatchLength);
  std::vector<float> drawn = logDraws(outside, 100);

  std::vector<float> firstRun;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    TRunGenerators generators(9, switches);
    const std::vector<float> draws = logDraws(generators.batches[0], 300);
    if (run == 0)
      firstRun = draws;
    else
      EXPECT_EQ(draws, firstRun);
    // A run set up and ended inside this one (an estimation's batches).
    { TRunGenerators inner(10, switches); }
    const std::vector<float> more = logDraws(outside, 200);
    drawn.insert(drawn.end(), more.begin(), more.end());
    EXPECT_EQ(logDraws(generators.master, 300), referenceLogDraws(deriveStreamSeed(9, 0), 300));
  }
  EXPECT_EQ(drawn, expected);
}

}  // namespace
