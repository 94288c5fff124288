// Whole runs of recombining chromosomes on the real executable: trees along the
// chromosome, MRCA lines per segment, ancestry painting files, and the same files
// whatever the number of threads.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sim_run_dir.h"

namespace {

using namespace simrun;

// Two demes of 4 genes: 40% of deme 0's lineages go to deme 1 at 500 generations (an
// admixture pulse whose origins are recorded), deme 1 merges into deme 0 at 3000.
// Chromosomes of a recombining DNA block, three microsatellites and two standard loci.
const char* kAdmixedModel =
    "//two demes\n2\n//sizes\n5000\n5000\n//samples\n4\n4\n//growth\n0\n0\n//matrices\n0\n"
    "//events\n2 events\n500 0 1 0.4 1 0 0 recordadmorigin\n3000 1 0 1 1 0 0\n"
    "//chromosomes\n3 0\n//blocks\n3\n//per block\n"
    "DNA 5000 1e-7 2.5e-8 0.33\nMICROSAT 3 1e-5 5e-4 0 0\nSTANDARD 2 1e-5 1e-3\n";

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
  return out;
}

TEST(RecombinationRun, GenealogiesAlongTheChromosomeAreReportedInOrder) {
  const auto files = expectSameOutputsWhateverTheThreads(
      "recombination", kAdmixedModel,
      {"-i", "model.par", "-n", "2", "-r", "11", "-T", "-s0", "--recordMRCA", "-q", "-B", "3"},
      {"1", "2"});
  ASSERT_FALSE(files.empty());

  // The MRCA report: per chromosome, DNA stretches from site 0 to the block's last site
  // (its line ends at 4999), then one line per microsatellite and standard site.
  std::vector<std::vector<std::string>> report;
  for (const std::string& line : lines(files.at("model_mrca.txt")))
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
      report.push_back(fields(line));
  int chromosomes = 0;
  long expectedBegin = 0;
  for (const auto& f : report) {
    ASSERT_EQ(f.size(), 6u);
    const long begin = std::stol(f[0]), end = std::stol(f[1]);
    if (begin == 0) {
      ++chromosomes;
      expectedBegin = 0;
    }
    EXPECT_EQ(begin, expectedBegin);
    if (f[2] == "DNA") {
      EXPECT_LT(begin, end);
      expectedBegin = end == 4999 ? 5000 : end;
    } else {
      EXPECT_EQ(end, begin + 1);
      EXPECT_EQ(f[2], begin < 5003 ? "MICROSAT" : "STANDARD");
      expectedBegin = end;
    }
  }
  EXPECT_EQ(chromosomes, 6);  // 3 chromosomes in each of 2 simulations

  // Trees: per chromosome numbered from 1, named after the first site of their
  // genealogy, in increasing order from site 0; every crossover of the site report
  // starts a tree.
  std::set<long> treeStarts;
  int previousNumber = 0;
  long previousPos = -1;
  for (const std::string& line : lines(files.at("model_1_true_trees.trees"))) {
    const auto at = line.find("tree NumGen_tree_1_");
    if (at == std::string::npos) continue;
    int number = 0;
    long pos = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + at, "tree NumGen_tree_1_%d_pos_%ld", &number, &pos), 2);
    if (number == 1) {
      EXPECT_EQ(pos, 0);
      previousPos = -1;
    } else {
      EXPECT_EQ(number, previousNumber + 1);
    }
    EXPECT_GT(pos, previousPos);
    previousNumber = number;
    previousPos = pos;
    treeStarts.insert(pos);
  }
  const std::string project = files.at("model_1_1.tsp");
  const auto section = project.find("#Positions of recombination events: ");
  ASSERT_NE(section, std::string::npos);
  const auto firstChrom = project.find("#\t", section);
  ASSERT_NE(firstChrom, std::string::npos);
  std::istringstream positions(
      project.substr(firstChrom + 2, project.find('\n', firstChrom) - firstChrom - 2));
  for (std::string p; std::getline(positions, p, ',');)
    EXPECT_EQ(treeStarts.count(std::stol(p)), 1u) << p;

  // Painting: one file per chromosome of deme 0 (the admixture's source), a line at
  // site 0 and at each new genealogy, colours -1 or the deme the pulse went to.
  for (int chrom = 1; chrom <= 3; ++chrom) {
    const std::string name = "model_1_1_chrom" + std::to_string(chrom) + "_deme_0.adm";
    ASSERT_EQ(files.count(name), 1u) << name;
    const auto painted = lines(files.at(name));
    ASSERT_GE(painted.size(), 2u);
    EXPECT_EQ(painted[0], "beg\ta1\ta2\ta3\ta4");
    EXPECT_EQ(fields(painted[1])[0], "0");
    for (std::size_t k = 1; k < painted.size(); ++k) {
      const auto f = fields(painted[k]);
      ASSERT_EQ(f.size(), 5u);
      for (std::size_t g = 1; g < f.size(); ++g) EXPECT_TRUE(f[g] == "-1" || f[g] == "1") << f[g];
    }
  }
}

