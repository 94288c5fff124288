// The option checks in the process: which run switches and run values a command line
// sets (the binary test covers messages and exit statuses).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/option_table.h"
#include "driver/run_file.h"
#include "foundation/global_random.h"
#include "model/sim_settings.h"
#include "sfs/afs.h"

namespace {

namespace fs = std::filesystem;

// Runs the checks inside a scratch directory holding model.par, test.tpl and test.est.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    // ctest runs tests in parallel: each one gets its own directory.
    fs::path dir = fs::path(ORV_SCRATCH) / "command_line" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    for (const char* name : {"model.par", "test.tpl", "test.est"}) std::ofstream(dir / name);
    fs::current_path(dir);
  }
  void TearDown() override { fs::current_path(previous); }

  TCommandLineOutcome evaluate(const std::vector<std::string>& args) {
    std::vector<std::string> words{"orvenna"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    AnyOption options;
    registerOptions(options);
    options.processCommandArgs(static_cast<int>(words.size()), argv.data());
    run = TRunOptions();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    TCommandLineOutcome outcome =
        evaluateCommandLine(options, static_cast<int>(words.size()), argv.data(), run);
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    return outcome;
  }

  fs::path previous;
  TRunOptions run;
  std::string out, err;
};

struct TSwitchCase {
  std::vector<std::string> args;  // added to "-i model.par -n 2"
  std::function<void(const TRunOptions&)> check;
};

