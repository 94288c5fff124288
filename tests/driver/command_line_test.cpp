// The option checks in the process: which run switches and run values a command line
// sets (the binary test covers messages and exit statuses).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
  // Each test runs in its own folder named after the test, since tests may run in parallel, and
  // holds only three empty files: model.par, test.tpl and test.est. NumericValues relies on that
  // count of three to detect any file the checks write.
  void SetUp() override {
    // Saved so TearDown can restore it; otherwise every later test in the same process would
    // resolve relative names inside this scratch folder.
    previous = fs::current_path();
    // ctest runs tests in parallel: each one gets its own directory.
    fs::path dir = fs::path(ORV_SCRATCH) / "command_line" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // create_directories also succeeds when the folder is left over from an earlier run.
    fs::create_directories(dir);
    // Each temporary ofstream creates the file empty, or truncates a leftover one, and closes it
    // at the end of the statement.
    for (const char* name : {"model.par", "test.tpl", "test.est"}) std::ofstream(dir / name);
    // From here on, relative names such as "model.par" and "x.def" resolve inside the scratch
    // folder.
    fs::current_path(dir);
  }
  void TearDown() override { fs::current_path(previous); }

  // Builds an argv the way main receives one, lets the real option table parse it, then runs the
  // checks on a fresh TRunOptions. Everything printed to stdout and stderr is kept in out and err.
  TCommandLineOutcome evaluate(const std::vector<std::string>& args) {
    // "orvenna" stands in argv[0], so the first real argument sits at index 1, as the parser
    // expects.
    std::vector<std::string> words{"orvenna"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers point into the strings of words, which outlive every use of argv in this call;
    // a trailing nullptr keeps argv[argc] null.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    AnyOption options;
    registerOptions(options);
    options.processCommandArgs(static_cast<int>(words.size()), argv.data());
    // Reset so a second evaluate in the same test, as in TemplateRunValues, starts from defaults
    // and not from the values of the previous call.
    run = TRunOptions();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Both streams are captured around the call, so messages from the checks land in out and err
    // and not in the test log.
    TCommandLineOutcome outcome =
        evaluateCommandLine(options, static_cast<int>(words.size()), argv.data(), run);
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    return outcome;
  }

  // The working directory before SetUp changed it.
  fs::path previous;
  // The run settings filled by the last evaluate; each switch case inspects them.
  TRunOptions run;
  // Output of the last evaluate; NumericValues compares the first line of err.
  std::string out, err;
};

// One command line and the assertions to make on the TRunOptions it produces.
struct TSwitchCase {
  std::vector<std::string> args;  // added to "-i model.par -n 2"
  std::function<void(const TRunOptions&)> check;
};

