// Failures the real executable must report with status 1: an output file that takes no
// data (a full disk, here /dev/full), and an output the options ask for that this model
// or this run cannot give.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory holding the bundled two-deme example as model.par, edited by
// `edit` (a text replacement) when given.
fs::path prepareRun(const std::string& name, const std::string& from = "",
                    const std::string& to = "") {
  fs::path dir = fs::path(ORV_SCRATCH) / "failure_reports" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ifstream in(fs::path(ORV_EXAMPLES) / "two_demes.par");
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (!from.empty()) text.replace(text.find(from), from.size(), to);
  std::ofstream(dir / "model.par") << text;
  return dir;
}

TProgramResult run(const fs::path& dir, std::vector<std::string> args) {
  fs::path capture = dir.parent_path() / (dir.filename().string() + "_capture");
  fs::create_directories(capture);
  args.insert(args.begin(), {"-i", "model.par", "-r", "7", "-q"});
  return runProgram(ORV_BINARY, args, dir.string(), capture.string());
}

std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// Bad input on the real program, one row per kind of fault: the status and the start of
// the first line on the error stream (the reader's own cases are tabled in full in the
// model tests, the options' in the command-line tests).
TEST(FailureReports, BadInputEndsWithItsMessage) {
  struct TCase {
    std::string from, to;  // edit of the bundled two-deme model
    std::vector<std::string> args;
    int status;
    std::string start;
  } cases[] = {
      {"//Samples sizes and samples age\n10",
       "//Samples sizes and samples age\nabc",
       {},
       1,
       "ERROR in file \"model.par\", line 7: the sample size of deme 0 is not a number, read "
       "\"abc\""},
      {"DNA 1000 0 2.5e-8 0.33",
       "DNA 1000 0 2 0.33",
       {},
       1,
       "ERROR in file \"model.par\", line 28: the mutation rate of block line 1 of structure 1 "
       "must be from 0 to 1, read \"2\""},
      {"DNA 1000 0 2.5e-8 0.33",
       "DNA 1000 0 0.5 0.33",
       {},
       1,
       "Mutation saturation on chromosome 1: block 1 (1000 sites, mutation rate 0.5) expects "},
      {"implies population expansion\n0",
       "implies population expansion\n1e10",
       {},
       1,
       "ERROR in file \"model.par\", line 10: the growth rate of deme 0 (1e+10) takes its size "
       "beyond 3.40282e+44 gene copies"},
      {"2000 1 0 1 1 0 1",
       "2000 1 0 1 2147483648 0 1",
       {},
       1,
       "ERROR in file \"model.par\", line 22: event no.1: new size \"2147483648\" is too large "
       "(at most 2147483647)"},
      {"0 0.0005",
       "0 9223372036854775808",
       {},
       1,
       "ERROR in file \"model.par\", line 15: row 0 of migration matrix 0: the rate to deme 1 "
       "must be from 0 to 1"},
      {"10000\n10000",
       "10000 sfspool 2147483647\n10000",
       {},
       1,
       "ERROR in file \"model.par\", line 4: the sfspool number of deme 0 is too large"},
      {"2000 1 0 1 1 0 1",
       "2000 1 0 1 1 0 1 keeep",
       {},
       0,
       "WARNING in file \"model.par\", line 22: \"keeep\" is not a keyword of an event line"},
      {"", "", {"-r", "abc"}, 1, "Invalid value for option -r (abc): "},
      {"",
       "",
       {"-A", "-5", "-a", "0"},
       1,
       "Invalid value for option -A (-5): too small, must be at least 1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.start);
    const fs::path dir = prepareRun("bad_input", c.from, c.to);
    std::vector<std::string> args = {"-n", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TProgramResult r = run(dir, args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(firstLine(r.err).rfind(c.start, 0), 0u) << r.err;
  }
}

// Each output of a run in turn points at /dev/full: the run names the file and ends
// with status 1 instead of leaving a cut file behind a success.
TEST(FailureReports, FullDiskIsReportedForEveryOutput) {
  struct TCase {
    const char* file;  // inside the output directory "model"
    std::vector<std::string> args;
  } cases[] = {
      {"model_1.tsb", {"-n", "2"}},
      {"model_1.simparam", {"-n", "2"}},
      {"model_1_2.tsp", {"-n", "2"}},
      {"model_1_1.gen", {"-n", "2", "-s", "0", "-G"}},
      {"model_1_true_trees.trees", {"-n", "2", "-T"}},
      {"model_1_mut_trees.trees", {"-n", "2", "-T"}},
      {"model_mrca.txt", {"-n", "2", "--recordMRCA"}},
      {"model_DAFpop1.obs", {"-n", "2", "-s", "0", "-d", "-x"}},
      {"model_jointMAFpop1_0.obs", {"-n", "2", "-s", "0", "-m", "-x"}},
      {"model_DSFS.obs", {"-n", "2", "-s", "0", "-d", "-u", "-x"}},
      {"model_numPolymSites.obs", {"-n", "2", "-s", "0", "-d", "-x"}},
      {"model.lhoodObs", {"-n", "2", "-s", "0", "-d", "-x"}},
      {"model_2/model_DAFpop0.obs", {"-n", "2", "-s", "0", "-d", "-j", "-x"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path dir = prepareRun("full");
    const fs::path target = dir / "model" / c.file;
    fs::create_directories(target.parent_path());
    fs::create_symlink("/dev/full", target);
    const TProgramResult r = run(dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(firstLine(r.err), "Unable to write output file model/" + std::string(c.file))
        << r.err;
    // The end-of-run message still comes, as after a failed simulation.
    EXPECT_NE(r.out.find("Program total execution time"), std::string::npos);
  }
}

// Outputs that cannot be given are refused before any simulation, or end the run with
// status 1 when only the simulated data show it.
TEST(FailureReports, OutputsThatCannotBeGivenEndWithStatusOne) {
  struct TCase {
    const char* name;
    std::string from, to;  // edit of the model
    std::vector<std::string> args;
    std::string message;  // first line of the error stream
  } cases[] = {
      {"spectra need -s", "", "", {"-n", "1", "-d"}, "Unable to compute SFS without -s option"},
      {"spectra need DNA",
       "DNA 1000 0 2.5e-8 0.33",
       "MICROSAT 5 0 0.0005 0 0",
       {"-n", "1", "-s", "0", "-m"},
       "Unable to compute SFS (-d, -m) for the model of model.par: spectra need chromosomes of "
       "DNA data alone"},
      {"genotype table needs DNA",
       "DNA 1000 0 2.5e-8 0.33",
       "STANDARD 10 0 1e-5",
       {"-n", "1", "-G"},
       "Unable to output genotype table (-G) for the model of model.par: it needs DNA data in "
       "the first block of the chromosomes"},
      {"genotypic data need even samples",
       "//Samples sizes and samples age\n10\n10",
       "//Samples sizes and samples age\n10\n5",
       {"-n", "1", "-g"},
       "Unable to write genotypic data (-g) for the model of model.par: deme 1 has an odd sample "
       "of 5 genes"},
      {"genotype table of data kept in files",
       "",
       "",
       {"-n", "1", "-s", "0", "-G", "-k", "1"},
       "Unable to output genotype table for very large data set. Try to increase the no. of "
       "sites to keep in memory (-k option = 1, now)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = prepareRun("unproducible", c.from, c.to);
    const TProgramResult r = run(dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(firstLine(r.err), c.message) << r.err;
  }
}

// A model that asks for more memory than the machine has (here 2^31 - 1 chromosomes,
// whose site lists alone take tens of gigabytes) ends with a message and status 1, not
// with an uncaught exception.
TEST(FailureReports, AllocationFailureEndsTheRunWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer ends the program on a failed allocation instead of throwing";
#endif
  const fs::path dir = prepareRun("memory", "10 0\n", "2147483647 0\n");
  const TProgramResult r = run(dir, {"-n", "1", "-x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Not enough memory for parameter set 1 of model.par: the run stops here"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("Program total execution time"), std::string::npos);
}

// A read-only output file is refused like a full disk.  File permissions do not bind
// root, so as root the program runs as the unprivileged user "nobody" (uid 65534)
// through setpriv, or the test is skipped.
TEST(FailureReports, ReadOnlyOutputFileIsReported) {
  const char* setpriv = "/usr/bin/setpriv";
  const bool root = geteuid() == 0;
  if (root && !fs::exists(setpriv)) GTEST_SKIP() << "root, and no setpriv to drop privileges";
  const fs::path dir = prepareRun("read_only");
  const fs::path capture = dir.parent_path() / "read_only_capture";
  fs::create_directories(dir / "model");
  fs::create_directories(capture);
  std::ofstream(dir / "model" / "model_1.tsb") << "old";
  for (const fs::path& p : {dir, dir / "model", capture}) fs::permissions(p, fs::perms::all);
  fs::permissions(dir / "model.par", fs::perms::all);
  fs::permissions(dir / "model" / "model_1.tsb",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::vector<std::string> args = {"-i", "model.par", "-n", "1", "-q", "-r", "7"};
  std::string program = ORV_BINARY;
  if (root) {
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = setpriv;
  }
  const TProgramResult r = runProgram(program, args, dir.string(), capture.string());
  if (root && r.status != 1 && r.err.find("Permission denied") != std::string::npos)
    GTEST_SKIP() << "user nobody cannot reach the build tree: " << r.err;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(firstLine(r.err), "Unable to open output file model/model_1.tsb") << r.err;
}

// Starts orvenna with `args` in `dir` as a child process whose output is discarded.
pid_t startProgram(const fs::path& dir, std::vector<const char*> args) {
  args.insert(args.begin(), ORV_BINARY);
  args.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(99);
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, 1);
    dup2(sink, 2);
    execv(ORV_BINARY, const_cast<char* const*>(args.data()));
    _exit(98);
  }
  return child;
}

// SIGTERM in the middle of a run writing many files: the run ends with status 143, and
// every file left is complete and says what it holds: project files listed in the batch
// list and closed, spectrum files announcing the observations they hold, tree files
// ended, and no temporary folder (the second case keeps its data in temporary files).
TEST(FailureReports, StoppedRunLeavesOnlyCompleteFiles) {
  const std::vector<std::vector<const char*>> runs = {
      {"-s", "0", "-d", "-b", "1", "-T"},
      {"-k", "1", "-B", "4", "-c", "2"},
  };
  for (const std::vector<const char*>& extra : runs) {
    SCOPED_TRACE(extra[0]);
    const bool spectra = std::string(extra[0]) == "-s";
    const fs::path dir = prepareRun("stopped");
    const fs::path out = dir / "model";
    std::vector<const char*> args = {"-i", "model.par", "-n", "1000000", "-r", "5", "-q"};
    args.insert(args.end(), extra.begin(), extra.end());
    const pid_t child = startProgram(dir, args);
    ASSERT_GT(child, 0);
    // Stop it once five simulations are written (at most a minute on a slow machine).
    // The sixth file appearing means the fifth is complete: a file being written when
    // the signal arrives is removed.
    for (int i = 0; i < 600 && !fs::exists(out / "model_1_6.tsp"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 143);

    std::ifstream list(out / "model_1.tsb");
    int listed = 0;
    for (std::string line; std::getline(list, line); ++listed) {
      std::ifstream project(dir / line, std::ios::binary);
      const std::string text(std::istreambuf_iterator<char>(project), {});
      ASSERT_GE(text.size(), 3u) << line;
      EXPECT_EQ(text.substr(text.size() - 3), "\t}\n") << line;
    }
    int projects = 0, temporary = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(out)) {
      if (e.path().filename().string().rfind("garbage", 0) == 0) ++temporary;
      if (e.path().extension() == ".tsp") ++projects;
    }
    EXPECT_GE(listed, 5);
    EXPECT_EQ(projects, listed);
    EXPECT_EQ(temporary, 0);
    if (!spectra) continue;
    // Each simulation gave two observations (the data and one bootstrap replicate).
    std::ifstream spectrum(out / "model_DAFpop0.obs");
    std::string header, line;
    std::getline(spectrum, header);
    int observations = 0;
    while (std::getline(spectrum, line))
      if (!line.empty() && line[0] != 'd') ++observations;
    EXPECT_EQ(header, std::to_string(2 * listed) + " observations");
    EXPECT_EQ(observations, 2 * listed);
    std::ifstream trees(out / "model_1_true_trees.trees");
    const std::string treeText(std::istreambuf_iterator<char>(trees), {});
    ASSERT_GE(treeText.size(), 5u);
    EXPECT_EQ(treeText.substr(treeText.size() - 5), "end;\n");
  }
}

// A second run into the folder of a run still writing stops at once, naming the folder
// and touching nothing; a later run into a folder an earlier run filled says how many
// of its files it left in place.
TEST(FailureReports, OutputFolderIsOneRunsAtATime) {
  const fs::path dir = prepareRun("shared");
  const pid_t first = startProgram(dir, {"-i", "model.par", "-n", "1000000", "-r", "5", "-q"});
  ASSERT_GT(first, 0);
  for (int i = 0; i < 600 && !fs::exists(dir / "model" / "model_1_2.tsp"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const TProgramResult second = run(dir, {"-n", "2"});
  kill(first, SIGTERM);
  int status = 0;
  waitpid(first, &status, 0);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(firstLine(second.err),
            "Another run is writing into the output folder \"model\": this run stops without "
            "writing anything (let the other run end, or give this parameter file another name)");
  EXPECT_EQ(second.out.find("Random generator seed"), std::string::npos);

  const fs::path again = prepareRun("earlier_files");
  ASSERT_EQ(run(again, {"-n", "5"}).status, 0);
  const TProgramResult later = run(again, {"-n", "2"});
  EXPECT_EQ(later.status, 0);
  // model_1_3.tsp to model_1_5.tsp are the first run's.
  EXPECT_EQ(later.err,
            "Warning: the output folder \"model\" holds 3 files of an earlier run that this run "
            "did not rewrite\n");
}

}  // namespace
