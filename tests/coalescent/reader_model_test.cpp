// A model read from parameter-file text by the reader runs through the engine: the
// deme collection built from the reader's records agrees with what the file says.
#include <sstream>

#include "engine_fixture.h"

namespace {

// Deme 1 was sampled 500.5 generations ago; deme 0's lineages join deme 1 at 100, and
// deme 1 is resized to 400 copies at generation 500, half a generation before its sample.
const char* kParText =
    "//Parameters\n"
    "2 demes\n"
    "//sizes\n"
    "1000\n"
    "1000\n"
    "//samples and ages\n"
    "1\n"
    "1 500.5\n"
    "//growth\n"
    "0\n"
    "0\n"
    "//matrices\n"
    "0\n"
    "//events\n"
    "2 historical events\n"
    "100 0 1 1 1 keep keep\n"
    "500 1 1 0 0.4 keep keep\n"
    "//chromosomes\n"
    "1 0\n"
    "//blocks\n"
    "1\n"
    "//block\n"
    "DNA 100 0 1e-8 0.33\n";

TEST(ReaderModel, DatedSampleFromAParameterFile) {
  TRunSwitches quiet;
  quiet.consoleOutput = false;
  TSimSettings settings(quiet);
  std::istringstream in(kParText);
  ASSERT_TRUE(settings.readInputFile(in, true, 0, false));
  TDemeCollection demes;
  ASSERT_TRUE(buildDemeCollection(settings, demes));
  ASSERT_EQ(demes.numEvents, 3);
  // The activation at 500.5 follows the file event at 500.
  EXPECT_FALSE(demes.events[1].activatesSample);
  EXPECT_TRUE(demes.events[2].activatesSample);
  EXPECT_DOUBLE_EQ(demes.events[2].timeCT * TDemeCollection::CTTimeUnit, 500.5);
  EXPECT_EQ(demes.tree.numSites, 0);
  EXPECT_EQ(demes.numSites, 100);
  coaltest::sharedTables();
  GlobalRandom generator;
  generator.InitializeGenerator(5);
  demes.random = &generator;
  std::vector<double> times;
  for (int r = 0; r < 20000; ++r) {
    ASSERT_EQ(demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    times.push_back(demes.tree.root->time * TDemeCollection::CTTimeUnit);
  }
  coaltest::TMoments m = coaltest::moments(times);
  EXPECT_NEAR(m.mean, 500.5 + 400, 4 * m.se);
}

}  // namespace