// Every case is appended to "-i model.par -n 2", so it is a valid parameter-file run and must
// evaluate to run. Clamping cases: -B 0 becomes 1 and -B 500 becomes 100. -c is capped at the
// batch count: -c 8 -B 4 gives 4 threads, and -c 1e3 with the default 12 batches gives 12.
TEST_F(CommandLine, SwitchesAndRunValues) {
  const std::vector<TSwitchCase> cases = {
      {{},
       [](const TRunOptions& r) {
         // The defaults when only -i and -n are given.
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
         // A parameter-file run leaves the template name as a single blank.
         EXPECT_EQ(r.switches.templateFileName, " ");
       }},
      {{"-B", "0"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.numBatches, 1); }},
      {{"-B", "500"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.numBatches, 100); }},
      {{"-B", "1e3"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.numBatches, 100); }},
      {{"-c", "8", "-B", "4"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.numThreads, 4); }},
      {{"-c", "0"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.numThreads, 0); }},
      {{"-c", "1e3"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.numThreads, 12); }},
      {{"--logprecision", "5"},
       [](const TRunOptions& r) { EXPECT_EQ(r.switches.logPrecision, 10); }},
      {{"--logprecision", "30"},
       [](const TRunOptions& r) { EXPECT_EQ(r.switches.logPrecision, 23); }},
      {{"--logprecision", "-1"},
       [](const TRunOptions& r) { EXPECT_EQ(r.switches.logPrecision, 10); }},
      {{"--logprecision", "18"},
       [](const TRunOptions& r) { EXPECT_EQ(r.switches.logPrecision, 18); }},
      {{"--logprecision", "1.8e1"},
       [](const TRunOptions& r) { EXPECT_EQ(r.switches.logPrecision, 18); }},
      {{"-d", "-m"},
       [](const TRunOptions& r) {
         // Both -d and -m set their switches when no folding is asked for.
         EXPECT_TRUE(r.switches.compDAF);
         EXPECT_TRUE(r.switches.compMAF);
       }},
      {{"-dm", "--foldedSFS"},
       [](const TRunOptions& r) {
         // With --foldedSFS, the grouped -dm keeps DAF and drops MAF. With u added, as in the next
         // case, the outcome flips and the multi-SFS switch is set.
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
         // -P overrides -u: pooling is set and the multi-SFS switch stays off.
         EXPECT_TRUE(r.switches.computePooledSFS);
         EXPECT_FALSE(r.switches.isMultiSFS);
       }},
      {{"-z", "0.0001"},
       [](const TRunOptions& r) { EXPECT_EQ(r.switches.brentFinalRange, 0.001); }},
      {{"-z", "7"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.brentFinalRange, 1.0); }},
      {{"-y", "-2"},
       [](const TRunOptions& r) {
         // -y is clamped below at 0 and otherwise truncated, so -y 3.9 gives 3. The final range
         // stays at 1.0 here, the same value -z 7 is clamped to.
         EXPECT_EQ(r.switches.brentResetParam, 0);
         EXPECT_EQ(r.switches.brentFinalRange, 1.0);
       }},
      {{"-y", "3.9"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.brentResetParam, 3); }},
      {{"-a", "1"},
       [](const TRunOptions& r) {
         // Without -A, the ascertained sample size is 2.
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
         // The glued form -s0 is a value of 0, and any -s turns DNA into SNP output. A negative
         // -s, as in -s -5, also ends at 0.
         EXPECT_TRUE(r.switches.OUTPUT_DNA_AS_SNP);
         EXPECT_EQ(r.switches.maxNumSNPs, 0);
       }},
      {{"-s", "2000"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.maxNumSNPs, 2000); }},
      {{"-s", "-5"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.maxNumSNPs, 0); }},
      {{"-k", "12.7", "-K", "5000.9"},
       [](const TRunOptions& r) {
         // -k and -K take the floor of the number: 12.7 gives 12 and 5000.9 gives 5000.
         EXPECT_EQ(r.switches.numPolSitesToKeepInMemory, 12);
         EXPECT_EQ(r.switches.numRanNumToKeep, 5000);
       }},
      {{"-qxGTSI0", "--recordMRCA", "-C", "0.5"},
       [](const TRunOptions& r) {
         // -qxGTSI0 holds only flag letters, so the parser reads it as seven separate switches.
         // Together with --recordMRCA and -C they set the fields checked below.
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
         // A negative seed is accepted and marks the seed as given. -R is honoured in
         // parameter-file runs, and --initValues both names the file and sets isInitParamValues.
         EXPECT_TRUE(r.genotypic && r.phased && r.jobs);
         EXPECT_EQ(r.numBoot, 7);
         EXPECT_TRUE(r.seedGiven);
         EXPECT_EQ(r.seed, -5);
         EXPECT_EQ(r.numRepetitions, 3);
         EXPECT_EQ(r.initValuesFileName, "my.pv");
         EXPECT_TRUE(r.switches.isInitParamValues);
       }},
      {{"--timeScan", "25"}, [](const TRunOptions& r) { EXPECT_EQ(r.switches.timeScan, 25); }},
      // Whole numbers in any spelling; -E, -y take the integer part, -k and -K the floor.
      {{"-n", "1e6", "-r", "1E6", "-b", "2.5e1", "-a", "+0", "-A", "4.0", "-s", "1e3"},
       [](const TRunOptions& r) {
         // Whole numbers may use exponent, sign or ".0" spellings: 2.5e1 is 25, +0 is 0 and 4.0 is
         // 4.
         EXPECT_EQ(r.numSims, 1000000);
         EXPECT_EQ(r.seed, 1000000);
         EXPECT_EQ(r.numBoot, 25);
         EXPECT_EQ(r.switches.ascertainedDeme, 0);
         EXPECT_EQ(r.switches.ascertainedSize, 4);
         EXPECT_EQ(r.switches.maxNumSNPs, 1000);
       }},
      {{"-R", "2e0", "-C", ".5", "-z", "5e-1", "-y", "-1e20"},
       [](const TRunOptions& r) {
         // -y -1e20 is clamped to 0 rather than refused, while a too large -y stops the run, as
         // NumericValues shows.
         EXPECT_EQ(r.numRepetitions, 2);
         EXPECT_EQ(r.switches.minValidSFSEntry, 0.5);
         EXPECT_EQ(r.switches.brentFinalRange, 0.5);
         EXPECT_EQ(r.switches.brentResetParam, 0);
       }},
      // -N is accepted and never read.
      {{"-N", "lots"}, [](const TRunOptions& r) { EXPECT_EQ(r.numSims, 2); }},
      // A parameter-file run does not read the template options at all.
      {{"-t", "missing.txt", "-e", "bad", "-E", "0"},
       [](const TRunOptions& r) {
         // In a parameter-file run -t, -e and -E are never read, so a missing template and -E 0
         // pass unchecked and one draw stays.
         EXPECT_FALSE(r.isTemplateRun);
         EXPECT_FALSE(r.hasEstimationFile);
         EXPECT_EQ(r.numParamDraws, 1);
         EXPECT_EQ(r.switches.templateFileName, " ");
       }},
  };
  // SCOPED_TRACE labels any failure with the case's arguments. ASSERT ends the test at the first
  // case that does not evaluate to run, printing the error stream.
  for (const TSwitchCase& c : cases) {
    std::vector<std::string> args{"-i", "model.par", "-n", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ASSERT_EQ(evaluate(args), TCommandLineOutcome::run) << err;
    c.check(run);
  }
}

