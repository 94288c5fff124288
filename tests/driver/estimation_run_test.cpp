// Parameter estimation (-M) on the real executable: observed spectra of DNA simulated by
// the program itself, estimated back from a template with wide priors, the result
// files, and a restart from the best values written.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "sim_run_dir.h"

namespace {

using namespace simrun;

// One deme of `size` copies, 10 genes; two demes of 8 genes each that joined `split`
// generations ago.  `block` is the block of each of the `chroms` chromosomes.
std::string oneDeme(const std::string& size, const std::string& block, int chroms = 1) {
  return "//one deme\n1\n//size\n" + size +
         "\n//sample\n10\n//growth\n0\n//matrices\n0\n//events\n0\n//chromosomes\n" +
         std::to_string(chroms) + " 0\n//blocks\n1\n//block\n" + block + "\n";
}
std::string twoDemes(const std::string& split, const std::string& block, int chroms = 1) {
  return "//two demes\n2\n//sizes\n10000\n10000\n//samples\n8\n8\n//growth\n0\n0\n"
         "//matrices\n0\n//events\n1\n" +
         split + " 1 0 1 1 0 0\n//chromosomes\n" + std::to_string(chroms) +
         " 0\n//blocks\n1\n//block\n" + block + "\n";
}

// The observed spectra of DNA simulated from `model` (many short chromosomes under the
// infinite-sites model), copied beside a template as the observations named after it.
void simulateObservations(const std::string& name, const std::string& model,
                          const fs::path& target) {
  const fs::path dir = prepare(name + "_data", model);
  const TProgramResult r =
      run(dir, {"-i", "model.par", "-n", "1", "-s", "0", "-d", "-I", "-x", "-r", "11", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& entry : fs::directory_iterator(dir / "model"))
    if (entry.path().extension() == ".obs")
      fs::copy_file(entry.path(), target / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
}

// The best values of a run: the line after the header of model.bestlhoods, by column.
std::vector<double> bestValues(const fs::path& dir) {
  const std::vector<std::string> text = lines(readFile(dir / "model" / "model.bestlhoods"));
  std::vector<double> values;
  if (text.size() < 2) return values;
  std::istringstream in(text[1]);
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// A template run with -M and -d on `files` (model.tpl, model.est, ...) against the
// observations of DNA simulated from `truth`; `args` follow the common ones.
TProgramResult estimate(const std::string& name, const TFiles& files, const std::string& truth,
                        const std::vector<std::string>& args) {
  const fs::path dir = prepareFiles(name, files);
  simulateObservations(name, truth, dir);
  std::vector<std::string> all = {"-t", "model.tpl", "-e", "model.est", "-M",
                                  "-d", "-r",        "5",  "-q"};
  all.insert(all.end(), args.begin(), args.end());
  return run(dir, all);
}

fs::path runFolder(const std::string& name) {
  return fs::path(ORV_SCRATCH) / "simruns" / name;
}

TEST(EstimationRun, RecoversTheSizeOfOneDeme) {
  const fs::path dir = runFolder("estimate_size");
  const TProgramResult r =
      estimate("estimate_size",
               {{"model.tpl", oneDeme("NPOP", "FREQ 1 0 1e-7 OUTEXP")},
                {"model.est", "[PARAMETERS]\n1 NPOP logunif 1000 100000 output\n"}},
               oneDeme("10000", "DNA 100 0 1e-7 0.33", 3000), {"-n", "2000", "-L", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Estimation of parameters by conditional maximization via Brent algorithm"),
            std::string::npos);
  EXPECT_NE(r.out.find("Iter 3\tCurr best params:\t"), std::string::npos);

  // The result files: the best values with their likelihoods, the values to restart
  // from, the model of the best values, the expected spectrum, one line per Brent step.
  EXPECT_EQ(lines(readFile(dir / "model" / "model.bestlhoods")).at(0),
            "NPOP\tMaxEstLhood\tMaxObsLhood");
  const std::vector<double> best = bestValues(dir);
  ASSERT_EQ(best.size(), 3u);
  EXPECT_NEAR(best[0], 10000, 1000);
  EXPECT_LE(best[1], best[2]);  // no model explains the data better than the data
  const std::vector<std::string> pv = lines(readFile(dir / "model" / "model.pv"));
  ASSERT_EQ(pv.size(), 2u);
  EXPECT_EQ(pv[0], "NPOP");
  EXPECT_EQ(std::stod(pv[1]), best[0]);
  EXPECT_NE(readFile(dir / "model" / "model_maxL.par").find("\n" + pv[1] + "\n"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "model" / "model_DAFpop0.txt"));
  const std::vector<std::string> steps = lines(readFile(dir / "model" / "model.brent_lhoods"));
  // The header, one step per cycle, then the separator between blank lines.
  ASSERT_EQ(steps.size(), 1u + 3u + 3u);
  EXPECT_EQ(steps[0], "Param#\tNPOP\tDAFLHood");
  EXPECT_EQ(steps[1].rfind("0\t", 0), 0u);
  EXPECT_EQ(steps[4], "");
  EXPECT_EQ(steps[5], std::string(77, '-'));

  // A restart from the values written starts from their likelihood, within the
  // Monte-Carlo error of 2000 genealogies.
  const TProgramResult again =
      run(dir, {"-t", "model.tpl", "-e", "model.est", "-M", "-d", "-n", "2000", "-L", "1", "-r",
                "6", "-q", "--initValues", "model/model.pv"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("Initial parameter values successfully read from file model/model.pv"),
            std::string::npos);
  const std::string initial = "(initial lhood = ";
  const std::size_t at = again.out.find(initial);
  ASSERT_NE(at, std::string::npos) << again.out;
  EXPECT_NEAR(std::stod(again.out.substr(at + initial.size())), best[1], 2.0);
}

TEST(EstimationRun, RecoversASplitTime) {
  const fs::path dir = runFolder("estimate_split");
  const TProgramResult r =
      estimate("estimate_split",
               {{"model.tpl", twoDemes("TDIV", "FREQ 1 0 1e-7")},
                {"model.est", "[PARAMETERS]\n1 TDIV unif 500 50000 output\n"}},
               twoDemes("5000", "DNA 100 0 1e-7 0.33", 3000), {"-n", "2000", "-L", "3", "-c", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> best = bestValues(dir);
  ASSERT_EQ(best.size(), 3u);
  EXPECT_NEAR(best[0], 5000, 1000);
}

// A reference parameter is estimated in the first -l cycles only; the later cycles use
// the polymorphic sites alone, and the run writes the factor that rescales the values.
TEST(EstimationRun, ReferenceParametersEndWithARescalingFactor) {
  const fs::path dir = runFolder("estimate_reference");
  const TProgramResult r =
      estimate("estimate_reference",
               {{"model.tpl", oneDeme("NPOP", "FREQ 1 0 1e-7")},
                {"model.est", "[PARAMETERS]\n1 NPOP logunif 1000 100000 output reference\n"}},
               oneDeme("10000", "DNA 100 0 1e-7 0.33", 1000), {"-n", "500", "-l", "1", "-L", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rsf = lines(readFile(dir / "model" / "model_maxL.rsf"));
  ASSERT_EQ(rsf.size(), 2u);
  EXPECT_EQ(rsf[0], "Rescale_Factor");
  EXPECT_GT(std::stod(rsf[1]), 0);
  EXPECT_EQ(lines(readFile(dir / "model" / "model.bestlhoods")).at(0),
            "NPOP\tRescaling_Factor\tMaxEstLhood\tMaxObsLhood");
  // One Brent step in the first cycle, none in the second.
  EXPECT_EQ(lines(readFile(dir / "model" / "model.brent_lhoods")).size(), 1u + 1u + 3u);
}

// Values for which the model cannot be built (a migration rate above 1) are the worst
// the search can meet: it stays where the model can be built.
TEST(EstimationRun, ModelsThatCannotBeBuiltAreTheWorst) {
  std::string tpl = twoDemes("5000", "FREQ 1 0 1e-7");
  const std::string noMatrix = "//matrices\n0\n";
  tpl.replace(tpl.find(noMatrix), noMatrix.size(), "//matrices\n1\n//matrix 0\n0 MIG\nMIG 0\n");
  const fs::path dir = runFolder("estimate_invalid");
  const TProgramResult r = estimate("estimate_invalid",
                                    {{"model.tpl", tpl},
                                     {"model.est", "[PARAMETERS]\n0 MIG unif 0 2 output\n"},
                                     {"start.pv", "MIG\n0.0001\n"}},
                                    twoDemes("5000", "DNA 100 0 1e-7 0.33", 1000),
                                    {"-n", "100", "-L", "1", "--initValues", "start.pv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> best = bestValues(dir);
  ASSERT_EQ(best.size(), 3u);
  EXPECT_LE(best[0], 1);
  EXPECT_GT(best[1], -1e30);
}

}  // namespace
