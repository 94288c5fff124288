// .fs spectra on the real programs: orvenna-sfs writes them (--fs) and reads them
// (--from-fs) back into the very .obs files a VCF gives; the order of demes (--pops);
// refused .fs files; orvenna's simulated and expected spectra as .fs files.
#include <gtest/gtest.h>

#include <cmath>

#include "driver/sim_run_dir.h"
#include "sfs/fs_file.h"

namespace {

using namespace simrun;

const std::string kData = ORV_TEST_DATA;
const std::string kVcf = kData + "/three_demes.vcf", kMap = kData + "/three_demes.popmap";

TProgramResult runSfs(const fs::path& dir, const std::vector<std::string>& args) {
  const fs::path capture = dir.parent_path() / (dir.filename().string() + "_capture");
  fs::create_directories(capture);
  return runProgram(ORV_SFS_BINARY, args, dir.string(), capture.string());
}

fs::path freshDir(const std::string& name) {
  const fs::path dir = fs::path(ORV_SCRATCH) / "fs_spectra" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The spectrum files (.obs but the site counts, or .fs) of a folder by name.
std::map<std::string, std::string> spectra(const fs::path& dir, const std::string& extension) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == extension && name.find("numPolymSites") == std::string::npos)
      files[name] = readFile(entry.path());
  }
  return files;
}

TFsSpectrum readFs(const fs::path& file) {
  TFsSpectrum spectrum;
  std::string error;
  EXPECT_TRUE(readFsText(file.string(), readFile(file), 1000000, spectrum, error)) << error;
  return spectrum;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The joint spectrum of the three demes as .fs (derived or minor alleles), read back
// with the spectrum options of each case, gives the .obs files the VCF gives directly.
TEST(FsSpectra, VcfSpectraThroughTheJointFsFile) {
  struct TCase {
    const char* joint;  // the .fs made from the VCF
    std::vector<std::string> kinds;
  };
  const TCase cases[] = {
      {"DSFS", {"-d"}},
      {"DSFS", {"-d", "-u"}},
      {"DSFS", {"-d", "-m", "-P"}},
      {"DSFS", {"-m", "-u"}},
      {"MSFS", {"-m"}},
      {"MSFS", {"-m", "-u"}},
      {"DSFS", {"-d", "-m", "-u"}},
  };
  const std::vector<std::string> input{"--vcf", kVcf, "--popmap", kMap, "--monomorphic", "40"};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.joint) + " " + c.kinds.back());
    const fs::path dir = freshDir("through_joint");
    fs::create_directories(dir / "direct");
    fs::create_directories(dir / "joint");
    fs::create_directories(dir / "back");
    const bool minor = std::string(c.joint) == "MSFS";
    ASSERT_EQ(runSfs(dir, concat(concat(input, {"--out", "direct/data"}), c.kinds)).status, 0);
    ASSERT_EQ(runSfs(dir, concat(input, {"--out", "joint/data", "-u", "--fs", minor ? "-m" : "-d"}))
                  .status,
              0);
    const std::string jointFs = std::string("joint/data_") + c.joint + ".fs";
    ASSERT_TRUE(fs::exists(dir / jointFs));
    const TProgramResult back =
        runSfs(dir, concat({"--from-fs", jointFs, "--out", "back/data"}, c.kinds));
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.err, "");
    EXPECT_EQ(spectra(dir / "back", ".obs"), spectra(dir / "direct", ".obs"));
    EXPECT_FALSE(spectra(dir / "back", ".obs").empty());
  }
}

// An .fs read and written again is the same file (ours), or the same spectrum (one
// written elsewhere: no comments, the all-zero entry masked, halves of the folded pair).
TEST(FsSpectra, FsToObsToFs) {
  const fs::path dir = freshDir("fs_obs_fs");
  ASSERT_EQ(runSfs(dir, {"--vcf", kVcf, "--popmap", kMap, "--out", "data", "-d", "-u", "--fs",
                         "--monomorphic", "40"})
                .status,
            0);
  fs::create_directories(dir / "again");
  ASSERT_EQ(
      runSfs(dir, {"--from-fs", "data_DSFS.fs", "-d", "-u", "--fs", "--out", "again/data"}).status,
      0);
  EXPECT_EQ(readFile(dir / "again" / "data_DSFS.fs"), readFile(dir / "data_DSFS.fs"));

  // Two populations of 2 copies, folded: entries (i, j) at 3i + j; a projected (fractional)
  // count keeps its exact value.
  std::ofstream(dir / "foreign.fs") << "3 3 folded \"A\" \"B\"\n"
                                       "7 5.125 2 4 3 0 2 0 0\n"
                                       "1 0 0 0 0 1 0 1 1\n";
  ASSERT_EQ(runSfs(dir, {"--from-fs", "foreign.fs", "-u", "--fs", "--out", "again/foreign"}).status,
            0);
  const TFsSpectrum in = readFs(dir / "foreign.fs");
  const TFsSpectrum out = readFs(dir / "again" / "foreign_MSFS.fs");
  EXPECT_EQ(out.dims, in.dims);
  EXPECT_TRUE(out.folded);
  EXPECT_EQ(out.names, in.names);
  // The all-zero entry, masked in the file, is zero sites, left in use.
  std::vector<bool> mask = in.mask;
  mask[0] = false;
  EXPECT_EQ(out.mask, mask);
  EXPECT_EQ(out.values, (std::vector<double>{0, 5.125, 2, 4, 3, 0, 2, 0, 0}));
}