// With no newline, find returns npos and substr returns the whole text, so an empty stream gives
// "".
std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// An appended command line, the outcome it must give and the first line it must write to stderr.
struct TNumericCase {
  std::vector<std::string> args;  // added to a parameter-file run, or to a maximisation run
  TCommandLineOutcome outcome;
  std::string firstErrorLine;  // "" when the error stream stays empty
  bool maximisation = false;   // -t test.tpl -e test.est -M -L 20 -n 2
};

// Every numeric option, read strictly: a text that is no number of the option's kind,
// or a number outside its range, stops the run naming the option and the value; the
// clamped options still clamp numbers, whatever their spelling.
TEST_F(CommandLine, NumericValues) {
  // Short names keep the case table readable; intMax is the text of the largest int.
  const auto runs = TCommandLineOutcome::run;
  const auto stop = TCommandLineOutcome::endFailure;
  const std::string intMax = "2147483647";
  // Worked cases: -n 0e3 parses as the whole number 0 and fails the range check. " 5" and "0x10"
  // are refused outright. -r stops at -2147483647. -c 1e12 -B 100 runs with 100 threads. -B
  // 4294967297 is clamped to 100, not wrapped. --logprecision -1 and -l -1e20 run with a reset
  // value instead of stopping.
  const std::vector<TNumericCase> cases = {
      {{"-n", "1e6"}, runs, ""},
      {{"-n", "abc"}, stop, "Need to specify how many simulations to perform after -n option"},
      {{"-n", "0e3"},
       stop,
       "Invalid number of simulation to be performed after -n option. Aborting program"},
      {{"-n", "2.5"}, stop, "Invalid value for option -n (2.5): must be a whole number"},
      {{"-n", "1e-3"}, stop, "Invalid value for option -n (1e-3): must be a whole number"},
      {{"-n", "-5"}, stop, "Invalid value for option -n (-5): too small, must be at least 1"},
      {{"-n", "2147483648"},
       stop,
       "Invalid value for option -n (2147483648): too large, must be at most " + intMax},
      {{"-n", " 5"}, stop, "Need to specify how many simulations to perform after -n option"},
      {{"-n", "0x10"}, stop, "Need to specify how many simulations to perform after -n option"},
      {{"-r", "1e6"}, runs, ""},
      {{"-r", "abc"}, stop, "Invalid value for option -r (abc): must be a whole number"},
      {{"-r", "7.5"}, stop, "Invalid value for option -r (7.5): must be a whole number"},
      {{"-r", "-2147483648"},
       stop,
       "Invalid value for option -r (-2147483648): too small, must be at least -2147483647"},
      {{"-b", "1e6"}, runs, ""},
      {{"-b", "ten"}, stop, "Invalid value for option -b (ten): must be a whole number"},
      {{"-b", "-1"}, stop, "Invalid value for option -b (-1): too small, must be at least 0"},
      {{"-c", "abc"}, stop, "Invalid value for option -c (abc): must be a whole number"},
      {{"-c", "1.5"}, stop, "Invalid value for option -c (1.5): must be a whole number"},
      {{"-c", "-2"}, stop, "Invalid value for option -c (-2): too small, must be at least 0"},
      {{"-c", "1e12", "-B", "100"},
       runs,
       "Adjusting number of threads (100) to number maximum allowed (100)"},
      {{"-B", "many"}, stop, "Invalid value for option -B (many): must be a whole number"},
      {{"-B", "2.5"}, stop, "Invalid value for option -B (2.5): must be a whole number"},
      {{"-B", "-1"}, stop, "Invalid value for option -B (-1): too small, must be at least 0"},
      {{"-B", "4294967297"},
       runs,
       "Chosen no. of batches (4294967297) is too large, setting it to maximum allowed value of "
       "100"},
      {{"-a", "0", "-A", "-5"},
       stop,
       "Invalid value for option -A (-5): too small, must be at least 1"},
      {{"-a", "0", "-A", "0"},
       stop,
       "Invalid value for option -A (0): too small, must be at least 1"},
      {{"-a", "0", "-A", "two"}, stop, "Invalid value for option -A (two): must be a whole number"},
      {{"-a", "-1"}, stop, "Invalid value for option -a (-1): too small, must be at least 0"},
      {{"-a", "first"}, stop, "Invalid value for option -a (first): must be a whole number"},
      {{"-s", "all"},
       stop,
       "Unspecified number of SNPs to output after -s option. Aborting program."},
      {{"-s", "12.7"}, stop, "Invalid value for option -s (12.7): must be a whole number"},
      {{"-s", "3e9"},
       stop,
       "Invalid value for option -s (3e9): too large, must be at most " + intMax},
      {{"-k", "some"}, stop, "Invalid value for option -k (some): must be a number"},
      {{"-k", "-5"}, stop, "Invalid value for option -k (-5): too small, must be at least 0"},
      {{"-k", "1e999"},
       stop,
       "Invalid value for option -k (1e999): too large, must be at most " + intMax},
      {{"-K", "0.5"}, stop, "Invalid value for option -K (0.5): too small, must be at least 1"},
      {{"-K", "inf"}, stop, "Invalid value for option -K (inf): must be a number"},
      {{"--logprecision", "x"},
       stop,
       "Invalid value for option --logprecision (x): must be a whole number"},
      {{"--logprecision", "18.5"},
       stop,
       "Invalid value for option --logprecision (18.5): must be a whole number"},
      {{"--logprecision", "-1"},
       runs,
       "precision bit for log computation value is too low ( -1), resetting it to min value of 10"},
      {{"--logprecision", "1e10"},
       runs,
       "precision bit for log computation value is too high ( 1e10), resetting it to max value of "
       "23"},
      {{"--timeScan", "soon"},
       stop,
       "Invalid value for option --timeScan (soon): must be a whole number"},
      {{"--timeScan", "0"},
       stop,
       "Invalid value for option --timeScan (0): too small, must be at least 1"},
      {{"-R", "x"}, stop, "Invalid value for option -R (x): must be a whole number"},
      {{"-R", "3000000000"},
       stop,
       "Invalid value for option -R (3000000000): too large, must be at most " + intMax},
      {{"-C", "half"}, stop, "Invalid value for option -C (half): must be a number"},
      {{"-C", "-1e999"},
       stop,
       "Invalid value for option -C (-1e999): too small, must be at least -1.79769313486232e+308"},
      {{"-z", "nan"}, stop, "Invalid value for option -z (nan): must be a number"},
      {{"-y", "x"}, stop, "Invalid value for option -y (x): must be a number"},
      {{"-y", "1e10"},
       stop,
       "Invalid value for option -y (1e10): too large, must be at most " + intMax},
      {{"-E", "x"}, stop, "Invalid value for option -E (x): must be a number", true},
      {{"-E", "0.5"},
       stop,
       "Invalid value for option -E (0.5): too small, must be at least 1",
       true},
      {{"-E", "1e10"},
       stop,
       "Invalid value for option -E (1e10): too large, must be at most " + intMax,
       true},
      {{"-w", "tight"}, stop, "Invalid value for option -w (tight): must be a number", true},
      {{"-w", "1e999"},
       stop,
       "Invalid value for option -w (1e999): too large, must be at most 1.79769313486232e+308",
       true},
      {{"-L", "-1"}, stop, "Invalid value for option -L (-1): too small, must be at least 0", true},
      {{"-L", "x"}, stop, "Invalid value for option -L (x): must be a whole number", true},
      {{"-l", "2.5"}, stop, "Invalid value for option -l (2.5): must be a whole number", true},
      {{"-l", "-1e20"}, runs, "Unspecified number of loops to perform. Setting it to 10", true},
      {{"-l", "1e10"},
       stop,
       "Invalid value for option -l (1e10): too large, must be at most " + intMax,
       true},
  };
  // Maximisation cases start from a template run with -M and -L 20, because -E, -w, -L and -l are
  // checked there. All other cases start from the parameter-file run.
  for (const TNumericCase& c : cases) {
    std::vector<std::string> args =
        c.maximisation ? std::vector<std::string>{"-t", "test.tpl", "-e", "test.est", "-M",
                                                  "-L", "20",       "-n", "2"}
                       : std::vector<std::string>{"-i", "model.par", "-n", "2"};
    // Because a later occurrence replaces an earlier one, a case's own -n overrides the base "-n
    // 2".
    args.insert(args.end(), c.args.begin(), c.args.end());  // a later -n replaces the first
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // EXPECT rather than ASSERT, so every case is reported even after one fails.
    EXPECT_EQ(evaluate(args), c.outcome);
    EXPECT_EQ(firstLine(err), c.firstErrorLine);
    // Only the three files made by SetUp may be present: refused and clamped values alike must
    // leave the folder untouched.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3)
        << "the checks wrote a file";
  }
}