TEST_F(CommandLine, SwitchesAndRunValues) {
  const std::vector<TSwitchCase> cases = {
      {{},
       [](const TRunOptions& r) {
         EXPECT_EQ(r.numSims, 2);
         EXPECT_EQ(r.parameterFileName, "model.par");
         EXPECT_EQ(r.lhoodFileName, "model/model.lhoods");
         EXPECT_EQ(r.numParamDraws, 1);
         EXPECT_EQ(r.numRepetitions, 1);
         EXPECT_EQ(r.numCycles, 20);
         EXPECT_EQ(r.minNumCycles, 10);
         EXPECT_FALSE(r.seedGiven);
         EXPECT_EQ(r.switches.numBatches, 12);
         EXPECT_EQ(r.switches.numThreads, 1);
         EXPECT_TRUE(r.switches.consoleOutput);
         EXPECT_EQ(r.switches.templateFileName, " ");
       }},
      {{"-B", "0"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.numBatches, 1); }},
      {{"-B", "500"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.numBatches, 100); }},
      {{"-B", "many"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.numBatches, 12); }},
      {{"-c", "8", "-B", "4"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.numThreads, 4); }},
      {{"-c", "0"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.numThreads, 0); }},
      {{"-c", "x"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.numThreads, 1); }},
      {{"--logprecision", "5"},
       [](const TRunOptions& r) { EXPECT_EQ(r.switches.logPrecision, 10); }},
      {{"--logprecision", "30"},
       [](const TRunOptions& r) { EXPECT_EQ(r.switches.logPrecision, 23); }},
      {{"--logprecision", "-1"},
       [](const TRunOptions& r) { EXPECT_EQ(r.switches.logPrecision, 23); }},
      {{"--logprecision", "18"},
       [](const TRunOptions& r) { EXPECT_EQ(r.switches.logPrecision, 18); }},
      {{"--logprecision", "x"},
       [](const TRunOptions& r) { EXPECT_EQ(r.switches.logPrecision, 23); }},
      {{"-d", "-m"},
       [](const TRunOptions& r) {
         EXPECT_TRUE(r.switches.compDAF);
         EXPECT_TRUE(r.switches.compMAF);
       }},
      {{"-dm", "--foldedSFS"},
       [](const TRunOptions& r) {
         EXPECT_TRUE(r.switches.compDAF);
         EXPECT_FALSE(r.switches.compMAF);
       }},
      {{"-dmu", "--foldedSFS"},
       [](const TRunOptions& r) {
         EXPECT_FALSE(r.switches.compDAF);
         EXPECT_TRUE(r.switches.compMAF);
         EXPECT_TRUE(r.switches.isMultiSFS);
       }},
      {{"-P", "-u"},
       [](const TRunOptions& r) {
         EXPECT_TRUE(r.switches.computePooledSFS);
         EXPECT_FALSE(r.switches.isMultiSFS);
       }},
      {{"-z", "0.0001"},
       [](const TRunOptions& r) { EXPECT_EQ(r.switches.brentFinalRange, 0.001); }},
      {{"-z", "7"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.brentFinalRange, 1.0); }},
      {{"-y", "-2"},
       [](const TRunOptions& r) {
         EXPECT_EQ(r.switches.brentResetParam, 0);
         EXPECT_EQ(r.switches.brentFinalRange, 1.0);
       }},
      {{"-y", "3.9"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.brentResetParam, 3); }},
      {{"-a", "1"},
       [](const TRunOptions& r) {
         EXPECT_TRUE(r.switches.SNPascertainment);
         EXPECT_EQ(r.switches.ascertainedDeme, 1);
         EXPECT_EQ(r.switches.ascertainedSize, 2);
       }},
      {{"-a", "0", "-A", "6"},
       [](const TRunOptions& r) {
         EXPECT_EQ(r.switches.ascertainedDeme, 0);
         EXPECT_EQ(r.switches.ascertainedSize, 6);
       }},
      {{"--nosingleton"}, [](const TRunOptions& r) { EXPECT_TRUE(r.switches.noSingleton); }},
      {{"-s0"},
       [](const TRunOptions& r) {
         EXPECT_TRUE(r.switches.OUTPUT_DNA_AS_SNP);
         EXPECT_EQ(r.switches.maxNumSNPs, 0);
       }},
      {{"-s", "2000"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.maxNumSNPs, 2000); }},
      {{"-s", "-5"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.maxNumSNPs, 0); }},
      {{"-k", "12.7", "-K", "5000.9"},
       [](const TRunOptions& r) {
         EXPECT_EQ(r.switches.numPolSitesToKeepInMemory, 12);
         EXPECT_EQ(r.switches.numRanNumToKeep, 5000);
       }},
      {{"-qxGTSI0", "--recordMRCA", "-C", "0.5"},
       [](const TRunOptions& r) {
         EXPECT_FALSE(r.switches.consoleOutput);
         EXPECT_FALSE(r.switches.OUTPUT_TESSALY);
         EXPECT_TRUE(r.switches.generateIndividualGenotypeTable);
         EXPECT_TRUE(r.switches.outputTree);
         EXPECT_TRUE(r.switches.printAllSites);
         EXPECT_EQ(r.switches.useInfiniteSiteModel, 1);
         EXPECT_FALSE(r.switches.includeMonoSites);
         EXPECT_TRUE(r.switches.recordMRCAs);
         EXPECT_EQ(r.switches.minValidSFSEntry, 0.5);
       }},
      {{"-gpj", "-b", "7", "-r", "-5", "-R", "3", "--initValues", "my.pv"},
       [](const TRunOptions& r) {
         EXPECT_TRUE(r.genotypic && r.phased && r.jobs);
         EXPECT_EQ(r.numBoot, 7);
         EXPECT_TRUE(r.seedGiven);
         EXPECT_EQ(r.seed, -5);
         EXPECT_EQ(r.numRepetitions, 3);
         EXPECT_EQ(r.initValuesFileName, "my.pv");
         EXPECT_TRUE(r.switches.isInitParamValues);
       }},
      {{"--timeScan", "25"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.timeScan, 25); }},
      {{"--timeScan", "soon"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.timeScan, 50); }},
      // A parameter-file run does not read the template options at all.
      {{"-t", "missing.txt", "-e", "bad", "-E", "0"},
       [](const TRunOptions& r) {
         EXPECT_FALSE(r.isTemplateRun);
         EXPECT_FALSE(r.hasEstimationFile);
         EXPECT_EQ(r.numParamDraws, 1);
         EXPECT_EQ(r.switches.templateFileName, " ");
       }},
  };
  for (const TSwitchCase& c : cases) {
    std::vector<std::string> args{"-i", "model.par", "-n", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ASSERT_EQ(evaluate(args), TCommandLineOutcome::run) << err;
    c.check(run);
  }
}

