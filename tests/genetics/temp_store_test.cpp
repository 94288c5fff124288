// The flush of node states to temporary files: when it happens, what the files hold,
// and their removal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "genetics/site_text.h"
#include "mutation_fixture.h"

namespace {

namespace fs = std::filesystem;
using coaltest::TModel;
using muttest::block;
using muttest::TChromosome;

using TGeneStates = std::vector<std::vector<int16_t>>;  // per sampled gene, per site

// A fresh scratch directory standing for the run's output directory.
struct TWorkingDirectory {
  explicit TWorkingDirectory(const std::string& name) : dir(fs::path(ORV_SCRATCH) / name) {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  std::string path() const { return dir.string() + "/"; }
  fs::path dir;
};

// A standard locus of nine sites on ((1:1000, 2:1000):3000, 3:4000), placed under the
// given in-memory limit; every node keeps the same random draws whatever the limit.
struct TNineSites {
  TNineSites(int limit, const std::string& workingDirectory) : ch(TModel({1000}, {3})) {
    ch.switches.numPolSitesToKeepInMemory = limit;
    ch.data.tempFiles.workingDirectory = workingDirectory;
    ch.addBlock(block(STANDARD, 9, 1e-3));
    ch.fixGenealogy({{0, 1, 1000}, {3, 2, 4000}});
    ch.startChromosome();
    ch.data.tempFiles.flushCount = 0;
    ch.data.tempFiles.usesTempFiles = false;
    placed = ch.data.placer.sprinkleMutationsNoRec(ch.settings, 0, 0);
  }
  TGeneStates memoryStates() const {
    TGeneStates genes(3);
    for (int g = 0; g < 3; ++g)
      for (int k = 0; k < ch.data.placer.numSitesInMemory(); ++k)
        genes[g].push_back(static_cast<int16_t>(ch.state(0, g, k)));
    return genes;
  }
  TChromosome ch;
  bool placed = false;
};

// The states of a gene's file, read with the project writer's reader.
std::vector<int16_t> fileStates(const fs::path& path,
                                const MY_TArrayAsVector<TPolymSiteInfo>& sites) {
  std::ifstream in(path, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::vector<int16_t> states;
  const char* p = text.data();
  const char* end = p + text.size();
  for (int k = 0; p != end && k < sites.GetItemsInContainer(); ++k) {
    int16_t s = 0;
    if (!readSiteItem(p, end, sites[k], false, s)) break;
    states.push_back(s);
  }
  EXPECT_EQ(p, end) << path << " holds more than " << states.size() << " states: " << text;
  return states;
}

TEST(TempStore, FlushOnlyWhenASiteBeyondTheLimitIsOpened) {
  TWorkingDirectory work("temp_store");
  const fs::path garbage = work.dir / "garbage0";
  TNineSites reference(0, work.path());
  ASSERT_TRUE(reference.placed);
  const TGeneStates all = reference.memoryStates();
  ASSERT_EQ(all[0].size(), 9u);

  struct TCase {
    int limit;
    int flushes;  // a flush before opening sites limit, 2 x limit, ... (0-based)
  };
  for (const TCase& t : {TCase{9, 0}, TCase{8, 1}, TCase{4, 2}, TCase{1, 8}}) {
    SCOPED_TRACE(t.limit);
    TNineSites run(t.limit, work.path());
    ASSERT_TRUE(run.placed);
    const TBatchData& data = run.ch.data;
    EXPECT_EQ(data.tempFiles.flushCount, t.flushes);
    EXPECT_EQ(data.tempFiles.usesTempFiles, t.flushes > 0);
    EXPECT_EQ(fs::exists(garbage), t.flushes > 0);
    // Flushed sites keep their entries and positions.
    ASSERT_EQ(run.ch.sites.GetItemsInContainer(), 9);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(run.ch.sites[k].position, k);
    const std::size_t written = static_cast<std::size_t>(t.flushes * t.limit);
    const TGeneStates held = run.memoryStates();
    for (int g = 0; g < 3; ++g) {
      std::vector<int16_t> states;
      if (t.flushes > 0)
        states = fileStates(garbage / ("Ind_1_" + std::to_string(g + 1) + ".tmp"), run.ch.sites);
      EXPECT_EQ(states.size(), written);
      states.insert(states.end(), held[g].begin(), held[g].end());
      EXPECT_EQ(states, all[g]) << "gene " << g + 1;
    }
    run.ch.data.tempFiles.removeTempFiles();
    EXPECT_FALSE(fs::exists(garbage));
    EXPECT_FALSE(run.ch.data.tempFiles.usesTempFiles);
  }
}

}  // namespace