// -E 4.7 gives 4 draws, the integer part. The parameters table and likelihood names come from the
// stem "test", and the likelihoods go into a folder of that name.
TEST_F(CommandLine, TemplateRunValues) {
  ASSERT_EQ(evaluate({"-t", "test.tpl", "-e", "test.est", "-E", "4.7", "-n", "3"}),
            TCommandLineOutcome::run)
      << err;
  EXPECT_TRUE(run.isTemplateRun);
  EXPECT_EQ(run.numParamDraws, 4);
  EXPECT_EQ(run.paramsFileName, "test.params");
  EXPECT_EQ(run.lhoodFileName, "test/test.lhoods");
  EXPECT_EQ(run.switches.templateFileName, "test.tpl");

  // -l 30 exceeds -L 20, so the minimum cycle count is lowered to 20. -w 1e-9 is raised to a
  // tolerance of 1e-5, and -R is ignored, leaving 1 repetition.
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

  // With -l 0 and no -L, both cycle counts keep their defaults of 20 and 10.
  ASSERT_EQ(evaluate({"-t", "test.tpl", "-e", "test.est", "-M", "-l", "0", "-n", "3"}),
            TCommandLineOutcome::run);
  EXPECT_EQ(run.numCycles, 20);
  EXPECT_EQ(run.minNumCycles, 10);
}

