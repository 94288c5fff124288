// Simulated data written as VCF (--vcf) and converted back by orvenna-sfs give the very
// spectrum files the simulation wrote; the VCF does not depend on the thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "driver/sim_run_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace simrun;

// Three chromosomes of 5000 sites with a high mutation rate: some hundred sites a
// simulation, a few of them hit twice (three alleles).
std::string roundTripModel() {
  return twoDemeModel(3, "DNA 5000 0 1e-7 0.33");
}

// deme0_1 .. deme0_<n> in deme 0, likewise deme 1.
std::string popmap(int columnsPerDeme) {
  std::string text;
  for (int d = 0; d < 2; ++d)
    for (int i = 1; i <= columnsPerDeme; ++i)
      text +=
          "deme" + std::to_string(d) + "_" + std::to_string(i) + "\t" + std::to_string(d) + "\n";
  return text;
}

// The simulated sites less the polymorphic ones: what --monomorphic must say for the
// all-zero entries to match (from the site-count file of the simulation).
int64_t monomorphicSites(const fs::path& dir) {
  const std::vector<std::string> text = lines(readFile(dir / "model" / "model_numPolymSites.obs"));
  std::istringstream counts(text.at(1));
  int64_t total = 0, polymorphic = 0;
  counts >> total >> polymorphic;
  return total - polymorphic;
}

// The .obs files of a folder whose names start with `prefix`.
std::map<std::string, std::string> spectrumFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".obs") files[name] = readFile(entry.path());
  }
  return files;
}