TEST(FsSpectra, OneDimensionUnfoldedAndItsMask) {
  const fs::path dir = freshDir("one_dimension");
  // Masked entries are zero sites, with a warning for those that held sites (the all-zero
  // corner) or that the usual mask does not hide (entries 2 and 4; the last entry is
  // masked as usual).
  std::ofstream(dir / "one.fs") << "# a comment\n6 unfolded \"solo\"\n100 4 0 2 9 0\n1 0 1 0 1 1\n";
  const TProgramResult r = runSfs(dir, {"--from-fs", "one.fs", "--out", "one"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Warning: one.fs: 3 masked entries are taken as zero sites (flat entries "
                       "0, 2, 4)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("deme 0 (solo): 5 gene copies"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the all-zero entry is masked"), std::string::npos) << r.out;
  const std::vector<std::string> text = lines(readFile(dir / "one_DAFpop0.obs"));
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[2], "0\t4\t0\t2\t0\t0\t");
}

TEST(FsSpectra, RefusedFsFilesAndOptions) {
  struct TCase {
    const char* text;
    std::vector<std::string> options;
    const char* message;
  };
  const TCase cases[] = {
      {"# only a comment\n", {}, "bad.fs: no header line"},
      {"3 unfolded\n", {}, "bad.fs: no line of values"},
      {"3 unfolded\n1 2\n", {}, "bad.fs, line 2: 2 values for a spectrum of 3 entries"},
      {"3 unfolded\n1 x 2\n", {}, "bad.fs, line 2: value \"x\" is not a number"},
      {"3 unfolded\n1 -2 3\n", {}, "bad.fs: value -2 of entry 1"},
      {"3 unfolded\n1 nan 3\n", {}, "bad.fs: value nan of entry 1"},
      {"3 sideways\n1 2 3\n", {}, "line 1: \"sideways\" is neither a dimension nor folded"},
      {"unfolded\n1 2 3\n", {}, "line 1: expected the dimensions of the spectrum"},
      {"3 1 unfolded\n1 2 3\n", {}, "line 1: dimension 1 (a population's sample size + 1"},
      {"3 3 unfolded \"A\"\n", {}, "line 1: 1 population names for 2 dimensions"},
      {"3 unfolded \"A\n", {}, "line 1: a population name without its closing quote"},
      {"3 unfolded\n1 2 3\n0 2 0\n", {}, "line 3: mask flag 2 of entry 1"},
      {"3 unfolded\n1 2 3\n0 0\n", {}, "line 3: 2 mask flags for a spectrum of 3 entries"},
      {"3 unfolded\n1 2 3\n0 0 0\n1\n", {}, "line 4: unexpected line after the mask"},
      {"3 folded\n1 2 0\n", {"-d"}, "bad.fs is a folded spectrum"},
      {"3 3 unfolded \"A\" \"B\"\n1 2 3 4 5 6 7 8 9\n", {"--pops", "A,C"}, "--pops: C is not"},
      {"3 3 unfolded \"A\" \"B\"\n1 2 3 4 5 6 7 8 9\n", {"--pops", "B"}, "--pops names 1 of the 2"},
      {"3 unfolded\n1 2 3\n", {"--popmap", "x"}, "--popmap does not apply to --from-fs"},
      {"3 unfolded\n0 0 0\n", {}, "holds no site outside its masked entries"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path dir = freshDir("refused");
    std::ofstream(dir / "bad.fs") << c.text;
    const TProgramResult r =
        runSfs(dir, concat({"--from-fs", "bad.fs", "--out", "data"}, c.options));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(spectra(dir, ".obs").size(), 0u);
  }
  const fs::path dir = freshDir("refused_missing");
  EXPECT_NE(runSfs(dir, {"--from-fs", "none.fs", "--out", "x"}).err.find("unable to open none.fs"),
            std::string::npos);
}

// --pops fixes the order of the demes: the map's lines reversed give the same files,
// and the summary gives the mapping.
TEST(FsSpectra, PopsFixTheOrderOfDemes) {
  const fs::path dir = freshDir("pops");
  std::vector<std::string> mapLines = lines(readFile(kMap));
  std::string reversed;
  for (auto line = mapLines.rbegin(); line != mapLines.rend(); ++line) reversed += *line + "\n";
  std::ofstream(dir / "reversed.popmap") << reversed;
  std::map<std::string, std::map<std::string, std::string>> files;
  for (const std::string& map : {kMap, std::string("reversed.popmap")})
    for (const bool pops : {false, true}) {
      const std::string name =
          std::string(map == kMap ? "given" : "reversed") + (pops ? "_pops" : "");
      fs::create_directories(dir / name);
      std::vector<std::string> args{
          "--vcf", kVcf,   "--popmap",      map, "--out", name + "/data", "-d",
          "-m",    "--fs", "--monomorphic", "40"};
      if (pops) args = concat(args, {"--pops", "north,south,east"});
      const TProgramResult r = runSfs(dir, args);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.out.find("deme 0 (" + std::string(pops || map == kMap ? "north" : "east") +
                           "): " + (pops || map == kMap ? "2 samples, 4" : "1 samples, 2") +
                           " gene copies"),
                std::string::npos)
          << r.out;
      files[name] = spectra(dir / name, ".obs");
      for (const auto& [fsName, text] : spectra(dir / name, ".fs")) files[name][fsName] = text;
    }
  EXPECT_EQ(files["reversed_pops"], files["given"]);
  EXPECT_EQ(files["given_pops"], files["given"]);
  EXPECT_NE(files["reversed"], files["given"]);
  // Derived-allele spectra of every pool and pair; minor-allele ones of a pool among
  // three are no folded spectra and get no .fs.
  EXPECT_EQ(files["given"].count("data_DAFpop2.fs"), 1u);
  EXPECT_EQ(files["given"].count("data_jointDAFpop2_0.fs"), 1u);
  EXPECT_EQ(files["given"].count("data_MAFpop0.fs"), 0u);
  const TFsSpectrum pair = readFs(dir / "given" / "data_jointDAFpop2_0.fs");
  EXPECT_EQ(pair.names, (std::vector<std::string>{"north", "east"}));
  EXPECT_EQ(pair.dims, (std::vector<int>{5, 3}));
}