// The definition file is created in the scratch folder, and its stem "x" names the likelihood
// folder and file.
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
  // -F replaces the -f name, and defining from the estimation file needs no -E: one draw.
  EXPECT_EQ(run.definitionFileName, "x.def");
  EXPECT_TRUE(run.definitionFromEstimation);
  EXPECT_EQ(run.numParamDraws, 1);
}

// -v ends the run successfully before -n is checked, although -n 0 alone would be refused.
TEST_F(CommandLine, VersionEndsSuccessfully) {
  EXPECT_EQ(evaluate({"-v", "-n", "0"}), TCommandLineOutcome::endSuccess);
  // A command line with neither -i nor -t has nothing to run and ends in failure.
  EXPECT_EQ(evaluate({"-n", "2"}), TCommandLineOutcome::endFailure);
}

// The string is split at spaces and tabs: runs of blanks collapse and leading or trailing blanks
// vanish. The program name stays argv[0].
TEST(AssignNewCmdLine, SplitsAtBlanks) {
  std::string program = "/path/orvenna";
  std::vector<char*> original{program.data(), nullptr};
  int argc = 1;
  char** argv = original.data();
  TArgumentVector words;
  // "  -i model.par\t-n   10 " yields four words, so argc is 5 and argv is null-terminated.
  ASSERT_TRUE(assignNewCmdLine("  -i model.par\t-n   10 ", argc, argv, words));
  ASSERT_EQ(argc, 5);
  std::vector<std::string> got(argv, argv + argc);
  EXPECT_EQ(got, (std::vector<std::string>{"/path/orvenna", "-i", "model.par", "-n", "10"}));
  EXPECT_EQ(argv[argc], nullptr);

  ::testing::internal::CaptureStderr();
  // A line of blanks only yields no word: the call returns false and prints the message.
  EXPECT_FALSE(assignNewCmdLine(" \t ", argc, argv, words));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No options specified on command line\n");
}

}  // namespace
