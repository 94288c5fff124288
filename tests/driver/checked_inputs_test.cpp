// Bad estimation, definition, initial-values, template and observed-spectrum inputs on
// the real program: each is refused with status 1 and a message naming the file, the
// line or the value, and no result of the refused run is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sim_run_dir.h"

namespace {

using namespace simrun;

// One deme of 18 genes whose size is the parameter NPOP, frequency data.
constexpr const char* kFreqTemplate =
    "//one deme\n1\n//sizes\nNPOP\n//samples\n18\n//growth\n0\n//matrices\n0\n//events\n"
    "0 events\n//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-7 OUTEXP\n";
// Two demes of 10 genes, frequency data.
constexpr const char* kTwoDemeFreqTemplate =
    "//two demes\n2\n//sizes\nNPOP\n10000\n//samples\n10\n10\n//growth\n0\n0\n//matrices\n0\n"
    "//events\n1 event\n2000 1 0 1 1 0 0\n//chromosomes\n1 0\n//blocks\n1\n//block\n"
    "FREQ 1 0 1e-7\n";
// The same deme with DNA.
constexpr const char* kDnaTemplate =
    "//one deme\n1\n//sizes\nNPOP\n//samples\n6\n//growth\n0\n//matrices\n0\n//events\n"
    "0 events\n//chromosomes\n1 0\n//blocks\n1\n//block\nDNA 100 0 1e-7 0.33\n";
constexpr const char* kPrior = "[PARAMETERS]\n1 NPOP logunif 1000 100000 output\n";

// A derived-allele spectrum file of one deme: `classes` counts on one line, the first
// `mono`, the others 3.
std::string oneDemeSpectrum(int classes, int mono = 1000, int others = 3,
                            const char* head = "1 observation\n") {
  std::string labels, values;
  for (int k = 0; k < classes; ++k) {
    labels += "d0_" + std::to_string(k) + "\t";
    values += std::to_string(k == 0 ? mono : others) + "\t";
  }
  return head + labels + "\n" + values + "\n";
}

// A joint spectrum of demes 1 and 0 with `n` rows and columns.
std::string jointSpectrum(int n) {
  std::string text = "1 observation\n";
  for (int c = 0; c < n; ++c) text += "\td0_" + std::to_string(c);
  text += "\n";
  for (int r = 0; r < n; ++r) {
    text += "d1_" + std::to_string(r);
    for (int c = 0; c < n; ++c) text += "\t" + std::to_string(r + c == 0 ? 1000 : 2);
    text += "\n";
  }
  return text;
}

struct TCase {
  const char* name;
  TFiles files;
  std::vector<std::string> args;
  std::string message;  // a part of the error stream
};

const std::vector<std::string> kExpected = {"-t", "model.tpl", "-e", "model.est", "-E", "1",
                                            "-d", "-n",        "20", "-r",        "5"};
const std::vector<std::string> kMaximise = {"-t", "model.tpl", "-e", "model.est", "-M", "-d",
                                            "-n", "20",        "-L", "1",         "-r", "5"};

void expectRefused(const TCase& c) {
  SCOPED_TRACE(c.name);
  const fs::path dir = prepareFiles(std::string("checked_") + c.name, c.files);
  const TProgramResult r = run(dir, c.args);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  // No result of the refused run: likelihoods, expected spectra, parameter tables.
  for (const char* result : {"model/model.lhoods", "model/model.bestlhoods", "model/model.pv",
                             "model/model_maxL.par", "model.params", "model/model_DAFpop0.txt"})
    EXPECT_FALSE(fs::exists(dir / result)) << result;
}

// The DNA template with an estimation file, or with a definition file, and the
// arguments that draw from the one and define from the other.
TFiles withEstimation(const std::string& text) {
  return {{"model.tpl", kDnaTemplate}, {"model.est", text}};
}
TFiles withDefinition(const std::string& text) {
  return {{"model.tpl", kDnaTemplate}, {"model.def", text}};
}
const std::vector<std::string> kDraw = {"-t", "model.tpl", "-e", "model.est", "-E", "2", "-n", "1"};
const std::vector<std::string> kDefine = {"-t", "model.tpl", "-f", "model.def", "-n", "1"};

// The DNA template with the parameters NPOP and T, and initial values `pv` for them,
// read with --initValues.
TFiles withInitValues(const std::string& pv) {
  return {{"model.tpl", std::string(kDnaTemplate) + "//T\n"},
          {"model.est",
           "[PARAMETERS]\n1 NPOP logunif 1000 100000 output\n0 T unif 10 100 output bounded\n"},
          {"model.pv", pv}};
}
const std::vector<std::string> kInitArgs = {"-t", "model.tpl", "-e",           "model.est",
                                            "-E", "1",         "-n",           "1",
                                            "-r", "3",         "--initValues", "model.pv"};

// Every refused input, by kind.
TEST(CheckedInputs, BadInputsAreRefusedWithTheirMessages) {
  const TCase cases[] = {
      // Observed spectra that do not fit the model or hold no site.
      {"more_classes",
       {{"model.tpl", kFreqTemplate},
        {"model.est", kPrior},
        {"model_DAFpop0.obs", oneDemeSpectrum(21)}},
       kExpected,
       "model_DAFpop0.obs\", line 3: the spectrum of deme 0 has 21 classes where the model's "
       "samples give 19"},
      {"fewer_classes",
       {{"model.tpl", kFreqTemplate},
        {"model.est", kPrior},
        {"model_DAFpop0.obs", oneDemeSpectrum(11)}},
       kMaximise,
       "the spectrum of deme 0 has 11 classes where the model's samples give 19"},
      {"joint_too_large",
       {{"model.tpl", kTwoDemeFreqTemplate},
        {"model.est", kPrior},
        {"model_jointDAFpop1_0.obs", jointSpectrum(21)}},
       kExpected,
       "row 0 of the joint spectrum of demes 1 and 0 has 21 classes where the model's samples "
       "give 11"},
      {"joint_more_rows",
       {{"model.tpl", kTwoDemeFreqTemplate},
        {"model.est", kPrior},
        {"model_jointDAFpop1_0.obs",
         [] {
           std::string t = jointSpectrum(11);
           return t + t.substr(t.rfind("d1_10"));  // a twelfth row
         }()}},
       kExpected,
       "1 line(s) of values follow line 13, the end of the 1 observation(s) its first line "
       "announces for the model's samples of demes 1 and 0"},
      {"all_zero",
       {{"model.tpl", kFreqTemplate},
        {"model.est", kPrior},
        {"model_DAFpop0.obs", oneDemeSpectrum(19, 0, 0)}},
       kExpected,
       "line 3: observation 1 of deme 0 holds no site: there is nothing to score"},
      {"monomorphic_only",
       {{"model.tpl", kFreqTemplate},
        {"model.est", kPrior},
        {"model_DAFpop0.obs", oneDemeSpectrum(19, 500, 0)}},
       [] {
         std::vector<std::string> a = kExpected;
         a.push_back("-0");
         return a;
       }(),
       "observation 1 of deme 0 holds only monomorphic sites, which -0 leaves out"},
      {"fewer_observations",
       {{"model.tpl", kFreqTemplate},
        {"model.est", kPrior},
        {"model_DAFpop0.obs", oneDemeSpectrum(19, 1000, 3, "2 observations\n")}},
       kExpected,
       "Unable to read observation 2 of the 2 announced"},
      {"more_observations",
       {{"model.tpl", kFreqTemplate},
        {"model.est", kPrior},
        {"model_DAFpop0.obs",
         oneDemeSpectrum(19) + "900\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\n"}},
       kExpected,
       "1 line(s) of values follow line 3, the end of the 1 observation(s)"},
      {"no_header",
       {{"model.tpl", kFreqTemplate},
        {"model.est", kPrior},
        {"model_DAFpop0.obs", oneDemeSpectrum(19, 1000, 3, "")}},
       kExpected,
       "line 1: the first line must give the number of observations (\"1 observation\"), read "
       "\"d0_0\t"},
      // Numbers and names of estimation and definition files.
      {"max_not_a_number", withEstimation("[PARAMETERS]\n1 NPOP unif 1000 abc\n"), kDraw,
       "ERROR in file \"model.est\", line 2: the max of NPOP is neither a parameter defined "
       "above nor a finite number, read \"abc\""},
      {"max_missing", withEstimation("[PARAMETERS]\n1 NPOP unif 1000\n"), kDraw,
       "line 2: the max of NPOP is missing"},
      {"min_with_text", withEstimation("[PARAMETERS]\n1 NPOP unif 100x 1000\n"), kDraw,
       "line 2: the min of NPOP is neither a parameter defined above nor a finite number, "
       "read \"100x\""},
      {"isint_not_a_number", withEstimation("[PARAMETERS]\nabc NPOP unif 100 1000\n"), kDraw,
       "line 2: the first field (isInt) must be 0 or 1, read \"abc\""},
      {"two_operations",
       withEstimation(
           "[PARAMETERS]\n1 NPOP unif 100 1000\n[COMPLEX PARAMETERS]\n0 R = NPOP*2+1 hide\n"),
       kDraw,
       "line 4: the expression of R cannot be read: \"NPOP*2\" is not one operand: an "
       "expression holds one operation"},
      {"unknown_name",
       withEstimation(
           "[PARAMETERS]\n1 NPOP unif 100 1000\n[COMPLEX PARAMETERS]\n0 R = NPOP/NPOPX hide\n"),
       kDraw,
       "line 4: the expression of R cannot be read: \"NPOPX\" is neither a parameter defined "
       "above nor a number"},
      {"division_by_zero",
       withEstimation("[PARAMETERS]\n1 NPOP unif 100 1000\n0 Z unif 0 0\n[COMPLEX PARAMETERS]\n"
                      "0 R = NPOP/Z output\n"),
       kDraw, "Complex parameter R = NPOP/Z cannot be computed for the values "},
      {"logarithm_of_a_negative_value",
       withEstimation("[PARAMETERS]\n1 NPOP unif 100 1000\n0 X unif -5 -1\n[COMPLEX PARAMETERS]\n"
                      "0 L = log(X) output\n"),
       kDraw, "Complex parameter L = log(X) cannot be computed for the value -"},
      {"names_containing_others", withDefinition("NPOP\tNPOP2\n1000\t2000\n"), kDefine,
       "ERROR in file \"model.def\", line 1: the parameter names NPOP and NPOP2 are "
       "incompatible"},
      {"definition_value_not_a_number", withDefinition("NPOP\n1000\nabc\n"), kDefine,
       "ERROR in file \"model.def\", line 3: the value of NPOP is not a finite number, read "
       "\"abc\""},
      {"definition_column_missing", withDefinition("NPOP\tX\n1000\t1\n2000\n"), kDefine,
       "ERROR in file \"model.def\", line 3: 1 values where the header names 2 parameters"},
      {"name_inside_a_keyword",
       TFiles{{"model.tpl", kFreqTemplate},
              {"model.est", "[PARAMETERS]\n1 NPOP unif 100 1000\n0 EXP unif 1 2\n"}},
       kExpected,
       "ERROR in template \"model.tpl\", line 18: the parameter EXP is part of \"OUTEXP\""},
      // A maximisation needs frequency data and a free parameter.
      {"maximisation_of_dna",
       {{"model.tpl", kDnaTemplate}, {"model.est", kPrior}},
       kMaximise,
       "-M needs a model whose blocks are FREQ data"},
      {"nothing_to_estimate",
       {{"model.tpl", kFreqTemplate},
        {"model.est", "[PARAMETERS]\n1 NPOP unif 1000 1000\n"},
        {"model_DAFpop0.obs", oneDemeSpectrum(19)}},
       kMaximise,
       "The estimation file \"model.est\" has no free parameter"},
      // Initial values the user asked for that do not match the estimation file.
      {"init_order", withInitValues("T\tNPOP\n50\t5000\n"), kInitArgs,
       "Parameter #1 in est file is NPOP, but that in pv file is T"},
      {"init_missing_name", withInitValues("NPOP\n5000\n"), kInitArgs,
       "Parameter #2 in est file is T, but that in pv file is "},
      {"init_extra_name", withInitValues("NPOP\tT\tX\n5000\t50\t1\n"), kInitArgs,
       "The est file has 2 simple parameters, the pv file names 3"},
      {"init_not_a_number", withInitValues("NPOP\tT\n5000\tfifty\n"), kInitArgs,
       "Parameter T has no valid value (\"fifty\")"},
      {"init_outside_bounds", withInitValues("NPOP\tT\n5000\t500\n"), kInitArgs,
       "Parameter T has the value 500 in initial parameter values file model.pv, outside its "
       "prior (10 to 100)"},
      {"init_log_not_positive", withInitValues("NPOP\tT\n-5\t50\n"), kInitArgs,
       "Parameter NPOP has the value -5 in initial parameter values file model.pv, outside its "
       "prior"},
  };
  for (const TCase& c : cases) expectRefused(c);
}

// Only a missing initial-values file falls back to drawn values, with a line saying so.
TEST(CheckedInputs, MissingInitialValuesFileFallsBackToDrawnValues) {
  const fs::path dir = prepareFiles("checked_init_absent", withInitValues("NPOP\tT\n5000\t50\n"));
  fs::remove(dir / "model.pv");
  const TProgramResult r = run(dir, kInitArgs);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Unable to read initial parameter values in file model.pv. Using random "
                       "initial parameter values instead"),
            std::string::npos)
      << r.err;
}