TEST(RoundTrip, ConvertedVcfGivesTheSimulatedSpectra) {
  struct TCase {
    const char* name;
    std::vector<std::string> spectrumArgs;
    bool genotypic;
  };
  const TCase cases[] = {
      {"oned", {"-d", "-m"}, false},
      {"multi", {"-d", "-m", "-u"}, false},
      {"pooled", {"-d", "-m", "-P"}, false},
      {"diploid", {"-d", "-m"}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = prepare(std::string("roundtrip_") + c.name, roundTripModel(),
                                 {{"pops.txt", popmap(c.genotypic ? 5 : 10)}});
    std::vector<std::string> args{"-i", "model.par", "-n", "1", "-s", "0", "--vcf", "-r", "4321"};
    args.insert(args.end(), c.spectrumArgs.begin(), c.spectrumArgs.end());
    if (c.genotypic) args.push_back("-g");
    const TProgramResult sim = run(dir, args);
    ASSERT_EQ(sim.status, 0) << sim.err;
    ASSERT_TRUE(fs::exists(dir / "model" / "model_1_1.vcf"));

    fs::create_directories(dir / "converted");
    std::vector<std::string> convert{"--vcf", "model/model_1_1.vcf", "--popmap",      "pops.txt",
                                     "--out", "converted/model",     "--monomorphic", ""};
    const bool multi = c.spectrumArgs.size() > 2 && c.spectrumArgs[2] == "-u";
    // The multidimensional run writes no site-count file: the count comes from a
    // one-dimensional run of the same seed.
    if (multi) {
      const fs::path oned = prepare("roundtrip_multi_counts", roundTripModel());
      ASSERT_EQ(run(oned, {"-i", "model.par", "-n", "1", "-s", "0", "-r", "4321", "-d"}).status, 0);
      convert[7] = std::to_string(monomorphicSites(oned));
    } else {
      convert[7] = std::to_string(monomorphicSites(dir));
    }
    convert.insert(convert.end(), c.spectrumArgs.begin(), c.spectrumArgs.end());
    const fs::path capture = dir.parent_path() / "capture_sfs";
    fs::create_directories(capture);
    const TProgramResult sfs = runProgram(ORV_SFS_BINARY, convert, dir.string(), capture.string());
    ASSERT_EQ(sfs.status, 0) << sfs.err;
    const std::map<std::string, std::string> simulated = spectrumFiles(dir / "model");
    const std::map<std::string, std::string> converted = spectrumFiles(dir / "converted");
    EXPECT_GE(simulated.size(), multi ? 2u : 3u);
    EXPECT_EQ(converted, simulated);
  }
}

TEST(RoundTrip, VcfIsTheSameWhateverTheThreads) {
  const std::map<std::string, std::string> files = expectSameOutputsWhateverTheThreads(
      "vcf_threads", roundTripModel(),
      {"-i", "model.par", "-n", "2", "-s", "0", "--vcf", "-g", "-r", "99", "-B", "3"}, {"1", "2"});
  ASSERT_EQ(files.count("model_1_2.vcf"), 1u);
  const std::vector<std::string> text = lines(files.at("model_1_2.vcf"));
  EXPECT_EQ(text.at(0), "##fileformat=VCFv4.2");
  EXPECT_EQ(text.at(1), "##source=orvenna1");
  EXPECT_EQ(text.at(2), "##contig=<ID=1,length=5000>");
  std::string columns = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
  for (int d = 0; d < 2; ++d)
    for (int i = 1; i <= 5; ++i) columns += "\tdeme" + std::to_string(d) + "_" + std::to_string(i);
  EXPECT_NE(std::find(text.begin(), text.end(), columns), text.end());
}

// The VCF is written as the batches finish their chromosomes, in chromosome order: for
// a batch count, the files are the same whatever the threads and whether other outputs
// keep the data (-x leaves the VCF alone); -s cuts the records at the same site.
TEST(RoundTrip, VcfOfManyChromosomesIsTheSameWhateverTheThreads) {
  const std::string model = twoDemeModel(25, "DNA 2000 0 5e-8 0.33");
  const std::vector<std::vector<std::string>> variants = {
      {"-c", "1"}, {"-c", "2"}, {"-c", "2", "-x"}};
  for (const char* batches : {"1", "12"}) {
    for (const char* limit : {"0", "150"}) {
      std::map<std::string, std::string> reference;
      for (std::size_t v = 0; v < variants.size(); ++v) {
        const std::string name =
            std::string("vcf_batches_") + batches + "_" + limit + "_" + std::to_string(v);
        SCOPED_TRACE(name);
        const fs::path dir = prepare(name, model);
        std::vector<std::string> args{"-i",    "model.par", "-n", "2",    "-s", limit,
                                      "--vcf", "-g",        "-r", "2024", "-B", batches};
        args.insert(args.end(), variants[v].begin(), variants[v].end());
        const TProgramResult r = run(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::map<std::string, std::string> vcfs;
        for (const auto& [file, text] : outputs(dir))
          if (fs::path(file).extension() == ".vcf") vcfs[file] = text;
        ASSERT_EQ(vcfs.size(), 2u);
        if (v > 0) {
          EXPECT_TRUE(vcfs == reference) << "VCF files differ from those of -c 1";
          continue;
        }
        reference = vcfs;
        // Records of many chromosomes, in chromosome order; -s 150 keeps 150 of them.
        std::vector<int> chroms;
        for (const std::string& line : lines(vcfs.begin()->second))
          if (!line.empty() && line[0] != '#') chroms.push_back(std::stoi(line));
        EXPECT_TRUE(std::is_sorted(chroms.begin(), chroms.end()));
        ASSERT_FALSE(chroms.empty());
        EXPECT_GE(chroms.back() - chroms.front(), std::string(limit) == "0" ? 20 : 3);
        if (std::string(limit) != "0") {
          EXPECT_EQ(chroms.size(), 150u);
        }
      }
    }
  }
}

TEST(RoundTrip, VcfOfDataOtherThanDnaIsRefused) {
  const fs::path dir = prepare("vcf_microsat", twoDemeModel(2, "MICROSAT 5 0 0.0005 0 0"));
  const TProgramResult r = run(dir, {"-i", "model.par", "-n", "1", "--vcf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Unable to output VCF files (--vcf) for the model of"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir / "model" / "model_1_1.vcf"));
}

}  // namespace
