// The records a parameter file fills: demes, pools, dated samples, events, matrices,
// blocks and their totals, and that reading again rebuilds them rather than appending.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "par_test_util.h"

namespace {

class ParFileRecords : public ::testing::Test {
 protected:
  void SetUp() override { resetConsoleFormat(); }
  TRunSwitches switches = quietSwitches();
  TSimSettings s{switches};
  std::string err;
};

TEST_F(ParFileRecords, ExampleModel) {
  std::ifstream in(ORV_EXAMPLES "/two_demes.par");
  TCapture capture;
  ASSERT_TRUE(s.readInputFile(in, true, 0, false)) << capture.err.str();
  EXPECT_EQ(s.numDemes, 2);
  EXPECT_EQ(s.demeSizes[1], 10000);
  EXPECT_EQ(s.totSampleSize, 20);
  EXPECT_EQ(s.numMigMat, 2);
  ASSERT_EQ(s.migrMatrices.GetItemsInContainer(), 2);
  EXPECT_DOUBLE_EQ(s.migrMatrices[0][0][1], 500);
  EXPECT_DOUBLE_EQ(s.migrMatrices[1][1][0], 0);
  ASSERT_EQ(s.numEvents, 1);
  EXPECT_EQ(s.events[0].time, 2000);
  EXPECT_EQ(s.events[0].newMigrMatrix, 1);
  EXPECT_EQ(s.deathTimes[1], 2000);
  EXPECT_EQ(s.deathTimes[0], 0);
  EXPECT_EQ(s.numIndependentChroms, 10);
  EXPECT_EQ(s.numChromStructures, 1);
  ASSERT_EQ(s.blocks[0].GetItemsInContainer(), 1);
  EXPECT_EQ(s.blocks[0][0].dataType, DNA);
  EXPECT_EQ(s.blocks[0][0].numSites, 1000);
  EXPECT_DOUBLE_EQ(s.totMutRate[0], 1000 * 2.5e-8);
  EXPECT_FALSE(s.isPopGrowthInParFile);
}

TEST_F(ParFileRecords, PoolsAndConnections) {
  TParText t;
  t.numDemes = "4";
  // The pool is the number after the keyword, not after the first letter l of the line.
  t.demes = {"1000 nopossibleconnection sfspool 2", "1000", "500 sfspool=1",
             "800 findbestconnection"};
  t.samples = {"5", "5", "0", "4 120.7"};
  t.growth = {"0", "0", "0", "0"};
  ASSERT_TRUE(readText(s, t.text(), &err)) << err;
  EXPECT_TRUE(s.foundSFSPool);
  EXPECT_EQ(s.sfsPools, (std::vector<int>{2, -1, -1, -1}));
  EXPECT_EQ(s.numSFSPools, 1);
  ASSERT_EQ(s.connectablePops.GetItemsInContainer(), 2);
  EXPECT_EQ(s.connectablePops[0], 1);
  EXPECT_EQ(s.connectablePops[1], 2);
  EXPECT_TRUE(s.popToConnectFound);
  EXPECT_EQ(s.popToConnect, 3);
  EXPECT_TRUE(s.findBestConnection);
  EXPECT_EQ(s.popToConnectAge, 120);

  // Without sfspool the sampled demes are numbered in order, and every list the
  // previous reading filled is rebuilt.
  TParText plain;
  plain.numDemes = "3";
  plain.demes = {"1000", "1000", "1000 connectionscan"};
  plain.samples = {"5", "0", "3"};
  plain.growth = {"0", "0", "0"};
  ASSERT_TRUE(readText(s, plain.text(), &err)) << err;
  EXPECT_FALSE(s.foundSFSPool);
  EXPECT_EQ(s.sfsPools, (std::vector<int>{0, -1, 1}));
  EXPECT_EQ(s.numSFSPools, 2);
  EXPECT_EQ(s.connectablePops.GetItemsInContainer(), 2);
  EXPECT_EQ(s.popToConnect, 2);
  EXPECT_FALSE(s.findBestConnection);
  EXPECT_EQ(s.popToConnectAge, 0);
}

TEST_F(ParFileRecords, DatedSamplesInbreedingAndEventOrder) {
  TParText t;
  t.numDemes = "3";
  t.demes = {"1000", "1000", "1000"};
  t.samples = {"4 500.5", "6 500 0.2", "0 300"};
  t.growth = {"0", "0.001", "0"};
  t.numEvents = "5 events";
  t.events = {"500 0 1 0 1 0 0", "300 0 1 0.1 1 0 0", "100 1 0 0.2 1 0 0", "100 2 0 1 1 keep 0",
              "50 0 0 0 1 0.002 keep"};
  ASSERT_TRUE(readText(s, t.text(), &err)) << err;
  EXPECT_DOUBLE_EQ(s.inbreedingCoefs[0], 0);
  EXPECT_DOUBLE_EQ(s.inbreedingCoefs[1], 0.2);
  EXPECT_EQ(s.totSampleSize, 10);
  // Deme 2 has no sample: its age creates no activation.
  ASSERT_EQ(s.numEvents, 7);
  struct Expected {
    int64_t time;
    bool activation;
    int source;
  } order[] = {{50, false, 0}, {100, false, 1}, {100, false, 2}, {300, false, 0},
               {500, true, 1}, {500, false, 0}, {500, true, 0}};
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(s.events[k].time, order[k].time);
    EXPECT_EQ(s.events[k].activatesSample, order[k].activation);
    EXPECT_EQ(s.events[k].source, order[k].source);
  }
  EXPECT_DOUBLE_EQ(s.events[6].timeCT, 500.5 / kCTTimeUnit);
  EXPECT_EQ(s.deathTimes[2], 100);
  EXPECT_EQ(s.deathTimes[0], 0);
  EXPECT_TRUE(s.isPopGrowthInParFile);
}