// A parameter the template does not hold is named in a warning; the run goes on.
TEST(CheckedInputs, ParameterUnusedByTheTemplateIsWarnedAbout) {
  const fs::path dir =
      prepareFiles("checked_unused",
                   {{"model.tpl", kDnaTemplate},
                    {"model.est", "[PARAMETERS]\n1 NPOP unif 100 1000\n1 NPIP unif 1 2 hide\n"}});
  const TProgramResult r =
      run(dir, {"-t", "model.tpl", "-e", "model.est", "-E", "1", "-n", "1", "-r", "3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Warning: the parameter NPIP does not appear in the template \"model.tpl\""),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("NPOP does not appear"), std::string::npos) << r.err;
}

// A working folder the run may not write into is named as such (root writes anywhere).
TEST(CheckedInputs, ReadOnlyWorkingFolderIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const fs::path dir = prepare("checked_read_only", twoDemeModel(1));
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  const TProgramResult r = run(dir, {"-i", "model.par", "-n", "1"});
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot be written into"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// A VCF cannot be written from sites kept in temporary files: the simulation fails and
// none of its files stays (the first simulation, of fewer sites, is complete).
TEST(CheckedInputs, VcfOfMoreSitesThanKeptLeavesNothingOfTheSimulation) {
  const fs::path dir = prepare("checked_vcf_keep", twoDemeModel(1));
  const TProgramResult r =
      run(dir, {"-i", "model.par", "-n", "2", "-s", "0", "--vcf", "-k", "5", "-r", "2", "-q"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("(-k option = 5, now)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Unable to write the output files of simulation 2"), std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(dir / "model/model_1_1.vcf"));
  for (const char* file : {"model/model_1_2.tsp", "model/model_1_2.vcf"})
    EXPECT_FALSE(fs::exists(dir / file)) << file;
}

}  // namespace
