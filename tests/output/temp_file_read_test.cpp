// Samples of a project file read back from temporary files: the same text as from the
// locus matrices whatever the output switches, and clear failures on damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "genetics/temp_file_names.h"
#include "output_fixture.h"

namespace outtest {
namespace {

namespace fs = std::filesystem;

// The item of one state as the store writes it, built independently of the writers.
std::string item(const TPolymSiteInfo& s, int state, bool dnaAsDigits) {
  switch (s.dataType) {
    case DNA:
      return dnaAsDigits ? std::to_string(state)
                         : std::string(1, NUCLEOTIDE_TABLE[4 * s.nucleotideSet + state]);
    case MICROSAT:
      return " " + std::to_string(500 + state) + " ";
    default:
      return " " + std::to_string(state) + " ";
  }
}

class TempFileReadTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    // ctest runs tests in parallel: each one gets its own directory.
    dir = fs::path(ORV_SCRATCH) / "temp_file_read" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir / "garbage0");
    data.tempFiles.workingDirectory = dir.string() + "/";
    // Blocks DNA 0-3, MICROSAT 4-5, STANDARD 6-7 on two chromosomes; deme 2 has no
    // sample, so deme 3's files are numbered 3.
    setBlocks(settings, 2, {{DNA, 4}, {MICROSAT, 2}, {STANDARD, 2}});
    setSites(data, {{site(1, DNA, 4), site(3, DNA, 0), site(4, MICROSAT), site(7, STANDARD)},
                    {site(0, DNA, 2), site(0, DNA, 5), site(5, MICROSAT)}});
    addDeme(data, 2, {{{0, 1, 3, 2}, {1, 0, -2, 0}}, {{0, 2, 0}, {3, 0, 1}}});
    addDeme(data, 0, {});
    addDeme(data, 2, {{{1, 1, 0, 1}, {0, 0, 4, 7}}, {{2, 0, 12}, {0, 1, -1}}});
    setTotals(data);
  }
  // One file per sampled gene from the locus matrices.
  void writeFiles() {
    for (int d = 0; d < collection.numDemes; ++d) {
      const TDeme& deme = collection.demes[d];
      for (int g = 0; g < deme.sampleSize; ++g) {
        std::ofstream out(tempFileName(data.tempFiles.workingDirectory, 0, d + 1, g + 1),
                          std::ios::binary);
        const TLocusList& loci = data.locusStore.loci[static_cast<std::size_t>(d)];
        for (int c = 0; c < loci.GetItemsInContainer(); ++c)
          for (int k = 0; k < loci[c]->numLociInRow; ++k)
            out << item(data.locusStore.sites(c)[k], loci[c]->state(g, k),
                        switches.OUTPUT_DNA_AS_SNP);
      }
    }
  }
  std::string fromFiles(bool genotypic, bool expectOk = true) {
    std::ostringstream out;
    EXPECT_EQ(writeLociToTessalyFileFromTempFiles(out, data, genotypic, settings), expectOk);
    return out.str();
  }

  fs::path dir;
};

TEST_F(TempFileReadTest, SameSamplesAsFromLocusMatrices) {
  struct TCase {
    const char* name;
    bool genotypic, allSites, dnaAsSnp;
    int maxSNPs;
  };
  const TCase cases[] = {
      {"haploid", false, false, false, 0},  {"genotypic", true, false, false, 0},
      {"all sites", false, true, false, 0}, {"all sites as SNPs", true, true, true, 0},
      {"SNP limit", false, false, true, 5}, {"SNP limit, all sites", false, true, false, 2}};
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.name);
    switches.printAllSites = t.allSites;
    switches.OUTPUT_DNA_AS_SNP = t.dnaAsSnp;
    switches.maxNumSNPs = t.maxSNPs;
    writeFiles();
    const std::string expected = samples(t.genotypic);
    EXPECT_EQ(fromFiles(t.genotypic), expected);
    data.tempFiles.usesTempFiles = true;  // the project writer now reads the files
    EXPECT_EQ(samples(t.genotypic), expected);
    data.tempFiles.usesTempFiles = false;
  }
}

TEST_F(TempFileReadTest, DamagedFilesAreReportedByName) {
  const std::string file = tempFileName(data.tempFiles.workingDirectory, 0, 3, 2);
  struct TCase {
    const char* name;
    void (*damage)(const std::string& path);
    const char* message;
  };
  const TCase cases[] = {
      {"missing", [](const std::string& p) { fs::remove(p); }, "unable to read temporary file "},
      {"short", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) - 2); },
       "holds no valid state for polymorphic site 7 of 7"},
      {"too long", [](const std::string& p) { std::ofstream(p, std::ios::app) << "A"; },
       "holds more than the states of the 7 polymorphic sites"},
      {"not a state", [](const std::string& p) { std::ofstream(p, std::ios::trunc) << "X"; },
       "holds no valid state for polymorphic site 1 of 7"}};
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.name);
    writeFiles();
    t.damage(file);
    testing::internal::CaptureStderr();
    fromFiles(false, false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(file), std::string::npos) << err;
    EXPECT_NE(err.find(t.message), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace outtest
