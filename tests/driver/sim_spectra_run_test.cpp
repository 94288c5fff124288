// Spectra of simulated data on the real executable: the files of every layout, the
// likelihood file, one spectrum per job directory, the refusals, and the derived-allele
// spectrum of a deme of constant size against the neutral 1/i shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim_run_dir.h"

namespace {

using namespace simrun;

// The values of a ".lhoodObs" file: its column names and its second line, split at tabs.
struct TLhoodObs {
  std::vector<std::string> header, values;
};

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
  return fields;
}

TLhoodObs readLhoodObs(const fs::path& name) {
  std::stringstream in(readFile(name));
  std::string header, values, rest;
  std::getline(in, header);
  std::getline(in, values);
  EXPECT_FALSE(std::getline(in, rest)) << "more than two lines in " << name;
  return {splitTabs(header), splitTabs(values)};
}

std::string firstLine(const fs::path& name) {
  std::stringstream in(readFile(name));
  std::string line;
  std::getline(in, line);
  return line;
}

TEST(SimulatedSpectra, EveryLayoutWritesItsFilesAndTheLikelihoodsOfAllObservations) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> files;
    int numBoot;
  } cases[] = {
      {"per deme and pair",
       {},
       {"model_DAFpop0.obs", "model_DAFpop1.obs", "model_MAFpop0.obs", "model_MAFpop1.obs",
        "model_jointDAFpop1_0.obs", "model_jointMAFpop1_0.obs", "model_numPolymSites.obs"},
       0},
      {"multidimensional", {"-u"}, {"model_DSFS.obs", "model_MSFS.obs"}, 0},
      {"pooled",
       {"-P"},
       {"model_DAFpooled.obs", "model_MAFpooled.obs", "model_numPolymSites.obs"},
       0},
      {"bootstraps", {"-b", "2"}, {"model_jointDAFpop1_0.obs", "model_jointMAFpop1_0.obs"}, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fs::path dir = prepare(std::string("spectra_") + std::to_string(&k - cases), twoDemeModel(10));
    std::vector<std::string> args{"-i", "model.par", "-n", "100", "-s0", "-d", "-m", "-r", "5"};
    args.insert(args.end(), k.options.begin(), k.options.end());
    TProgramResult r = run(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const int numObs = 100 * (k.numBoot + 1);
    for (const std::string& f : k.files) {
      ASSERT_TRUE(fs::exists(dir / "model" / f)) << f;
      EXPECT_EQ(firstLine(dir / "model" / f).rfind(std::to_string(numObs) + " observations", 0), 0u)
          << f;
    }
    const TLhoodObs lhoods = readLhoodObs(dir / "model" / "model.lhoodObs");
    ASSERT_EQ(lhoods.header.size(), 2u + 2u * numObs);
    EXPECT_EQ(lhoods.header[0], "NumCoalSims");
    EXPECT_EQ(lhoods.header[2], "MAFLHood_1");
    EXPECT_EQ(lhoods.header[2 + std::size_t(numObs)], "DAFLHood_1");
    EXPECT_EQ(lhoods.header.back(), "DAFLHood_" + std::to_string(numObs));
    ASSERT_EQ(lhoods.values.size(), lhoods.header.size());
    EXPECT_EQ(lhoods.values[0], "1");
    EXPECT_EQ(lhoods.values[1], std::to_string(numObs));
    for (std::size_t j = 2; j < lhoods.values.size(); ++j) {
      const double x = std::stod(lhoods.values[j]);
      EXPECT_TRUE(std::isfinite(x) && x <= 0) << lhoods.header[j] << " = " << lhoods.values[j];
    }
    // The first observation of each simulation is its own reference and is written
    // with the console line "Obs n".
    EXPECT_NE(r.out.find("\nObs 100\t"), std::string::npos);
    if (k.numBoot > 0) {
      EXPECT_NE(r.out.find("\tBootstrap 2\tObs MAF Lhood = "), std::string::npos);
    }
  }
}

TEST(SimulatedSpectra, JobsPutEachObservationInItsOwnDirectory) {
  fs::path dir = prepare("spectra_jobs", twoDemeModel(10));
  TProgramResult r = run(
      dir, {"-i", "model.par", "-n", "100", "-s0", "-d", "-m", "-j", "-b", "10", "-r", "5", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (int obs : {1, 11, 12, 1100}) {
    const fs::path job = dir / "model" / ("model_" + std::to_string(obs));
    for (const char* f : {"model_DAFpop0.obs", "model_MAFpop1.obs", "model_jointDAFpop1_0.obs",
                          "model_jointMAFpop1_0.obs"})
      EXPECT_EQ(firstLine(job / f), "1 observation") << job / f;
    EXPECT_EQ(firstLine(job / "model_numPolymSites.obs").rfind(" 1 observation (", 0), 0u);
  }
  EXPECT_FALSE(fs::exists(dir / "model" / "model_1101"));
  EXPECT_FALSE(fs::exists(dir / "model" / "model_DAFpop0.obs"));
  EXPECT_EQ(readLhoodObs(dir / "model" / "model.lhoodObs").values.size(), 2u + 2u * 1100u);
  // Nothing was written in the directory the program was started from but its own files.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"model", "model.par", "seed.txt"}));
}

TEST(SimulatedSpectra, SameFilesWhateverTheThreads) {
  std::map<std::string, std::string> files = expectSameOutputsWhateverTheThreads(
      "spectra_threads", twoDemeModel(25),
      {"-i", "model.par", "-n", "5", "-s0", "-d", "-m", "-b", "3", "-r", "8", "-x"}, {"1", "2"});
  EXPECT_EQ(files.count("model.lhoodObs"), 1u);
}

// Three islands of 2, 3 and 2 genes: three pairs of demes.
std::string threeIslands() {
  return "//three islands\n3\n//sizes\n1000\n1000\n1000\n//samples\n2\n3\n2\n//growth\n0\n0\n0\n"
         "//matrices\n1\n//matrix\n0 0.001 0.001\n0.001 0 0.001\n0.001 0.001 0\n//events\n0\n"
         "//chromosomes\n1 0\n//blocks\n1\n//block\nDNA 1000 0 1e-6 0.33\n";
}

// The blocks of a file of all pairs, by the name of the pair file each stands for: the
// texts of a name's blocks, in order, joined; `pairs` gets the header line of each block.
std::map<std::string, std::string> pairBlocks(const std::string& text,
                                              std::vector<std::string>& pairs) {
  std::map<std::string, std::string> blocks;
  std::string* block = nullptr;
  for (const std::string& line : lines(text)) {
    if (line.rfind("//pair ", 0) == 0) {
      pairs.push_back(line);
      block = &blocks[line.substr(line.rfind(' ') + 1)];
    } else if (block) {
      *block += line + "\n";
    } else {
      ADD_FAILURE() << "a line before the first block: " << line;
    }
  }
  return blocks;
}

// With --pairsInOneFile the pair files are not written; each kind's file of all pairs
// holds, block by block, exactly their text (several observations: a block per pair and
// observation), and every other file is the same as without the option.
TEST(SimulatedSpectra, AllPairsInOneFileHoldWhatThePairFilesWould) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> tags;  // of the pair files: "_jointDAFpop", ...
    int observations;               // per pair file
  };
  const Case cases[] = {
      {"both kinds, observations appended",
       {"-d", "-m", "-n", "3", "-b", "1"},
       {"_jointDAFpop", "_jointMAFpop"},
       6},
      {"folded, one observation", {"-d", "--foldedSFS", "-n", "1"}, {"_jointMAFpop"}, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string name = std::string("spectra_all_pairs_") + std::to_string(&k - cases);
    std::vector<std::string> args{"-i", "model.par", "-s0", "-r", "5", "-x", "-q"};
    args.insert(args.end(), k.options.begin(), k.options.end());
    const fs::path plainDir = prepare(name + "_plain", threeIslands());
    const fs::path oneFileDir = prepare(name + "_one_file", threeIslands());
    ASSERT_EQ(run(plainDir, args).status, 0);
    args.push_back("--pairsInOneFile");
    TProgramResult r = run(oneFileDir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::map<std::string, std::string> plain = outputs(plainDir);
    std::map<std::string, std::string> oneFile = outputs(oneFileDir);
    std::map<std::string, std::string> blocks;
    for (const std::string& tag : k.tags) {
      // "_jointDAFpop" -> model_jointDAFpairs.obs
      const std::string allPairs = "model" + tag.substr(0, tag.size() - 3) + "pairs.obs";
      ASSERT_EQ(oneFile.count(allPairs), 1u) << allPairs;
      std::vector<std::string> pairs;
      for (const auto& [pair, text] : pairBlocks(oneFile[allPairs], pairs)) blocks[pair] = text;
      oneFile.erase(allPairs);
      ASSERT_EQ(pairs.size(), 3u * static_cast<std::size_t>(k.observations));
      // Pairs in the order of their files' names, higher deme first.
      EXPECT_EQ(pairs[0], "//pair 1 0 model" + tag + "1_0.obs");
      EXPECT_EQ(pairs[1], "//pair 2 0 model" + tag + "2_0.obs");
      EXPECT_EQ(pairs[2], "//pair 2 1 model" + tag + "2_1.obs");
    }
    std::size_t pairFiles = 0;
    for (const auto& [file, text] : plain) {
      if (file.find("_joint") == std::string::npos) {
        ASSERT_EQ(oneFile.count(file), 1u) << file;
        EXPECT_EQ(oneFile.at(file), text) << file;
        continue;
      }
      ++pairFiles;
      EXPECT_EQ(oneFile.count(file), 0u) << file;
      EXPECT_EQ(blocks[file], text) << file;
    }
    EXPECT_EQ(pairFiles, 3 * k.tags.size());
    EXPECT_EQ(oneFile.size(), plain.size() - pairFiles);
  }
}

TEST(SimulatedSpectra, SpectraNeedDNAWrittenAsSNPsAndDataHeldInMemory) {
  {
    fs::path dir = prepare("spectra_no_snps", twoDemeModel(2));
    // Known from the options and the model: refused before anything is simulated.
    TProgramResult r = run(dir, {"-i", "model.par", "-n", "2", "-d", "-r", "1", "-x"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "Unable to compute SFS without -s option\n");
    EXPECT_EQ(r.out.find("is building"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "model" / "model_DAFpop0.obs"));
    EXPECT_FALSE(fs::exists(dir / "model" / "model.lhoodObs"));
  }
  {
    // More polymorphic sites than may be kept in memory: the data go to temporary files,
    // which the spectra cannot read; no job directory is made and the run fails.
    fs::path dir = prepare("spectra_temp_files", twoDemeModel(2, "DNA 100000 0 1e-7 0.33"));
    TProgramResult r =
        run(dir, {"-i", "model.par", "-n", "2", "-s0", "-d", "-j", "-k", "5", "-r", "1", "-x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Unable to compute SFS for such a large number ("), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("(-k option = 5, now) to match this number.\nSkipping writing of SFS "
                         "files.\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir / "model" / "model_1"));
    EXPECT_FALSE(fs::exists(dir / "model" / "model.lhoodObs"));
  }
}

TEST(SimulatedSpectra, MultidimensionalSpectrumTooLargeStopsBeforeSimulating) {
  // Eight pools of ten genes: 11^8 entries.
  std::string model = "//eight demes\n8\n//sizes\n";
  for (int d = 0; d < 8; ++d) model += "1000\n";
  model += "//samples\n";
  for (int d = 0; d < 8; ++d) model += "10\n";
  model += "//growth\n";
  for (int d = 0; d < 8; ++d) model += "0\n";
  model +=
      "//matrices\n0\n//events\n0\n//chromosomes\n1 0\n//blocks\n1\n//block\n"
      "DNA 100 0 1e-7 0.33\n";
  fs::path dir = prepare("spectra_too_large", model);
  TProgramResult r = run(dir, {"-i", "model.par", "-n", "2", "-s0", "-d", "-u", "-r", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "multiSFS::createSFSdadiLike(): Unable to create multiJointSFS as totSFSEntries "
            "(214358881) is out of bounds [1;1e6]\nExiting program!\n");
  EXPECT_FALSE(fs::exists(dir / "model" / "model_1_1.tsp"));
}

// One deme of constant size, infinite sites: class i of the derived-allele spectrum has
// mean theta / i.  With S the polymorphic sites of a simulation and a = sum_{j<n} 1/j,
// xi_i - S / (a i) has mean 0; its mean over the simulations must be within four
// standard errors of 0 for every class.
TEST(SimulatedSpectra, DerivedSpectrumOfAConstantDemeFallsAsOneOverI) {
  const std::string model =
      "//one deme\n1\n//size\n10000\n//sample\n10\n//growth\n0\n//matrices\n0\n//events\n0\n"
      "//chromosomes\n10 0\n//blocks\n1\n//block\nDNA 10000 0 1e-7 0.33\n";
  const int n = 10, M = 2000;
  fs::path dir = prepare("spectra_one_over_i", model);
  TProgramResult r = run(
      dir, {"-i", "model.par", "-n", std::to_string(M), "-s0", "-d", "-I", "-r", "21", "-q", "-x"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::stringstream in(readFile(dir / "model" / "model_DAFpop0.obs"));
  std::string line;
  std::getline(in, line);
  ASSERT_EQ(line, std::to_string(M) + " observations");
  std::getline(in, line);  // labels
  double a = 0;
  for (int j = 1; j < n; ++j) a += 1.0 / j;
  std::vector<double> sum(n, 0.0), sumSq(n, 0.0);
  double meanS = 0;
  for (int s = 0; s < M; ++s) {
    std::vector<double> xi(n + 1);
    for (double& x : xi) ASSERT_TRUE(in >> x);
    double S = 0;
    for (int i = 1; i < n; ++i) S += xi[std::size_t(i)];
    EXPECT_EQ(xi[std::size_t(n)], 0);  // never fixed
    EXPECT_EQ(xi[0] + S, 10 * 10000);  // every simulated site is counted once
    meanS += S / M;
    for (int i = 1; i < n; ++i) {
      const double d = xi[std::size_t(i)] - S / (a * i);
      sum[std::size_t(i)] += d;
      sumSq[std::size_t(i)] += d * d;
    }
  }
  // theta = 2 N mu L per simulation (N genes): S has mean theta x a.
  const double theta = 2 * 10000 * 1e-7 * 10 * 10000;
  EXPECT_NEAR(meanS, theta * a,
              4 * std::sqrt(theta * a + theta * theta * 1.54 / 10) / std::sqrt(double(M)));
  for (int i = 1; i < n; ++i) {
    const double mean = sum[std::size_t(i)] / M;
    const double sd = std::sqrt(sumSq[std::size_t(i)] / M - mean * mean);
    EXPECT_NEAR(mean, 0, 4 * sd / std::sqrt(double(M))) << "class " << i;
  }
}

}  // namespace