TEST_F(ParFileRecords, MatricesAndEventMatrixIndices) {
  TParText t;  // no matrix: one matrix without rows (no migration), events may name it as 0
  t.numEvents = "1";
  t.events = {"100 0 1 0.2 1 0 nomig"};
  ASSERT_TRUE(readText(s, t.text(), &err)) << err;
  ASSERT_EQ(s.migrMatrices.GetItemsInContainer(), 1);
  EXPECT_EQ(s.migrMatrices[0].size, 2);
  EXPECT_FALSE(s.migrMatrices[0].hasRows());
  EXPECT_TRUE(s.events[0].noMigration);
  EXPECT_EQ(s.numMigMat, 0);

  t.numMatrices = "2";
  t.matrices = {{"0 0.001 5", "0.002 0"}, {"0 0", "0 0"}};  // extra numbers are ignored
  t.events = {"100 0 1 0.2 1 0 1"};
  ASSERT_TRUE(readText(s, t.text(), &err)) << err;
  ASSERT_EQ(s.migrMatrices.GetItemsInContainer(), 2);
  EXPECT_DOUBLE_EQ(s.migrMatrices[0][0][1], 1000);
  EXPECT_DOUBLE_EQ(s.migrMatrices[0][1][0], 2000);
  EXPECT_EQ(s.numMigMat, 2);
}

