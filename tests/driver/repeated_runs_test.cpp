// Whole runs repeated inside one process, as a test program or an estimation makes
// them: each run starts clean and writes all its outputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "driver/run_options.h"
#include "driver/run_sequence.h"
#include "model/sim_settings.h"

namespace {

namespace fs = std::filesystem;

class RepeatedRuns : public ::testing::Test {
 protected:
  void SetUp() override { previous = fs::current_path(); }
  void TearDown() override { fs::current_path(previous); }

  // Runs the bundled two-deme example (10 chromosomes) as model.par in a fresh
  // directory; returns the run's exit status.
  int runExample(const fs::path& dir, int numSims, int seed) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(ORV_EXAMPLES) / "two_demes.par", dir / "model.par");
    fs::current_path(dir);
    TRunOptions run;
    run.switches.consoleOutput = false;
    run.switches.recordMRCAs = true;
    run.parameterFileName = "model.par";
    run.numSims = numSims;
    run.seedGiven = true;
    run.seed = seed;
    const int status = runSequence(run);
    fs::current_path(previous);
    return status;
  }

  fs::path previous;
};

// The report's lines after its start time, and the number of chromosome lines.
std::string reportBody(const fs::path& file, int& chromosomeLines) {
  std::ifstream in(file);
  std::string line, body;
  chromosomeLines = 0;
  while (std::getline(in, line)) {
    if (line.rfind("orvenna started on ", 0) == 0) continue;
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') ++chromosomeLines;
    body += line + "\n";
  }
  return body;
}

TEST_F(RepeatedRuns, EachRunWritesItsWholeMRCAReport) {
  const fs::path root = fs::path(ORV_SCRATCH) / "repeated_runs";
  std::string first;
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    const fs::path dir = root / ("run" + std::to_string(r));
    ASSERT_EQ(runExample(dir, 2, 21), 0);
    int lines = 0;
    const std::string body = reportBody(dir / "model" / "model_mrca.txt", lines);
    EXPECT_EQ(lines, 2 * 10);  // two simulations of ten chromosomes
    if (r == 0)
      first = body;
    else
      EXPECT_EQ(body, first);  // same seed, same report
  }
}

}  // namespace
