// Very large data sets on the real executable: polymorphic sites beyond -k go through
// temporary files, which give the project files of the in-memory run and are removed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sim_run_dir.h"

namespace {

using namespace simrun;

// Numbers of polymorphic sites per chromosome, from a project file's site report.
std::vector<int> chromSiteCounts(const std::string& projectFile) {
  const std::string marker = " polymorphic positions on chromosome";
  std::vector<int> counts;
  for (std::size_t at = projectFile.find(marker); at != std::string::npos;
       at = projectFile.find(marker, at + 1)) {
    const std::size_t start = projectFile.rfind("# ", at);
    counts.push_back(std::stoi(projectFile.substr(start + 2, at - start - 2)));
  }
  return counts;
}

// Nothing but the input, the seed file and the output directory, which holds no
// temporary directory.
void expectNoTemporaryFiles(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "model.par" || name == "seed.txt" || name == "model") << name;
  }
  for (const auto& entry : fs::directory_iterator(dir / "model"))
    EXPECT_EQ(entry.path().filename().string().rfind("garbage", 0), std::string::npos)
        << entry.path();
}

TEST(SiteStoreRun, TemporaryFilesGiveTheProjectFilesOfMemory) {
  // Six chromosomes in two batches of three.
  const std::string model = twoDemeModel(6, "DNA 5000 0 2.5e-8 0.33");
  const std::vector<std::string> common = {"-i", "model.par", "-n", "2", "-r", "11", "-B", "2"};
  // -k 25 and -k 20 fall between the chromosomes' numbers of sites (checked below): a
  // batch kept wholly in memory beside one in files, chromosomes of exactly -k sites,
  // and chromosomes kept in memory before a later one of their batch flushes.  -k 3
  // flushes several times per chromosome; no -k is the default limit.
  const std::vector<std::vector<std::string>> limits = {
      {}, {"-k", "25"}, {"-k", "20"}, {"-k", "3"}};
  const std::vector<std::vector<std::string>> formats = {{}, {"-s", "0"}, {"-s", "40"}, {"-S"}};
  for (const auto& format : formats) {
    SCOPED_TRACE(format.empty() ? "DNA" : format[0] + (format.size() > 1 ? " " + format[1] : ""));
    std::vector<std::string> args = common;
    args.insert(args.end(), format.begin(), format.end());
    fs::path dir = prepare("store_memory", model);
    std::vector<std::string> memoryArgs = args;
    memoryArgs.insert(memoryArgs.end(), {"-k", "0"});
    TProgramResult r = run(dir, memoryArgs);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::map<std::string, std::string> reference = outputs(dir);

    if (format.empty()) {
      const std::vector<int> n = chromSiteCounts(reference.at("model_1_1.tsp"));
      ASSERT_EQ(n.size(), 6u);
      EXPECT_TRUE(n[0] <= 25 && n[1] <= 25 && n[2] <= 25 && n[5] > 25) << "fixture for -k 25";
      EXPECT_TRUE(n[0] == 20 && n[1] <= 20 && n[2] > 20) << "fixture for -k 20";
    }
    for (const auto& limit : limits) {
      SCOPED_TRACE(limit.empty() ? "default -k" : "-k " + limit[1]);
      dir = prepare("store_files", model);
      std::vector<std::string> storeArgs = args;
      storeArgs.insert(storeArgs.end(), limit.begin(), limit.end());
      r = run(dir, storeArgs);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(outputs(dir) == reference) << "project files differ from the in-memory run";
      expectNoTemporaryFiles(dir);
    }
  }
}

TEST(SiteStoreRun, FailedSimulationLeavesNoTemporaryFiles) {
  // Migration stops at generation 4000: a genealogy whose lineages are in both demes
  // then can never end (chromosome 4 with this seed), after the first batch's
  // chromosomes, with hundreds of sites, have flushed to files.
  const std::string model =
      "//two demes\n2\n//sizes\n1000\n1000\n//samples\n3\n3\n//growth\n0\n0\n"
      "//matrices\n1\n//matrix 0\n0 0.001\n0.001 0\n//events\n1 event\n4000 0 0 0 1 0 nomig\n"
      "//chromosomes\n8 0\n//blocks\n1\n//block\nDNA 100000 0 1e-6 0.33\n";
  fs::path dir = prepare("store_failure", model);
  TProgramResult r =
      run(dir, {"-i", "model.par", "-n", "2", "-r", "1", "-B", "2", "-c", "2", "-k", "5"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Simulation 1 of parameter set 1 failed"), std::string::npos) << r.err;
  expectNoTemporaryFiles(dir);
}

}  // namespace