TEST_F(CommandLine, TemplateRunValues) {
  ASSERT_EQ(evaluate({"-t", "test.tpl", "-e", "test.est", "-E", "4.7", "-n", "3"}),
            TCommandLineOutcome::run)
      << err;
  EXPECT_TRUE(run.isTemplateRun);
  EXPECT_EQ(run.numParamDraws, 4);
  EXPECT_EQ(run.paramsFileName, "test.params");
  EXPECT_EQ(run.lhoodFileName, "test/test.lhoods");
  EXPECT_EQ(run.switches.templateFileName, "test.tpl");

  ASSERT_EQ(evaluate({"-t", "test.tpl", "-e", "test.est", "-M", "-L", "20", "-l", "30", "-w",
                      "1e-9", "-n", "3", "-R", "5"}),
            TCommandLineOutcome::run)
      << err;
  EXPECT_TRUE(run.maxLikelihood);
  EXPECT_EQ(run.numParamDraws, 1);  // -M without -E draws once
  EXPECT_EQ(run.numCycles, 20);
  EXPECT_EQ(run.minNumCycles, 20);
  EXPECT_EQ(run.switches.brentTOL, 1e-5);
  EXPECT_EQ(run.numRepetitions, 1);  // -R is refused for template runs

  ASSERT_EQ(evaluate({"-t", "test.tpl", "-e", "test.est", "-M", "-l", "0", "-n", "3"}),
            TCommandLineOutcome::run);
  EXPECT_EQ(run.numCycles, 20);
  EXPECT_EQ(run.minNumCycles, 10);
}

TEST_F(CommandLine, DefinitionFileNamesTheLikelihoodFile) {
  std::ofstream("x.def");
  ASSERT_EQ(evaluate({"-t", "test.tpl", "-f", "x.def", "-n", "3"}), TCommandLineOutcome::run)
      << err;
  EXPECT_EQ(run.lhoodFileName, "x/x.lhoods");
  EXPECT_TRUE(run.hasDefinitionFile);
  EXPECT_FALSE(run.definitionFromEstimation);
  // -F wins over -f and needs no -E with -e.
  ASSERT_EQ(evaluate({"-t", "test.tpl", "-f", "y.def", "-F", "x.def", "-e", "test.est", "-n", "3"}),
            TCommandLineOutcome::run)
      << err;
  EXPECT_EQ(run.definitionFileName, "x.def");
  EXPECT_TRUE(run.definitionFromEstimation);
  EXPECT_EQ(run.numParamDraws, 1);
}

TEST_F(CommandLine, VersionEndsSuccessfully) {
  EXPECT_EQ(evaluate({"-v", "-n", "0"}), TCommandLineOutcome::endSuccess);
  EXPECT_EQ(evaluate({"-n", "2"}), TCommandLineOutcome::endFailure);
}

TEST(AssignNewCmdLine, SplitsAtBlanks) {
  std::string program = "/path/orvenna";
  std::vector<char*> original{program.data(), nullptr};
  int argc = 1;
  char** argv = original.data();
  TArgumentVector words;
  ASSERT_TRUE(assignNewCmdLine("  -i model.par\t-n   10 ", argc, argv, words));
  ASSERT_EQ(argc, 5);
  std::vector<std::string> got(argv, argv + argc);
  EXPECT_EQ(got, (std::vector<std::string>{"/path/orvenna", "-i", "model.par", "-n", "10"}));
  EXPECT_EQ(argv[argc], nullptr);

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(assignNewCmdLine(" \t ", argc, argv, words));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No options specified on command line\n");
}

}  // namespace