// orvenna --fs: the simulated joint spectrum reads back into the simulated .obs file;
// several observations get a file each.
TEST(FsSpectra, SimulatedSpectraAsFs) {
  const std::string model = twoDemeModel(2, "DNA 2000 0 2.5e-7 0.33");
  const fs::path dir = prepare("fs_simulated", model);
  const TProgramResult sim = run(dir, {"-i", "model.par", "-n", "1", "-s", "0", "-I", "-d", "-u",
                                       "--fs", "-r", "77", "-x", "-q"});
  ASSERT_EQ(sim.status, 0) << sim.err;
  fs::create_directories(dir / "back");
  ASSERT_EQ(runSfs(dir, {"--from-fs", "model/model_DSFS.fs", "-u", "--out", "back/model"}).status,
            0);
  EXPECT_EQ(readFile(dir / "back" / "model_DSFS.obs"), readFile(dir / "model" / "model_DSFS.obs"));

  const fs::path two = prepare("fs_simulated_two", model);
  ASSERT_EQ(run(two, {"-i", "model.par", "-n", "2", "-s", "0", "-d", "--fs", "-r", "7", "-x", "-q"})
                .status,
            0);
  for (const char* name : {"model_DAFpop0_obs1.fs", "model_DAFpop1_obs2.fs",
                           "model_jointDAFpop1_0_obs1.fs", "model_jointDAFpop1_0_obs2.fs"})
    EXPECT_TRUE(fs::exists(two / "model" / name)) << name;
  EXPECT_FALSE(fs::exists(two / "model" / "model_DAFpop0.fs"));
}

// Observed spectra converted from an .fs are what a frequency-data run scores; its
// expected joint spectrum as .fs holds the values of its .txt file, populations swapped
// to put the lower deme first.
TEST(FsSpectra, ExpectedSpectraAsFs) {
  const fs::path dir = prepare("fs_expected", twoDemeModel(1, "FREQ 1 0 2.5e-8 OUTEXP"));
  std::string values = "1000";
  for (int k = 1; k < 121; ++k) values += " " + std::to_string(k % 3);
  std::ofstream(dir / "data.fs") << "11 11 unfolded \"west\" \"east\"\n" << values << "\n";
  ASSERT_EQ(runSfs(dir, {"--from-fs", "data.fs", "--out", "model"}).status, 0);
  const TProgramResult r =
      run(dir, {"-i", "model.par", "-n", "200", "-d", "--fs", "-r", "3", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  const TFsSpectrum expected = readFs(dir / "model" / "model_jointDAFpop1_0.fs");
  EXPECT_EQ(expected.dims, (std::vector<int>{11, 11}));
  EXPECT_EQ(expected.names, (std::vector<std::string>{"pop0", "pop1"}));
  EXPECT_FALSE(expected.folded);
  // The .txt table: a label line, then rows of deme 1 (a label and 11 values of deme 0).
  const std::vector<std::string> text = lines(readFile(dir / "model" / "model_jointDAFpop1_0.txt"));
  ASSERT_EQ(text.size(), 12u);
  for (int r1 = 0; r1 < 11; ++r1) {
    std::istringstream row(text[static_cast<std::size_t>(r1) + 1]);
    std::string label;
    row >> label;
    for (int c0 = 0; c0 < 11; ++c0) {
      double x = 0;
      row >> x;
      const double y = expected.values[static_cast<std::size_t>(c0 * 11 + r1)];
      EXPECT_NEAR(y, x, 1e-5 * std::fabs(x) + 1e-12) << r1 << " " << c0;
    }
  }
}

}  // namespace