// Simulations of one recombining chromosome draw from streams of their own and run
// several at once: every file is the same whatever the threads, each simulation has
// its own data, and the first simulation is the one a run of one simulation makes.
TEST(RecombinationRun, SimulationsOfOneChromosomeWriteTheSameFilesWhateverTheThreads) {
  std::string model = kAdmixedModel;
  model.replace(model.find("//chromosomes"), std::string::npos,
                "//chromosomes\n1 0\n//blocks\n1\n//block\nDNA 20000 1e-7 2.5e-8 0.33\n");
  // Every output: project files, genotype tables, VCF, trees, MRCA report, painting,
  // spectra with bootstraps.
  std::vector<std::string> args;
  std::istringstream words("-i model.par -r 7 -q -G --vcf -T --recordMRCA -s0 -d -m -b 2");
  for (std::string word; words >> word;) args.push_back(word);
  std::vector<std::string> several = args;
  several.insert(several.end(), {"-n", "6"});
  const auto files =
      expectSameOutputsWhateverTheThreads("one_chrom", model, several, {"1", "2", "0"});
  for (const char* extension : {".tsp", ".gen", ".vcf", "_chrom1_deme_0.adm"}) {
    SCOPED_TRACE(extension);
    std::set<std::string> texts;
    for (int n = 1; n <= 6; ++n) {
      const std::string name = "model_1_" + std::to_string(n) + extension;
      ASSERT_EQ(files.count(name), 1u) << name;
      texts.insert(files.at(name));
    }
    EXPECT_EQ(texts.size(), 6u) << "two simulations drew the same numbers";
  }
  // Trees, MRCA lines and spectra likelihoods come in simulation order.
  const std::string trees = files.at("model_1_true_trees.trees");
  std::size_t previous = 0;
  for (int n = 1; n <= 6; ++n) {
    const std::size_t at = trees.find("tree NumGen_tree_" + std::to_string(n) + "_1_pos_0");
    ASSERT_NE(at, std::string::npos) << n;
    EXPECT_GE(at, previous);
    previous = at;
  }

  std::vector<std::string> one = args;
  one.insert(one.end(), {"-n", "1", "-c", "1"});
  fs::path dir = prepare("one_chrom_single", model);
  ASSERT_EQ(run(dir, one).status, 0);
  for (const char* name : {"model_1_1.tsp", "model_1_1.vcf", "model_1_1_chrom1_deme_0.adm"})
    EXPECT_EQ(outputs(dir).at(name), files.at(name)) << name;
}

// With console output the simulations of one chromosome run one after the other: the
// lines on standard output come in the same order whatever the threads.
TEST(RecombinationRun, ConsoleLinesOfOneChromosomeRunsKeepTheirOrder) {
  const std::string model = twoDemeModel(1, "DNA 5000 1e-7 2.5e-8 0.33");
  std::vector<std::string> reference;
  for (const char* threads : {"1", "2"}) {
    fs::path dir = prepare(std::string("one_chrom_console_") + threads, model);
    TProgramResult r = run(dir, {"-i", "model.par", "-n", "4", "-r", "5", "-c", threads});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> kept;
    // Timings, the announced threads and the echoed command line (with its -c) differ.
    for (const std::string& line : lines(r.out))
      if (line.find("secs") == std::string::npos && line.find("seconds") == std::string::npos &&
          line.find("threads") == std::string::npos && line.find(" -c ") == std::string::npos)
        kept.push_back(line);
    if (reference.empty())
      reference = kept;
    else
      EXPECT_EQ(kept, reference);
  }
  EXPECT_GT(reference.size(), 8u);
}

TEST(RecombinationRun, InbreedingWithRecombinationIsRefusedWhenTheModelIsRead) {
  std::string model = twoDemeModel(1, "DNA 1000 1e-8 2.5e-8 0.33");
  // A sample line: size, age, inbreeding coefficient.
  model.replace(model.find("//samples\n10\n10\n"), 16, "//samples\n10 0 0.2\n10\n");
  fs::path dir = prepare("recombination_inbreeding", model);
  TProgramResult r = run(dir, {"-i", "model.par", "-n", "1", "-r", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("has the inbreeding coefficient 0.2, but inbreeding is not allowed in "
                       "presence of recombination"),
            std::string::npos)
      << r.err;
}

}  // namespace
