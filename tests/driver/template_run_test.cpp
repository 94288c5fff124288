// Template runs on the real executable: parameter values drawn from the priors, read
// from a definition file or from an initial-values file, substituted into the template,
// each parameter file kept in the output folder, and the failures of those steps.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "sim_run_dir.h"

namespace {

using namespace simrun;

// The two-deme model with its deme sizes and the time of the join as parameters.
std::string twoDemeTemplate() {
  std::string text = twoDemeModel(2, "DNA 100 0 1e-7 0.33");
  const auto replaceFirst = [&text](const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
  };
  replaceFirst("10000\n10000\n", "NPOP1\nNPOP2\n");
  replaceFirst("2000 1 0", "TDIV 1 0");
  replaceFirst("//two demes", "//NPOP1 and NPOP2 are the deme sizes");
  return text;
}

constexpr const char* kPriors =
    "[PARAMETERS]\n"
    "1 NPOP1 logunif 1000 20000 output\n"
    "1 NPOP2 unif 1000 20000 output\n"
    "1 TDIV unif 100 5000 hide\n"
    "[COMPLEX PARAMETERS]\n"
    "0 RATIO = NPOP2/NPOP1 output\n";

// A folder ORV_SCRATCH/simruns/name holding model.tpl and the given companion files.
fs::path prepareTemplate(const std::string& name, TFiles files) {
  files.emplace(files.begin(), "model.tpl", twoDemeTemplate());
  return prepareFiles(name, files);
}

std::vector<double> tabValues(const std::string& line) {
  std::vector<double> values;
  std::istringstream in(line);
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// The value the template's line `name` received in a parameter file.
std::string substitutedLine(const std::string& parFile, int templateLine) {
  return lines(parFile).at(static_cast<std::size_t>(templateLine));
}

TEST(TemplateRun, DrawsGiveOneParameterFileEachAndTheirTable) {
  const fs::path dir = prepareTemplate("tpl_draws", {{"model.est", kPriors}});
  const TProgramResult r =
      run(dir, {"-t", "model.tpl", "-e", "model.est", "-E", "4", "-n", "1", "-r", "3", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(dir / "model.par"));  // moved into the output folder
  const std::vector<std::string> table = lines(readFile(dir / "model.params"));
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[0], "NPOP1\tNPOP2\tRATIO");  // TDIV is hidden
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const std::string parFile = readFile(dir / "model" / ("model_" + std::to_string(k) + ".par"));
    const std::vector<double> v = tabValues(table[static_cast<std::size_t>(k)]);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_GE(v[0], 1000);
    EXPECT_LE(v[0], 20000);
    EXPECT_GE(v[1], 1000);
    EXPECT_LE(v[1], 20000);
    // RATIO is computed from the drawn sizes, which the table rounds to integers.
    EXPECT_NEAR(v[2], v[1] / v[0], v[2] * (0.5 / v[0] + 0.5 / v[1]) + 1e-7);
    // Integer parameters are written without decimals, the comment line included.
    const auto integer = [](double x) { return std::to_string(static_cast<long>(x)); };
    EXPECT_EQ(substitutedLine(parFile, 0),
              "//" + integer(v[0]) + " and " + integer(v[1]) + " are the deme sizes");
    const double tdiv = std::stod(lines(parFile).at(18));
    EXPECT_GE(tdiv, 100);
    EXPECT_LE(tdiv, 5000);
    EXPECT_TRUE(fs::exists(dir / "model" / ("model_" + std::to_string(k) + "_1.tsp")));
  }
}

// Each line of a definition file is one parameter set, its columns substituted exactly
// as written; with -F the complex parameters are recomputed from them.
TEST(TemplateRun, DefinitionLinesAreSubstitutedAsWritten) {
  const std::string definitions = "NPOP1\tNPOP2\tTDIV\n5000 10000.0 1000\n20000 2e3 3000\n";
  const fs::path dir = prepareTemplate("tpl_definitions", {{"model.def", definitions}});
  const TProgramResult r = run(dir, {"-t", "model.tpl", "-f", "model.def", "-n", "1", "-r", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nIteration 2/2 done in "), std::string::npos);
  EXPECT_EQ(r.out.find("Iteration 3/"), std::string::npos);
  const std::string first = readFile(dir / "model" / "model_1.par");
  const std::string second = readFile(dir / "model" / "model_2.par");
  EXPECT_EQ(substitutedLine(first, 0), "//5000 and 10000.0 are the deme sizes");
  EXPECT_EQ(substitutedLine(second, 0), "//20000 and 2e3 are the deme sizes");
  EXPECT_NE(second.find("\n3000 1 0 1 1 0 0\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "model.params"));

  const fs::path recomputed =
      prepareTemplate("tpl_recomputed", {{"model.def", definitions}, {"model.est", kPriors}});
  const TProgramResult f = run(recomputed, {"-t", "model.tpl", "-F", "model.def", "-e", "model.est",
                                            "-n", "1", "-r", "3", "-q"});
  ASSERT_EQ(f.status, 0) << f.err;
  EXPECT_EQ(readFile(recomputed / "model.params"),
            "NPOP1\tNPOP2\tTDIV\tRATIO\n5000\t10000.0\t1000\t2.000000\n"
            "20000\t2e3\t3000\t0.100000\n");
}

TEST(TemplateRun, InitialValuesOrTheirFallback) {
  const fs::path dir =
      prepareTemplate("tpl_initial", {{"model.est", kPriors},
                                      {"good.pv", "NPOP1 NPOP2 TDIV \n1234 4321 777 \n"},
                                      {"bad.pv", "NPOP1 TDIV NPOP2\n1 2 3\n"}});
  const TProgramResult good = run(dir, {"-t", "model.tpl", "-e", "model.est", "-E", "1", "-n", "1",
                                        "-r", "3", "--initValues", "good.pv"});
  ASSERT_EQ(good.status, 0) << good.err;
  EXPECT_NE(good.out.find("\nInitial parameter values successfully read from file good.pv\n"),
            std::string::npos);
  EXPECT_EQ(substitutedLine(readFile(dir / "model" / "model_1.par"), 0),
            "//1234 and 4321 are the deme sizes");
  EXPECT_EQ(lines(readFile(dir / "model.params")).at(1), "1234\t4321\t3.5016207");

  // A file asked for that does not match the estimation file stops the run.
  const TProgramResult bad = run(dir, {"-t", "model.tpl", "-e", "model.est", "-E", "1", "-n", "1",
                                       "-r", "3", "--initValues", "bad.pv"});
  EXPECT_EQ(bad.status, 1) << bad.err;
  EXPECT_NE(bad.err.find("List of parameters in .est file does not match that in initial "
                         "parameter values file (bad.pv)\nParameter #2 in est file is NPOP2, but "
                         "that in pv file is TDIV\nThe initial parameter values of \"bad.pv\" "
                         "cannot be used: the run stops here\n"),
            std::string::npos)
      << bad.err;
  EXPECT_EQ(bad.out.find("successfully read"), std::string::npos);

  // Only a missing file falls back to values drawn from the priors, and says so.
  const TProgramResult missing = run(dir, {"-t", "model.tpl", "-e", "model.est", "-E", "1", "-n",
                                           "1", "-r", "3", "--initValues", "none.pv"});
  ASSERT_EQ(missing.status, 0) << missing.err;
  EXPECT_NE(missing.err.find("Unable to read initial parameter values in file none.pv. Using "
                             "random initial parameter values instead ...\n"),
            std::string::npos)
      << missing.err;
}

// What a template run says when it cannot go on: status 1, and nothing written when
// the parameter definitions cannot be read.
TEST(TemplateRun, FailuresAreReported) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    std::string err;
    bool wroteSeed;
  } cases[] = {
      {"tpl_bad_est",
       {{"model.est", "[PARAMETERS]\n1 NPOP1 normal 1 2\n"}},
       {"-e", "model.est", "-E", "2"},
       "ERROR in file \"model.est\", line 2: the distribution of NPOP1 must be unif or logunif, "
       "read \"normal\"\n"
       "Problems in reading estimation file \"model.est\", aborting computations\n\n",
       false},
      {"tpl_empty_def",
       {{"model.def", "NPOP1 NPOP2 TDIV\n\n"}},
       {"-f", "model.def"},
       "Definition file \"model.def\" holds no line of parameter values\n"
       "Problems in reading definition file \"model.def\", aborting computations\n\n",
       false},
      // A template name left without a value makes a parameter file the reader refuses.
      {"tpl_unread",
       {{"model.def", "NPOP1 NPOP2\n100 200\n"}},
       {"-f", "model.def"},
       "ERROR in file \"model.par\", line 19: event no.1: time \"TDIV\" is not a number\n"
       "Unable to read file model.tpl\nUnable to read input files. Exit program.\n",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = prepareTemplate(c.name, c.files);
    std::vector<std::string> args = {"-t", "model.tpl", "-n", "1", "-r", "3", "-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TProgramResult r = run(dir, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(fs::exists(dir / "seed.txt"), c.wroteSeed);
  }
}

// The parameter file a template run writes replaces a file of the same name: the run
// says so first.
TEST(TemplateRun, WarnsBeforeReplacingAParameterFile) {
  const fs::path dir = prepareTemplate(
      "tpl_replace",
      {{"model.def", "NPOP1 NPOP2 TDIV\n100 200 300\n"}, {"model.par", "a model of the user's\n"}});
  const TProgramResult r =
      run(dir, {"-t", "model.tpl", "-f", "model.def", "-n", "1", "-r", "3", "-q"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "Warning: the template run writes its parameter files as \"model.par\", which "
            "replaces the file of that name already there\n");
}

}  // namespace
