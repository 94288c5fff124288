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

// The observed spectra of the `kinds` (-m, -d) of DNA simulated from `model` (many short
// chromosomes under the infinite-sites model), copied beside a template as the
// observations named after it.
void simulateObservations(const std::string& name, const std::string& model, const fs::path& target,
                          const std::vector<std::string>& kinds) {
  const fs::path dir = prepare(name + "_data", model);
  std::vector<std::string> args = {"-i", "model.par", "-n", "1",  "-s", "0",
                                   "-I", "-x",        "-r", "11", "-q"};
  args.insert(args.end(), kinds.begin(), kinds.end());
  const TProgramResult r = run(dir, args);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& entry : fs::directory_iterator(dir / "model"))
    if (entry.path().extension() == ".obs")
      fs::copy_file(entry.path(), target / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
}

// A template run with -M on `files` (model.tpl, model.est, ...) against the observed
// spectra of the `kinds` of DNA simulated from `truth`; `args` follow the common ones.
TProgramResult estimate(const std::string& name, const TFiles& files, const std::string& truth,
                        const std::vector<std::string>& args,
                        const std::vector<std::string>& kinds = {"-d"}) {
  const fs::path dir = prepareFiles(name, files);
  simulateObservations(name, truth, dir, kinds);
  std::vector<std::string> all = {"-t", "model.tpl", "-e", "model.est", "-M", "-r", "5"};
  all.insert(all.end(), kinds.begin(), kinds.end());
  all.insert(all.end(), args.begin(), args.end());
  return run(dir, all);
}

fs::path runFolder(const std::string& name) {
  return fs::path(ORV_SCRATCH) / "simruns" / name;
}

// The tab-separated fields of a line.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> result;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) result.push_back(field);
  return result;
}

// The Brent steps of model.brent_lhoods: the lines between its header and the blank
// line before the separator, by field.
std::vector<std::vector<std::string>> brentSteps(const fs::path& dir) {
  const std::vector<std::string> text = lines(readFile(dir / "model" / "model.brent_lhoods"));
  std::vector<std::vector<std::string>> steps;
  for (std::size_t i = 1; i < text.size() && !text[i].empty(); ++i)
    steps.push_back(fields(text[i]));
  return steps;
}

// A one-deme template estimating NPOP from a log-uniform prior over [1000, 100000].
const TFiles kDemeSize = {{"model.tpl", oneDeme("NPOP", "FREQ 1 0 1e-7")},
                          {"model.est", "[PARAMETERS]\n1 NPOP logunif 1000 100000 output\n"}};

