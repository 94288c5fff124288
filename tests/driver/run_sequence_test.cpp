// The run sequence on the real executable: seed, "seed.txt", the output directory and
// the simulation-conditions file of each iteration, and the checks made once the
// model is known.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "program_runner.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh directory holding the bundled two-deme example as model.par.
fs::path prepareRun(const std::string& name) {
  fs::path dir = fs::path(ORV_SCRATCH) / "runs" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fs::path(ORV_EXAMPLES) / "two_demes.par", dir / "model.par");
  return dir;
}

TProgramResult run(const fs::path& dir, const std::vector<std::string>& args) {
  fs::path capture = dir.parent_path() / (dir.filename().string() + "_capture");
  fs::create_directories(capture);
  return runProgram(ORV_BINARY, args, dir.string(), capture.string());
}

TEST(RunSequence, SeedFileDirectoryAndConditionsFile) {
  fs::path dir = prepareRun("seed");
  TProgramResult r = run(dir, {"-i", "model.par", "-n", "2", "-r", "-5"});
  EXPECT_EQ(readFile(dir / "seed.txt"), "Random generator seed :5\n");
  EXPECT_NE(r.out.find("\nRandom generator seed : 5\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nNo population growth detected in input file\n"), std::string::npos);
  ASSERT_TRUE(fs::is_directory(dir / "model"));
  std::string conditions = readFile(dir / "model" / "model_1.simparam");
  EXPECT_EQ(conditions.rfind("Simulation parameters for current simulations\n", 0), 0u);
}

TEST(RunSequence, ClockSeedIsBelowOneMillion) {
  fs::path dir = prepareRun("clock");
  run(dir, {"-i", "model.par", "-n", "1"});
  std::string seedText = readFile(dir / "seed.txt");
  const std::string prefix = "Random generator seed :";
  ASSERT_EQ(seedText.rfind(prefix, 0), 0u);
  long seed = std::stol(seedText.substr(prefix.size()));
  EXPECT_GE(seed, 0);
  EXPECT_LT(seed, 1000000);
}

TEST(RunSequence, UnreadableModelStopsWithStatusOne) {
  fs::path dir = prepareRun("bad");
  std::ofstream(dir / "broken.par") << "title\n2\n//sizes\n1000\n";
  TProgramResult r = run(dir, {"-i", "broken.par", "-n", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.err.find("Unable to read file broken.par\nUnable to read input files. Exit program.\n"),
      std::string::npos);
}

// A chromosome recombines by the total rate of its adjacent sites (blocks without sites
// neither add to it nor cancel it): the site report then lists the recombinations.
TEST(RunSequence, RecombiningChromosomesReportTheirCrossovers) {
  const std::string section = "#Total number of recombination events: ";
  const struct {
    const char* name;
    std::vector<std::string> blocks;
    bool recombines;
  } cases[] = {
      {"within", {"DNA 1000 1e-6 2.5e-8"}, true},
      {"between", {"DNA 10 0 2.5e-8", "DNA 10 0 2.5e-8"}, false},
      {"emptyAfter", {"DNA 2 0.5 2.5e-8", "DNA 0 1.0 2.5e-8"}, true},
      {"emptyOnly", {"DNA 1000 0 2.5e-8", "DNA 0 1.0 2.5e-8"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = prepareRun(std::string("rec_") + c.name);
    std::string model =
        "//model\n1\n//size\n1000\n//sample\n6\n//growth\n0\n//matrices\n0\n//events\n0\n"
        "//chromosomes\n2 0\n//blocks\n" +
        std::to_string(c.blocks.size()) + "\n//per block\n";
    for (const std::string& block : c.blocks) model += block + "\n";
    std::ofstream(dir / "model.par") << model;
    TProgramResult r = run(dir, {"-i", "model.par", "-n", "1", "-r", "1", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream project(dir / "model" / "model_1_1.tsp");
    const std::string text((std::istreambuf_iterator<char>(project)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(section) != std::string::npos, c.recombines) << text.substr(0, 2000);
  }
}

TEST(RunSequence, AscertainmentMustFitTheModel) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"deme", {"-a", "2"}, "Invalid ascertainment deme (-a 2)"},
      {"panel", {"-a", "1", "-A", "11"}, "Invalid ascertainment panel (-A 11)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = prepareRun(std::string("asc_") + c.name);
    std::vector<std::string> args = {"-i", "model.par", "-n", "1", "-s", "0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    TProgramResult r = run(dir, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// Ascertainment asked for on data it cannot apply to is dropped with one message for the
// whole run, not one per parameter set, and the run goes on without it.
TEST(RunSequence, AscertainmentOfNonDnaDataIsDroppedOnceForTheRun) {
  fs::path dir = prepareRun("asc_microsat");
  std::ofstream(dir / "micro.par")
      << "//model\n1\n//size\n1000\n//sample\n6\n//growth\n0\n//matrices\n0\n"
         "//events\n0\n//chromosomes\n2 0\n//blocks\n1\n//per block\n"
         "MICROSAT 1 0 5e-4 0 0\n";
  TProgramResult r = run(dir, {"-i", "micro.par", "-n", "1", "-R", "3", "-a", "0", "-A", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string message = "Impossible to generate ascertained data";
  const std::size_t first = r.err.find(message);
  ASSERT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(message, first + 1), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir / "micro" / "micro_3_1.tsp"));
}

// A named pipe gives its text to one opening only: the program must open the model
// once, also when it runs two parameter sets (-R 2).  The writer waits for the program to open the
// pipe, writes the model and closes it; a second opening would wait for ever, so the run is bounded
// by timeout(1), whose status 124 would fail the test rather than hang it.
TEST(RunSequence, ModelFromANamedPipe) {
  fs::path dir = prepareRun("pipe");
  const std::string model = readFile(dir / "model.par");
  fs::remove(dir / "model.par");
  const std::string pipe = (dir / "model.par").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  std::atomic<bool> finished{false};
  std::thread writer([&] {
    int fd = -1;
    while (!finished && (fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (fd < 0) return;
    fcntl(fd, F_SETFL, 0);
    ssize_t written = write(fd, model.data(), model.size());
    (void)written;
    close(fd);
  });
  fs::path capture = dir.parent_path() / "pipe_capture";
  fs::create_directories(capture);
  TProgramResult r =
      runProgram("/usr/bin/timeout", {"120", ORV_BINARY, "-i", "model.par", "-n", "1", "-R", "2"},
                 dir.string(), capture.string());
  finished = true;
  writer.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "model" / "model_1.simparam"));
  EXPECT_TRUE(fs::exists(dir / "model" / "model_2.simparam"));
}

}  // namespace
