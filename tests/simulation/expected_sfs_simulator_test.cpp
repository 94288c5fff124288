// The batched expected spectra of frequency data at the library level: the entry points
// of a plain run and of the maximisation, and which accumulator the maximisation empties.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "coalescent/build_deme_collection.h"
#include "foundation/global_random.h"
#include "simulation/expected_sfs_simulator.h"

namespace {

// Two demes exchanging migrants, frequency data: the times vary between genealogies.
constexpr const char* kModel =
    "//two demes\n2\n//sizes\n1000\n500\n//samples\n4\n4\n//growth\n0\n0\n"
    "//matrices\n1\n//matrix 0\n0 0.001\n0.001 0\n//events\n0 events\n"
    "//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-7\n";

TBatchGenerators seededBatchGenerators(int numBatches, uint64_t seed) {
  GlobalRandom::initializeLookUpTables();
  TBatchGenerators generators(static_cast<std::size_t>(numBatches));
  for (std::size_t b = 0; b < generators.size(); ++b) generators[b].InitializeGenerator(seed + b);
  return generators;
}

struct TFreqModel {
  explicit TFreqModel(uint64_t seed) : generators(seededBatchGenerators(3, seed)) {
    switches.consoleOutput = false;
    switches.compDAF = switches.compMAF = true;
    switches.numBatches = 3;
    std::istringstream in(kModel);
    EXPECT_TRUE(settings.readInputFile(in, true, 0, false));
    EXPECT_TRUE(buildDemeCollection(settings, sim.demeCollection));
    EXPECT_TRUE(sim.prepare());
  }
  TBatchGenerators generators;
  TRunSwitches switches;
  TSimSettings settings{switches};
  TExpectedSFSSimulator sim{settings, generators};
};

TEST(ExpectedSFSSimulator, EntryPointsAndTheActiveKind) {
  TFreqModel m(17);
  TExpectedSFSSimulator& sim = m.sim;
  ASSERT_EQ(sim.generateSFSPerSimulationNoRec(30), 1);
  EXPECT_EQ(sim.curEstimationNumber, 1);
  EXPECT_EQ(sim.numGenealogies, 30);
  const long double first = sim.expSFS.expDAF.totTreeLength;
  EXPECT_GT(first, 0);
  EXPECT_EQ(sim.expSFS.expMAF.totTreeLength, first);  // the same branches, folded

  // The maximisation empties the accumulator of the active kind, minor alleles with -m.
  sim.resetActiveSFS();
  EXPECT_EQ(sim.expSFS.expMAF.totTreeLength, 0);
  EXPECT_EQ(sim.expSFS.expDAF.totTreeLength, first);

  // The batch generators go on with their streams: new genealogies, new sums.
  ASSERT_TRUE(sim.generateSFSPerSimulationVer2(30));
  EXPECT_EQ(sim.curEstimationNumber, 2);
  EXPECT_NE(sim.expSFS.expDAF.totTreeLength, first);
}

}  // namespace
