// The echo of a rich model, byte for byte, on the console and in the
// simulation-conditions file; expected texts are stored beside the model.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "par_test_util.h"
#include "scratch_dir.h"

namespace {

const std::string& kData = kModelTestData;

TEST(ParFileEcho, RichModelConsoleAndConditionsFile) {
  resetConsoleFormat();
  TRunSwitches switches;
  switches.compDAF = true;
  TScratchDir dir("model_echo");
  TSimSettings s(switches);
  bool ok;
  std::string out, err;
  {
    TCapture capture;
    ok = s.readInputFile(my_string(kData + "/rich_model.par"), true, 0, true, false);
    out = capture.out.str();
    err = capture.err.str();
  }
  ASSERT_TRUE(ok) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, fileText(kData + "/rich_model_console.txt"));
  s.TsySimulConditions.close();
  EXPECT_EQ(fileText("rich_model/rich_model_1.simparam"),
            fileText(kData + "/rich_model_1.simparam"));

  // The records behind the echo.
  EXPECT_EQ(s.sfsPools, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(s.numSFSPools, 2);
  EXPECT_DOUBLE_EQ(s.inbreedingCoefs[1], 0.25);
  EXPECT_TRUE(s.admixedDemes.items[1]);
  EXPECT_FALSE(s.admixedDemes.items[2]);
  EXPECT_EQ(s.deathTimes[1], 2000);
  EXPECT_EQ(s.deathTimes[2], 1000);
  EXPECT_TRUE(s.hasInstantBottleneck);
  EXPECT_FALSE(s.isRecombiningModel);
  EXPECT_TRUE(s.writeExpectedSFS);
  EXPECT_TRUE(s.isPopGrowthInParFile);
}

TEST(ParFileEcho, NoEventsAndSameStructure) {
  resetConsoleFormat();
  const TRunSwitches switches;
  TParText t;
  t.samples = {"10", "0 200"};  // a dated deme without sample activates nothing
  t.chroms = "5";
  t.structures = {{"1", {"STANDARD 3 0 1e-5"}}};
  TSimSettings s(switches);
  std::string out;
  {
    TCapture capture;
    std::istringstream in(t.text());
    EXPECT_TRUE(s.readInputFile(in, true, 0, false));
    out = capture.out.str();
  }
  const std::string tail =
      "Growth rates\nDeme 0\t0\nDeme 1\t0\n\n"
      "\nHistorical events\nNo historical events defined in input file ...\n\n"
      "\nNumber of independent loci to simulate : 5\nwith the same chromosomal structure\n"
      "\nNumber of linkage blocks to simulate in structure 1: 1\n"
      "\n   3 partially linked STANDARD     :\n      recombination rate and minimum frequency "
      "     : 0.0000000000   0.0000100000   \n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(s.numEvents, 0);

  // A model re-read from memory is echoed unless the reading is quiet (the rebuilds of
  // an estimation), whatever the console switch says.
  s.parFileText = t.text();
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    TCapture capture;
    EXPECT_TRUE(s.readParFileFromString(true, 0, quiet));
    const std::string echo = capture.out.str();
    EXPECT_EQ(echo.empty(), quiet);
    if (!quiet) {
      EXPECT_NE(echo.find("Historical events"), std::string::npos);
    }
  }
}

}  // namespace
