// Whole simulation runs on the real executable: output files of every iteration,
// independence from the number of threads, and runs whose simulations fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sim_run_dir.h"

namespace {

using namespace simrun;

// Without console output (-q) and on more than one thread, a simulation's files are
// written while the next simulation runs; data held in temporary files (-k) are
// written in turn.
TEST(SimulationRun, SameSeedSameFilesWhateverTheThreads) {
  struct TCase {
    const char* name;
    std::vector<std::string> args;
    std::size_t numFiles;
  };
  const TCase cases[] = {
      // conditions, batch list, 3 project files, 3 genotype tables
      {"threads", {"-i", "model.par", "-n", "3", "-r", "11", "-B", "12", "-G"}, 8},
      // and the spectra of every simulation with their likelihoods
      {"threads_written_meanwhile",
       {"-i", "model.par", "-n", "4", "-r", "12", "-G", "-s0", "-d", "-b", "2", "-q"},
       15},
      {"threads_temp_files", {"-i", "model.par", "-n", "3", "-r", "13", "-k", "1", "-q"}, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> files =
        expectSameOutputsWhateverTheThreads(c.name, twoDemeModel(25), c.args, {"1", "2", "0"});
    EXPECT_EQ(files.size(), c.numFiles);
  }
}

TEST(SimulationRun, RepetitionsReadTheModelAgain) {
  fs::path dir = prepare("repeat", twoDemeModel(2));
  TProgramResult r = run(dir, {"-i", "model.par", "-n", "2", "-R", "3", "-r", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (int k = 1; k <= 3; ++k) {
    std::string iteration = "model_" + std::to_string(k);
    EXPECT_TRUE(fs::exists(dir / "model" / (iteration + ".simparam")));
    EXPECT_EQ(readFile(dir / "model" / (iteration + ".tsb")),
              "model/" + iteration + "_1.tsp\nmodel/" + iteration + "_2.tsp\n");
    EXPECT_NE(r.out.find("\nIteration " + std::to_string(k) + "/3 done in "), std::string::npos);
  }
  // The seed is drawn once and the generators go on: the iterations differ.
  EXPECT_NE(readFile(dir / "model" / "model_1_1.tsp"), readFile(dir / "model" / "model_2_1.tsp"));
}

TEST(SimulationRun, FailedGenealogyEndsWithStatusOne) {
  // Two demes that never exchange lineages: no common ancestor can be found.
  std::string isolated =
      "//isolated\n2\n//sizes\n100\n100\n//samples\n1\n1\n//growth\n0\n0\n//matrices\n0\n"
      "//events\n0\n//chromosomes\n1 0\n//blocks\n1\n//block\nDNA 100 0 1e-7 0.33\n";
  fs::path dir = prepare("isolated", isolated);
  TProgramResult r = run(dir, {"-i", "model.par", "-n", "2", "-r", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Simulations did not converge."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Unable to build coalescent tree for chromosome 0"), std::string::npos);
  EXPECT_NE(r.err.find("Simulation 1 of parameter set 1 failed"), std::string::npos);
  EXPECT_NE(r.out.find("Program total execution time: "), std::string::npos);
}

}  // namespace