TEST_F(ParFileRecords, BlockTotalsAndMissingNumbers) {
  TParText t;
  t.structures = {{"2", {"DNA 100 1e-8 1e-7 0.4", "DNA 50 2e-8 3e-7"}}};
  ASSERT_TRUE(readText(s, t.text(), &err)) << err;
  const auto& b = s.blocks[0];
  EXPECT_DOUBLE_EQ(s.totRecRate[0], 99 * 1e-8 + 1e-8 + 49 * 2e-8);
  EXPECT_EQ(b[0].firstPos, 0);
  EXPECT_EQ(b[1].firstPos, 100);
  EXPECT_EQ(b[0].lastPos, 99);
  EXPECT_EQ(b[1].lastPos, 149);
  EXPECT_EQ(b[0].leftRecRate, 0);
  EXPECT_EQ(b[1].leftRecRate, 1e-8);
  EXPECT_DOUBLE_EQ(b[0].transitionRate, 0.4);
  EXPECT_DOUBLE_EQ(b[1].transitionRate, 0.33);  // DNA preset
  EXPECT_EQ(s.totNumSites[0], 150);
  EXPECT_DOUBLE_EQ(s.totMutRate[0], 100 * 1e-7 + 50 * 3e-7);
  EXPECT_FALSE(s.hasMixedDataTypes[0]);
  EXPECT_EQ(s.blockLengths[0][1], 50);
  EXPECT_TRUE(s.isRecombiningModel);

  // Lower case, numbers kept from the previous block line (all of them, or those after
  // the last one given), and a range constraint of 1 meaning none.
  t.structures = {{"5",
                   {"dna 10 0 1e-7", "STANDARD 20 1e-9 2e-6", "STANDARD 30", "Standard 40 0",
                    "MICROSAT 5 0 5e-4 0.3 1"}}};
  ASSERT_TRUE(readText(s, t.text(), &err)) << err;
  const auto& c = s.blocks[0];
  ASSERT_EQ(c.GetItemsInContainer(), 5);
  EXPECT_EQ(c[0].dataType, DNA);
  EXPECT_EQ(c[2].dataType, STANDARD);
  EXPECT_DOUBLE_EQ(c[2].recRate, 1e-9);
  EXPECT_DOUBLE_EQ(c[2].mutRate, 2e-6);
  EXPECT_DOUBLE_EQ(c[2].transitionRate, 0.333);
  EXPECT_EQ(c[3].numSites, 40);
  EXPECT_EQ(c[3].recRate, 0);
  EXPECT_DOUBLE_EQ(c[3].mutRate, 2e-6);
  EXPECT_EQ(c[4].dataType, MICROSAT);
  EXPECT_EQ(c[4].rangeConstraint, 0);
  EXPECT_DOUBLE_EQ(c[4].geomParam, 0.3);
  EXPECT_TRUE(s.hasMixedDataTypes[0]);
  EXPECT_EQ(s.getDataType(0, 0), DNA);
  EXPECT_EQ(s.getDataType(9, 0), DNA);
  EXPECT_EQ(s.getDataType(10, 0), STANDARD);
  EXPECT_EQ(s.getDataType(100, 0), MICROSAT);
  EXPECT_EQ(s.getDataType(104, 0), MICROSAT);
  EXPECT_EQ(s.getDataType(105, 0), STANDARD);  // beyond the last block
}

// Blocks without sites have no site pair to recombine between: they add nothing to the
// total rate, whatever their own rate, and the block after one takes the rate of the
// last block holding sites. A rate of 0.5 must not be cancelled to 0 by an empty block.
TEST_F(ParFileRecords, BlocksWithoutSitesAddNoRecombination) {
  const struct {
    std::vector<std::string> blocks;
    double totRecRate;
    std::vector<double> leftRecRates;
  } cases[] = {
      {{"DNA 2 0.5 1e-7", "DNA 0 1.0 1e-7"}, 0.5, {0, 0.5}},
      {{"DNA 0 0.3 1e-7"}, 0, {0}},
      {{"DNA 0 0.3 1e-7", "DNA 3 0.1 1e-7"}, 0.2, {0, 0}},
      {{"DNA 4 0.1 1e-7", "DNA 0 0.7 1e-7", "DNA 2 0.2 1e-7"}, 0.3 + 0.1 + 0.2, {0, 0.1, 0.1}},
      {{"DNA 4 0 1e-7", "DNA 0 0.7 1e-7", "DNA 0 0.4 1e-7", "DNA 2 0 1e-7"}, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.blocks));
    TParText t;
    t.structures = {{std::to_string(c.blocks.size()), c.blocks}};
    ASSERT_TRUE(readText(s, t.text(), &err)) << err;
    EXPECT_NEAR(s.totRecRate[0], c.totRecRate, 1e-12);
    ASSERT_EQ(s.blocks[0].GetItemsInContainer(), static_cast<int>(c.leftRecRates.size()));
    for (std::size_t k = 0; k < c.leftRecRates.size(); ++k)
      EXPECT_DOUBLE_EQ(s.blocks[0][static_cast<int>(k)].leftRecRate, c.leftRecRates[k]) << k;
  }
}