TEST(EstimationRun, RecoversTheSizeOfOneDeme) {
  const fs::path dir = runFolder("estimate_size");
  const TProgramResult r = estimate(
      "estimate_size", {{"model.tpl", oneDeme("NPOP", "FREQ 1 0 1e-7 OUTEXP")}, kDemeSize[1]},
      oneDeme("10000", "DNA 100 0 1e-7 0.33", 3000), {"-n", "2000", "-L", "3", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Estimation of parameters by conditional maximization via Brent algorithm"),
            std::string::npos);
  EXPECT_NE(r.out.find("Iter 3\tCurr best params:\t"), std::string::npos);

  // The result files: the best values with their likelihoods, the values to restart
  // from, the model of the best values, the expected spectrum, one line per Brent step.
  EXPECT_EQ(lines(readFile(dir / "model" / "model.bestlhoods")).at(0),
            "NPOP\tMaxEstLhood\tMaxObsLhood\tEstLhoodIndependent");
  const std::vector<double> best = bestValues(dir);
  ASSERT_EQ(best.size(), 4u);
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
  EXPECT_EQ(steps[0], "Param#\tNPOP\tDAFLHood\tEvaluations");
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
  const TProgramResult r = estimate("estimate_split",
                                    {{"model.tpl", twoDemes("TDIV", "FREQ 1 0 1e-7")},
                                     {"model.est", "[PARAMETERS]\n1 TDIV unif 500 50000 output\n"}},
                                    twoDemes("5000", "DNA 100 0 1e-7 0.33", 3000),
                                    {"-n", "2000", "-L", "3", "-c", "2", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> best = bestValues(dir);
  ASSERT_EQ(best.size(), 4u);
  EXPECT_NEAR(best[0], 5000, 1000);
}

// A reference parameter is estimated in the first -l cycles only; the later cycles use
// the polymorphic sites alone, and the run writes the factor that rescales the values.
TEST(EstimationRun, ReferenceParametersEndWithARescalingFactor) {
  const fs::path dir = runFolder("estimate_reference");
  const TProgramResult r = estimate(
      "estimate_reference",
      {{"model.tpl", oneDeme("NPOP", "FREQ 1 0 1e-7")},
       {"model.est", "[PARAMETERS]\n1 NPOP logunif 1000 100000 output reference\n"}},
      oneDeme("10000", "DNA 100 0 1e-7 0.33", 1000), {"-n", "500", "-l", "1", "-L", "2", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rsf = lines(readFile(dir / "model" / "model_maxL.rsf"));
  ASSERT_EQ(rsf.size(), 2u);
  EXPECT_EQ(rsf[0], "Rescale_Factor");
  EXPECT_GT(std::stod(rsf[1]), 0);
  EXPECT_EQ(lines(readFile(dir / "model" / "model.bestlhoods")).at(0),
            "NPOP\tRescaling_Factor\tMaxEstLhood\tMaxObsLhood\tEstLhoodIndependent");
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
                                    {"-n", "100", "-L", "1", "--initValues", "start.pv", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> best = bestValues(dir);
  ASSERT_EQ(best.size(), 4u);
  EXPECT_LE(best[0], 1);
  EXPECT_GT(best[1], -1e30);
}

// With -y 1 every cycle that leaves the best likelihood where it was is followed by the
// restore of the best values, announced before the next cycle: that cycle's first Brent
// step (of NPOP) starts from the best set, so its TDIV is the best one.  Few genealogies
// per likelihood, drawn afresh at every evaluation by the classic search, make such
// cycles frequent; the seed gives restores followed by a cycle that improves.
TEST(EstimationRun, CyclesWithoutImprovementRestoreTheBestValues) {
  std::string tpl = twoDemes("TDIV", "FREQ 1 0 1e-7");
  const std::string sizes = "//sizes\n10000\n";
  tpl.replace(tpl.find(sizes), sizes.size(), "//sizes\nNPOP\n");
  const fs::path dir = runFolder("estimate_restore");
  const int cycles = 6;
  const TProgramResult r =
      estimate("estimate_restore",
               {{"model.tpl", tpl},
                {"model.est",
                 "[PARAMETERS]\n1 NPOP logunif 1000 100000 output\n"
                 "1 TDIV unif 500 50000 output\n"}},
               twoDemes("5000", "DNA 100 0 1e-7 0.33", 1000),
               {"-n", "30", "-L", std::to_string(cycles), "-y", "1", "--classic-search"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string restore =
      "\n***  Restoring parameters to current best values since there was no improvement "
      "during 1 cycles ... ***\n";
  // The console after each cycle's "Iter" line, the best set it shows and its likelihood
  // (the initial likelihood before the first cycle).
  const std::string initial = "(initial lhood = ";
  const std::size_t start = r.out.find(initial);
  ASSERT_NE(start, std::string::npos) << r.out;
  std::vector<std::string> bestLhood = {
      r.out.substr(start + initial.size(), r.out.find(')', start) - start - initial.size())};
  std::vector<std::vector<std::string>> bestSet = {{}};
  std::vector<std::size_t> iterAt = {start};
  for (int c = 1; c <= cycles; ++c) {
    const std::size_t at = r.out.find("\nIter " + std::to_string(c) + "\tCurr best params:\t");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::vector<std::string> line =
        fields(r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1));
    ASSERT_EQ(line.size(), 5u) << line[0];
    bestSet.push_back({line[2], line[3]});
    ASSERT_EQ(line[4].rfind("lhood=", 0), 0u);
    bestLhood.push_back(line[4].substr(6));
    iterAt.push_back(at);
  }
  const std::vector<std::vector<std::string>> steps = brentSteps(dir);
  ASSERT_EQ(steps.size(), 2u * cycles);
  int restores = 0, restoresThatMoved = 0;
  for (int c = 1; c < cycles; ++c) {
    SCOPED_TRACE("after cycle " + std::to_string(c));
    const std::string between = r.out.substr(iterAt[c], iterAt[c + 1] - iterAt[c]);
    const bool unchanged = bestLhood[c] == bestLhood[c - 1];
    EXPECT_EQ(between.find(restore) != std::string::npos, unchanged);
    EXPECT_EQ(between.find("Restoring"), between.rfind("Restoring"));
    if (!unchanged) continue;
    ++restores;
    // Step 2c (NPOP, cycle c + 1) holds the TDIV it started from.
    const std::vector<std::string>& next = steps[2 * c];
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(next[2], bestSet[c][1]);
    if (steps[2 * c - 1][2] != bestSet[c][1]) ++restoresThatMoved;
  }
  EXPECT_EQ(r.out.substr(0, iterAt[1]).find("Restoring"), std::string::npos);
  EXPECT_GT(restores, 0);
  EXPECT_GT(restoresThatMoved, 0);
  EXPECT_NE(bestLhood.back(), bestLhood[cycles - 1]);
}

// -m with -d: each step's likelihood is the sum of those of the two kinds of spectra, so
// no more than the sum of the best likelihoods each kind can reach (the MaxObsLhood of a
// run of that kind alone, on the same simulated DNA), and not far below it at the best
// values.
TEST(EstimationRun, BothKindsOfSpectraAddTheirLikelihoods) {
  const std::string truth = oneDeme("10000", "DNA 100 0 1e-7 0.33", 1000);
  double bound = 0;
  for (const std::string kind : {"-m", "-d"}) {
    SCOPED_TRACE(kind);
    const TProgramResult r =
        estimate("estimate_kind" + kind, kDemeSize, truth, {"-n", "100", "-L", "1", "-q"}, {kind});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> best = bestValues(runFolder("estimate_kind" + kind));
    ASSERT_EQ(best.size(), 4u);
    bound += best[2];
  }
  const fs::path dir = runFolder("estimate_both_kinds");
  const TProgramResult r = estimate("estimate_both_kinds", kDemeSize, truth,
                                    {"-n", "1000", "-L", "2", "-q"}, {"-m", "-d"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string header = lines(readFile(dir / "model" / "model.brent_lhoods")).at(0);
  EXPECT_EQ(header, "Param#\tNPOP\tMAF+DAFLHood\tEvaluations");
  const std::vector<std::vector<std::string>> steps = brentSteps(dir);
  ASSERT_EQ(steps.size(), 2u);
  for (const std::vector<std::string>& step : steps) {
    ASSERT_EQ(step.size(), 4u);
    const double lhood = std::stod(step[2]);
    EXPECT_TRUE(std::isfinite(lhood)) << step[2];
    EXPECT_LE(lhood, bound);
  }
  const std::vector<double> best = bestValues(dir);
  ASSERT_EQ(best.size(), 4u);
  EXPECT_LE(best[1], bound);
  EXPECT_GT(best[1], bound - 20);
  // The best likelihood the data allow is the sum of the two kinds' too.
  EXPECT_NEAR(best[2], bound, 0.002);
}

// A single cycle (-L 1) searches the whole prior range; the files it leaves parse: as
// many best values as names, and the model of the best values runs as a parameter file
// against the same observations, its likelihood that of the search within the
// Monte-Carlo error.
TEST(EstimationRun, OneCycleSearchesThePriorAndLeavesFilesThatParse) {
  const fs::path dir = runFolder("estimate_one_cycle");
  const TProgramResult r =
      estimate("estimate_one_cycle", kDemeSize, oneDeme("10000", "DNA 100 0 1e-7 0.33", 1000),
               {"-n", "2000", "-L", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string range = "Current search range : [  ";
  const std::size_t at = r.out.find(range);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(range, at + 1), std::string::npos);
  std::istringstream bounds(r.out.substr(at + range.size()));
  double low = 0, high = 0;
  std::string separator;
  bounds >> low >> separator >> high;
  EXPECT_EQ(separator, ";");
  EXPECT_NEAR(low, 1000, 1e-6);
  EXPECT_NEAR(high, 100000, 1e-4);
  EXPECT_NE(r.out.find("Iter 1\tCurr best params:\t"), std::string::npos);
  EXPECT_EQ(r.out.find("Iter 2"), std::string::npos);

  const std::vector<std::string> best = lines(readFile(dir / "model" / "model.bestlhoods"));
  ASSERT_EQ(best.size(), 2u);
  EXPECT_EQ(fields(best[0]).size(), fields(best[1]).size());
  const std::vector<double> values = bestValues(dir);
  ASSERT_EQ(values.size(), 4u);

  const fs::path again =
      prepare("estimate_one_cycle_maxL", readFile(dir / "model" / "model_maxL.par"),
              {{"model_DAFpop0.obs", readFile(dir / "model_DAFpop0.obs")}});
  const TProgramResult rerun = run(again, {"-i", "model.par", "-n", "2000", "-d", "-r", "7", "-q"});
  ASSERT_EQ(rerun.status, 0) << rerun.err;
  const std::vector<std::string> lhoods = lines(readFile(again / "model" / "model.lhoods"));
  ASSERT_EQ(lhoods.size(), 2u);
  EXPECT_EQ(fields(lhoods[0]).back(), "DAFLHood_1");
  EXPECT_NEAR(std::stod(fields(lhoods[1]).back()), values[1], 3.0);
}

// -L 0 runs no cycle: the initial values are scored and written as the result, by
// either search, with the likelihood the run started from.
TEST(EstimationRun, NoCycleWritesTheInitialValues) {
  const struct {
    const char* name;
    std::vector<std::string> extra;
    std::size_t columns;
  } cases[] = {{"estimate_no_cycle", {}, 4},
               {"estimate_no_cycle_classic", {"--classic-search"}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"-n", "500", "-L", "0", "--initValues", "start.pv"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const TProgramResult r =
        estimate(c.name, {kDemeSize[0], kDemeSize[1], {"start.pv", "NPOP\n8000\n"}},
                 oneDeme("10000", "DNA 100 0 1e-7 0.33", 1000), args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Iter "), std::string::npos);
    const std::string initial = "(initial lhood = ";
    const std::size_t at = r.out.find(initial);
    ASSERT_NE(at, std::string::npos) << r.out;
    const fs::path dir = runFolder(c.name);
    const std::vector<double> best = bestValues(dir);
    ASSERT_EQ(best.size(), c.columns);
    EXPECT_EQ(best[0], 8000);
    EXPECT_NEAR(best[1], std::stod(r.out.substr(at + initial.size())), 0.1);
    EXPECT_EQ(lines(readFile(dir / "model" / "model.pv")).at(1), "8000");
    // The header, then the separator between blank lines: no Brent step.
    EXPECT_EQ(lines(readFile(dir / "model" / "model.brent_lhoods")).size(), 1u + 3u);
  }
}

// Three demes: 0 and 1 of 10000 copies (1 joins 0 at `join1`), and 2 sampled at `age`
// generations (its line carries `keyword`), joining deme `sink` at `time`; deme 1's line
// carries `keyword1`; the last event, at 2000 generations, changes nothing.  `block` is
// the block of each of `chroms` chromosomes.
std::string detachedDemeModel(const std::string& time, const std::string& sink,
                              const std::string& keyword, const std::string& age,
                              const std::string& join1, const std::string& keyword1,
                              const std::string& block, int chroms = 1) {
  return "//three demes, the third sampled earlier\n3\n//sizes\n10000\n10000 " + keyword1 +
         "\n10000 " + keyword + "\n//samples\n8\n8\n8 " + age +
         "\n//growth\n0\n0\n0\n//matrices\n0\n//events\n3\n" + time + " 2 " + sink + " 1 1 0 0\n" +
         join1 + " 1 0 1 1 0 0\n2000 0 0 0 1 0 0\n//chromosomes\n" + std::to_string(chroms) +
         " 0\n//blocks\n1\n//block\n" + block + "\n";
}

// The lines of a connection search's results file after its header, as fields.
std::vector<std::vector<std::string>> connectionLines(const fs::path& file) {
  std::vector<std::vector<std::string>> result;
  const std::vector<std::string> text = lines(readFile(file));
  for (std::size_t i = 1; i < text.size(); ++i) result.push_back(fields(text[i]));
  return result;
}

// The grid of a scan: from one generation after the detached deme's sample to 1000
// generations after the last event, every --timeScan generations, the last time clamped;
// a sink that dies before its bound ends the grid on its last time without a new draw;
// a sink that dies before the detached deme was sampled cannot receive it.
TEST(ConnectionSearch, ScanGridsAndImpossibleSinks) {
  const std::string freq = "FREQ 1 0 1e-7";
  const std::string truth =
      detachedDemeModel("1500", "0", "", "100.5", "2000", "", "DNA 100 0 1e-7 0.33", 200);
  const struct {
    const char* name;
    std::string join1, keyword1, impossible;
  } cases[] = {
      // Deme 1 joins 0 at 1000 without being a candidate: sink 0 only, 101 ... 3000.
      {"connect_scan_long", "1000", "nopossibleconnection", ""},
      // Deme 1 joins 0 at 202: its times are 101, 151 and 201.
      {"connect_scan_short", "202", "", ""},
      // Deme 1 joins 0 at 50, before the detached deme was sampled.
      {"connect_scan_none", "50", "", "Connection of deme 2 to sink deme 1 is not possible"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TProgramResult r = estimate(
        c.name,
        {{"model.tpl", detachedDemeModel("%CONNECTIONTIME%", "%POSSIBLESINK%", "connectionscan",
                                         "100.5", c.join1, c.keyword1, freq)},
         {"model.est", "[PARAMETERS]\n"}},
        truth, {"-E", "1", "-n", "10", "-L", "1", "--timeScan", "50", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto runs = connectionLines(runFolder(c.name) / "model" / "model.allConnectLhoods");
    std::vector<std::string> sink0, sink1;
    for (const auto& line : runs) {
      if (line.size() == 1) continue;  // an "is not possible" line
      ASSERT_EQ(line.size(), 4u);
      (line[0] == "0" ? sink0 : sink1).push_back(line[1]);
    }
    std::vector<std::string> grid;
    for (int t = 101; t < 3000; t += 50) grid.push_back(std::to_string(t));
    grid.push_back("3000");
    EXPECT_EQ(sink0, grid);
    if (std::string(c.name) == "connect_scan_short")
      EXPECT_EQ(sink1, (std::vector<std::string>{"101", "151", "201"}));
    else
      EXPECT_TRUE(sink1.empty());
    if (!c.impossible.empty()) {
      EXPECT_NE(r.out.find(c.impossible), std::string::npos);
      EXPECT_NE(readFile(runFolder(c.name) / "model" / "model.allConnectLhoods").find(c.impossible),
                std::string::npos);
    }
  }
}

// A best-connection search (1000 genealogies, `cycles` cycles) of the detached deme
// sampled at 500 generations, deme 1 joining 0 at 2500, the frequency-data block `block`,
// on data where the detached deme joined deme `sink` at `time`.
TProgramResult searchBestConnection(const std::string& name, const std::string& block,
                                    const std::string& sink, const std::string& time,
                                    const std::string& cycles) {
  return estimate(name,
                  {{"model.tpl", detachedDemeModel("%CONNECTIONTIME%", "%POSSIBLESINK%",
                                                   "findbestconnection", "500", "2500", "", block)},
                   {"model.est", "[PARAMETERS]\n"}},
                  detachedDemeModel(time, sink, "", "500", "2500", "", "DNA 100 0 1e-7 0.33", 3000),
                  {"-E", "1", "-n", "1000", "-L", cycles, "-q"});
}

// Best-connection mode: one maximisation per sink with the time estimated inside its
// bounds; on data where the detached deme joined deme 1 at 1500, deme 1 ranks best and
// its time is near 1500.
TEST(ConnectionSearch, BestConnectionFindsTheSinkAndTime) {
  const TProgramResult r = searchBestConnection("connect_best", "FREQ 1 0 1e-7", "1", "1500", "2");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto runs =
      connectionLines(runFolder("connect_best") / "model" / "model.bestConnectLhoods");
  ASSERT_EQ(runs.size(), 2u);  // one per sink
  EXPECT_EQ(runs[0][0], "0");
  EXPECT_EQ(runs[1][0], "1");
  EXPECT_GE(std::stod(runs[0][1]), 501);
  EXPECT_LE(std::stod(runs[0][1]), 3000);
  EXPECT_GE(std::stod(runs[1][1]), 501);
  EXPECT_LE(std::stod(runs[1][1]), 2499);
  // The best connection with its likelihoods, the last scored again on fresh streams:
  // below the best data fit, and below the best likelihood found but near it (that one
  // is the best of many evaluations; with 1000 genealogies the noise of the expected
  // spectra lowers a likelihood by several units on average).
  const fs::path best = runFolder("connect_best") / "model" / "model.bestlhoods";
  const std::vector<std::string> header = fields(lines(readFile(best)).at(0));
  ASSERT_EQ(header.size(), 5u);
  EXPECT_EQ(header[4], "EstLhoodIndependent");
  const std::vector<double> values = bestValues(runFolder("connect_best"));
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[0], 1);
  EXPECT_NEAR(values[1], 1500, 500);
  EXPECT_LT(values[4], values[3]);
  EXPECT_LT(values[4], values[2] + 1.0);
  EXPECT_GT(values[4], values[2] - 30.0);
}

// The share of an expected joint spectrum (model/model_<file>) in the entries where
// both demes carry the derived allele, among all the polymorphic entries.
double sharedShare(const fs::path& dir, const std::string& file) {
  const std::vector<std::string> text = lines(readFile(dir / "model" / ("model_" + file)));
  double shared = 0, total = 0;
  for (std::size_t r = 1; r < text.size(); ++r) {
    const std::vector<std::string> row = fields(text[r]);
    for (std::size_t c = 1; c < row.size(); ++c) {
      if (r == 1 && c == 1) continue;  // the monomorphic class
      const double value = std::stod(row[c]);
      total += value;
      if (r > 1 && c > 1) shared += value;
    }
  }
  return total > 0 ? shared / total : -1;
}

// With OUTEXP the expected spectra written are those of the best connection, not those
// of the last maximisation: the detached deme joined deme 0 (the first sink searched)
// at 1000 generations, long before deme 1 joins 0, so in the best connection's spectra
// it shares more derived alleles with deme 0 than with deme 1; the connection to deme 1,
// searched last, would give the reverse.
TEST(ConnectionSearch, ExpectedSpectraAreThoseOfTheBestConnection) {
  const TProgramResult r =
      searchBestConnection("connect_best_outexp", "FREQ 1 0 1e-7 OUTEXP", "0", "1000", "1");
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path dir = runFolder("connect_best_outexp");
  ASSERT_EQ(connectionLines(dir / "model" / "model.bestConnectLhoods").size(), 2u);
  const std::vector<double> values = bestValues(dir);
  ASSERT_FALSE(values.empty());
  ASSERT_EQ(values[0], 0);  // the sink of the best connection
  const double withSink = sharedShare(dir, "jointDAFpop2_0.txt");
  const double withOther = sharedShare(dir, "jointDAFpop2_1.txt");
  ASSERT_GT(withOther, 0);
  EXPECT_GT(withSink, withOther);
}

// The default search draws each step's genealogies from streams of the run seed, the
// cycle and the parameter, batch by batch: one and two threads write the same files.
TEST(EstimationRun, OneAndTwoThreadsWriteTheSameFiles) {
  const std::string truth = oneDeme("10000", "DNA 100 0 1e-7 0.33", 1000);
  std::vector<std::string> contents[2];
  for (int threads : {1, 2}) {
    const std::string name = "estimate_threads_" + std::to_string(threads);
    const TProgramResult r = estimate(
        name, kDemeSize, truth, {"-n", "500", "-L", "2", "-q", "-c", std::to_string(threads)});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* file :
         {"model.bestlhoods", "model.brent_lhoods", "model.pv", "model_maxL.par"})
      contents[threads - 1].push_back(readFile(runFolder(name) / "model" / file));
  }
  EXPECT_EQ(contents[0], contents[1]);
  // The independent likelihood of the result is that of its values on fresh streams:
  // within the Monte-Carlo error of the best likelihood found.
  const std::vector<double> best = bestValues(runFolder("estimate_threads_1"));
  ASSERT_EQ(best.size(), 4u);
  EXPECT_NEAR(best[3], best[1], 3.0);
}

}  // namespace