TEST_F(ParFileRecords, StructuresPerChromosomeAndEmptyStructures) {
  switches.compMAF = true;
  TParText t;
  t.chroms = "3 1";
  t.structures = {{"1", {"RFLP 10 0 1e-6"}}, {"0", {}}, {"1", {"FREQ 1 0 2e-8 outexp"}}};
  ASSERT_TRUE(readText(s, t.text(), &err)) << err;
  EXPECT_EQ(s.numChromStructures, 3);
  EXPECT_EQ(s.numBlocks[1], 0);
  EXPECT_EQ(s.totRecRate[1], 0);
  EXPECT_EQ(s.getDataType(0, 1), STANDARD);
  EXPECT_EQ(s.getDataType(0, 2), FREQ);
  EXPECT_EQ(s.getDataType(0, 0), RFLP);
  EXPECT_TRUE(s.writeExpectedSFS);

  // Same chromosomes, one structure: every chromosome uses structure 0.
  t.chroms = "3";
  t.structures = {{"1", {"FREQ 1 0 2e-8"}}};
  ASSERT_TRUE(readText(s, t.text(), &err, false)) << err;
  EXPECT_EQ(s.numChromStructures, 1);
  EXPECT_EQ(s.getDataType(0, 2), FREQ);
  EXPECT_FALSE(s.writeExpectedSFS);
}

// What a reading learns about its model belongs to that reading: another settings
// object, or the same one reading again, starts from nothing.
TEST_F(ParFileRecords, ModelFactsDoNotOutliveTheirReading) {
  TParText growing;
  growing.growth = {"0", "0.001"};
  growing.numMatrices = "2";
  growing.matrices = {{"0 0.001", "0.001 0"}, {"0 0", "0 0"}};
  growing.numEvents = "1";
  growing.events = {"100 0 1 0 1 0 1"};
  ASSERT_TRUE(readText(s, growing.text(), &err)) << err;
  EXPECT_TRUE(s.isPopGrowthInParFile);
  EXPECT_EQ(s.numMigMat, 2);

  TParText still = growing;  // no growth, no matrix: the event's matrix 1 does not exist
  still.growth = {"0", "0"};
  still.numMatrices = "0";
  still.matrices.clear();
  TSimSettings other(switches);
  EXPECT_FALSE(readText(other, still.text(), &err));
  EXPECT_NE(err.find("Specified migration matrix does not exist"), std::string::npos) << err;
  still.events = {"100 0 1 0 1 0 0"};
  ASSERT_TRUE(readText(other, still.text(), &err)) << err;
  EXPECT_FALSE(other.isPopGrowthInParFile);
  EXPECT_EQ(other.numMigMat, 0);
  ASSERT_TRUE(readText(s, still.text(), &err)) << err;
  EXPECT_FALSE(s.isPopGrowthInParFile);
  EXPECT_EQ(s.numMigMat, 0);
}

TEST_F(ParFileRecords, ReadingTwiceGivesTheSameRecords) {
  TParText t;
  t.demes = {"1000 sfspool 0", "2000 sfspool 0"};
  t.samples = {"4 250", "4"};
  t.numEvents = "2";
  t.events = {"100 1 0 1 1 0 0 recordadmorigin", "10 0 0 0 2 0 0"};
  t.structures = {{"2", {"DNA 100 1e-8 1e-7", "MICROSAT 3 0 1e-4 0.5 10"}}};
  const std::string text = t.text();
  ASSERT_TRUE(readText(s, text, &err)) << err;
  auto snapshot = [this] {
    std::ostringstream o;
    o << s.numDemes << ' ' << s.totSampleSize << ' ' << s.numEvents << ' '
      << s.demeSizes.GetItemsInContainer() << ' ' << s.sampleSizes.GetItemsInContainer() << ' '
      << s.admixedDemes.items[1] << ' ' << s.deathTimes[1] << ' '
      << s.migrMatrices.GetItemsInContainer() << ' ' << s.blocks[0].GetItemsInContainer() << ' '
      << s.blockLengths[0].GetItemsInContainer() << ' ' << s.totNumSites[0] << ' '
      << s.totRecRate[0] << ' ' << s.totMutRate[0] << ' ' << s.blocks[0][1].rangeConstraint << ' '
      << s.connectablePops.GetItemsInContainer() << ' ' << s.sfsPools.size() << ' '
      << s.numSFSPools;
    for (int k = 0; k < s.numEvents; ++k) o << ' ' << s.events[k].time;
    return o.str();
  };
  const std::string first = snapshot();
  ASSERT_TRUE(readText(s, text, &err, false)) << err;  // structures reset, not created
  EXPECT_EQ(snapshot(), first);
  ASSERT_TRUE(readText(s, text, &err, true)) << err;
  EXPECT_EQ(snapshot(), first);
  EXPECT_EQ(first, "2 8 3 2 2 1 100 1 2 2 103 1e-06 0.00031 10 2 2 1 10 100 250");
}

}  // namespace
