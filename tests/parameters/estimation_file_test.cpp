// The estimation file reader: sections, simple and complex parameter lines, parameters
// with a parameter range, the name check and every error text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "param_fixture.h"
#include "parameters/sample_parameters.h"

namespace {

// Errors from a text stream are reported under the file name "estimation file", as the expected
// messages below show.
bool readText(TSampleParameters& set, const std::string& text) {
  std::istringstream in(text);
  return set.readEstimationFile(in);
}

// The model covers the reader's cases: ignored lines before [PARAMETERS], comment and blank lines,
// reversed bounds (TDIV), bounds naming earlier parameters (TSPLIT, MU), the paraminrange keyword,
// the [RULES] warning, and complex expressions written with spaces.
constexpr const char* kModel =
    "// a model of two demes\n"
    "NPOP lines before the section are ignored\n"
    "[PARAMETERS]\n"
    "//#isInt? #name #dist. #min #max\n"
    "1  NPOP   logunif  100   10000  output\n"
    "0  TDIV   unif     5000  1000   hide\n"
    "\n"
    "1  TLOW   unif     10    100\n"
    "1  THIGH  unif     200   300\n"
    "1  TSPLIT unif     TLOW  THIGH  paraminrange\n"
    "0  MU     unif     1e-8  TDIV   // upper bound named by TDIV\n"
    "[RULES]\n"
    "NPOP > TDIV\n"
    "[COMPLEX PARAMETERS]\n"
    "0  RATIO = NPOP / TDIV  output\n"
    "1  TMAX  = TSPLIT %max% TLOW  hide\n";

// TSPLIT's line creates a hidden simple parameter at index 4, among the simple parameters. TSPLIT
// itself becomes the first complex parameter, at 6, so numSimpleParams is 6.
enum { kNpop, kTdiv, kTlow, kThigh, kHidden, kMu, kTsplit, kRatio, kTmax };

TEST(EstimationFile, ReadsSimpleComplexAndRangeParameters) {
  TSampleParameters set;
  TStreamCapture out(std::cout);
  ASSERT_TRUE(readText(set, kModel));
  EXPECT_EQ(out.text(),
            "\nWARNING: The [RULES] section is not supported (or read) since version 2.7.\n"
            "         All rules defined in this section will be ignored\n\n");
  ASSERT_EQ(set.params.size(), 9u);
  EXPECT_EQ(set.numSimpleParams, 6);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(set.params[static_cast<std::size_t>(i)].paramIndex, i);

  const TParameter& npop = set.params[kNpop];
  EXPECT_EQ(npop.name, "NPOP");
  EXPECT_EQ(npop.isInt, 1);
  EXPECT_EQ(npop.distribution, 1);
  EXPECT_TRUE(npop.output);
  // For logunif, the range is in decades: log10(10000)-log10(100) = 4-2 = 2. For unif, it is
  // max-min, so TDIV's range is 5000-1000 = 4000.
  EXPECT_DOUBLE_EQ(npop.range, 2);

  const TParameter& tdiv = set.params[kTdiv];
  EXPECT_FALSE(tdiv.output);
  EXPECT_DOUBLE_EQ(tdiv.min, 1000);  // the bounds 5000 1000 are swapped
  EXPECT_DOUBLE_EQ(tdiv.max, 5000);
  EXPECT_DOUBLE_EQ(tdiv.range, 4000);

  const TParameter& mu = set.params[kMu];
  EXPECT_FALSE(mu.minIsParam);
  EXPECT_DOUBLE_EQ(mu.min, 1e-8);
  EXPECT_TRUE(mu.maxIsParam);
  // A bound that names a parameter stores that parameter's index; for an upper bound, the index
  // goes in rightParam.
  EXPECT_EQ(mu.rightParam, kTdiv);

  const TParameter& hidden = set.params[kHidden];
  EXPECT_EQ(hidden.name, "isBetweenParam_4");
  EXPECT_FALSE(hidden.output);
  EXPECT_TRUE(hidden.paramInRange);
  EXPECT_TRUE(hidden.bounded);
  // The hidden parameter is named after its own index (4) and points back to TSPLIT at index 6.
  EXPECT_EQ(hidden.compBetweenOwner, kTsplit);

  const TParameter& tsplit = set.params[kTsplit];
  EXPECT_EQ(tsplit.name, "TSPLIT");
  EXPECT_TRUE(tsplit.isComplex);
  EXPECT_EQ(tsplit.isInt, 1);
  EXPECT_EQ(tsplit.equation, "%compBetween%");
  EXPECT_EQ(tsplit.leftParam, kTlow);
  EXPECT_EQ(tsplit.rightParam, kThigh);
  EXPECT_EQ(tsplit.compBetweenParam, kHidden);

  const TParameter& ratio = set.params[kRatio];
  // The stored expression has its spaces removed, and the reader has already parsed it.
  EXPECT_EQ(ratio.equation, "NPOP/TDIV");
  EXPECT_EQ(ratio.leftParam, kNpop);
  EXPECT_EQ(ratio.rightParam, kTdiv);
  EXPECT_TRUE(ratio.dissected);
  const TParameter& tmax = set.params[kTmax];
  EXPECT_EQ(tmax.leftParam, kTsplit);  // the visible name is the generated complex parameter
  EXPECT_FALSE(tmax.output);
}

// A missing keyword leaves output true. Keywords and distribution names are matched regardless of
// case ("LogUnif", "HIDE"). Reversed bounds 5000 1000 are stored as min 1000 and max 5000.
TEST(EstimationFile, DistributionsAndKeywords) {
  const struct {
    const char* line;
    int isInt, distribution;
    bool output, reference, bounded;
    double min, max;
  } cases[] = {
      {"1 N logunif 100 10000 output", 1, 1, true, false, false, 100, 10000},
      {"1 N log10unif 100 10000", 1, 0, true, false, false, 100, 10000},
      {"0 N LogUnif 1 10 HIDE", 0, 1, false, false, false, 1, 10},
      {"0 T unif 5000 1000 reference bounded", 0, 0, true, true, true, 1000, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TSampleParameters set;
    ASSERT_TRUE(readText(set, std::string("[PARAMETERS]\n") + c.line + "\n"));
    ASSERT_EQ(set.params.size(), 1u);
    const TParameter& p = set.params[0];
    EXPECT_EQ(p.isInt, c.isInt);
    EXPECT_EQ(p.distribution, c.distribution);
    EXPECT_EQ(p.output, c.output);
    EXPECT_EQ(p.reference, c.reference);
    EXPECT_EQ(p.bounded, c.bounded);
    EXPECT_DOUBLE_EQ(p.min, c.min);
    EXPECT_DOUBLE_EQ(p.max, c.max);
  }
}

TEST(EstimationFile, FaultsAreReportedAndRefused) {
  const std::string head = "[PARAMETERS]\n1 N unif 1 10\n[COMPLEX PARAMETERS]\n";
  const std::string at2 = "ERROR in file \"estimation file\", line 2: ";
  const std::string at4 = "ERROR in file \"estimation file\", line 4: ";
  // Two names clash when one contains the other. N, N2 and XN2 give three pairs, each reported; a
  // repeated name clashes with itself.
  const std::string incompatible =
      " are incompatible\n"
      "\tas one is a subset of the other, which can lead to errors during parameter "
      "estimations\n"
      "\tPlease correct the tpl file accordingly\n";
  const struct {
    std::string text, errorStream;
  } cases[] = {
      {"[PARAMETERS]\n2 N unif 1 2\n",
       at2 + "the first field (isInt) must be 0 or 1, read \"2\"\n"},
      {"[PARAMETERS]\nabc N unif 1 2\n",
       at2 + "the first field (isInt) must be 0 or 1, read \"abc\"\n"},
      {"[PARAMETERS]\n1\n", at2 + "the parameter has no name\n"},
      {"[PARAMETERS]\n1 N normal 1 2\n",
       at2 + "the distribution of N must be unif or logunif, read \"normal\"\n"},
      {"[PARAMETERS]\n1 N unif 1e999 2\n",
       at2 + "the min of N is neither a parameter defined above nor a finite number, read "
             "\"1e999\"\n"},
      {"[PARAMETERS]\n1 N unif 1 -1e999\n",
       at2 + "the max of N is neither a parameter defined above nor a finite number, read "
             "\"-1e999\"\n"},
      {"[PARAMETERS]\n1 N unif 1 abc\n",
       at2 + "the max of N is neither a parameter defined above nor a finite number, read "
             "\"abc\"\n"},
      {"[PARAMETERS]\n1 N unif 100x 1000\n",
       at2 + "the min of N is neither a parameter defined above nor a finite number, read "
             "\"100x\"\n"},
      {"[PARAMETERS]\n1 N unif 1\n", at2 + "the max of N is missing\n"},
      {"[PARAMETERS]\n1 N logunif 0 100\n",
       at2 + "the bounds of the log-uniform parameter N must be above 0\n"},
      {"[PARAMETERS]\n1 N unif nan 2\n",
       at2 + "the min of N is neither a parameter defined above nor a finite number, read "
             "\"nan\"\n"},
      {"[PARAMETERS]\n1 N unif M 2\n",  // a bound names a parameter defined above
       at2 + "the min of N is neither a parameter defined above nor a finite number, read "
             "\"M\"\n"},
      {"[PARAMETERS]\n1 N unif 1 2 paraminrange\n",
       "\nBoundary parameter for simple parameter \"N\" not defined yet. Impossible to estimate "
       "it. Check your est file. \n\n"},
      {head + "3 C = N*2\n", at4 + "the first field (isInt) must be 0 or 1, read \"3\"\n"},
      {head + "0 C N*2\n",
       at4 + "a complex parameter line is \"isInt name = expression\", read \"0 C N*2\"\n"},
      {head + "0 C = N*2\n[RULES]\n",  // no section after the complex parameters
       "ERROR in file \"estimation file\", line 5: the first field (isInt) must be 0 or 1, read "
       "\"[RULES]\"\n"},
      {head + "0 C = 5 * 2\n",
       at4 + "the expression 5*2 of C does not involve any previously defined parameter\n"},
      {head + "0 C = N=2?1:0\n",
       at4 + "the expression of C cannot be read: unknown condition (N=2) in conditional "
             "assignment\n"},
      {head + "0 C = N*2+1\n",
       at4 + "the expression of C cannot be read: \"N*2\" is not one operand: an expression "
             "holds one operation\n"},
      {head + "0 C = N/M\n",
       at4 + "the expression of C cannot be read: \"M\" is neither a parameter defined above "
             "nor a number\n"},
      {"[PARAMETERS]\n1 N unif 1 10\n0 N2 unif 1 10\n[COMPLEX PARAMETERS]\n0 XN2 = N*2\n",
       "\nERROR: Parameters N and N2" + incompatible + "\nERROR: Parameters N and XN2" +
           incompatible + "\nERROR: Parameters N2 and XN2" + incompatible},
      {"[PARAMETERS]\n1 N unif 1 10\n0 N unif 1 10\n",
       "\nERROR: Parameters N and N" + incompatible},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TSampleParameters set;
    TStreamCapture err(std::cerr);
    EXPECT_FALSE(readText(set, c.text));
    EXPECT_EQ(err.text(), c.errorStream);
  }
}

// A missing path is reported on std::cerr. A true second argument prints the progress lines on
// std::cout; a false one prints nothing, so the captured text is unchanged after the third call.
TEST(EstimationFile, MissingFileAndConsoleMessages) {
  TSampleParameters set;
  {
    TStreamCapture err(std::cerr);
    EXPECT_FALSE(set.readEstimationFile("/nonexistent/model.est", true));
    EXPECT_EQ(err.text(),
              "Parameter settings file \"/nonexistent/model.est\" cannot be found. Aborting "
              "procedure.\n");
  }
  // The file is written inside a scope so it is flushed and closed before it is read, and it is
  // removed at the end.
  const std::string path = ::testing::TempDir() + "orv_params_model.est";
  {
    std::ofstream file(path);
    file << "[PARAMETERS]\n0 N unif 1 10\n";
  }
  TStreamCapture out(std::cout);
  EXPECT_TRUE(set.readEstimationFile(path, true));
  EXPECT_EQ(out.text(), "Reading parameter settings file " + path +
                            "...\ndone reading parameter settings file!\n");
  EXPECT_TRUE(set.readEstimationFile(path, false));
  EXPECT_EQ(out.text(), "Reading parameter settings file " + path +
                            "...\ndone reading parameter settings file!\n");
  std::remove(path.c_str());
}

}  // namespace

// A file of many parameters, each bound by the one above and each used by a complex
// parameter (names of one width, so that none contains another).
TEST(EstimationFile, ManyParametersAreRead) {
  constexpr int kCount = 100000;
  // Names are a letter plus six zero-padded digits, e.g. name('P', 42) = "P000042". With equal
  // widths, no name contains another, so no clash is reported.
  const auto name = [](char head, int i) {
    std::string digits = std::to_string(i);
    return head + std::string(6 - digits.size(), '0') + digits;
  };
  std::string text = "[PARAMETERS]\n1 " + name('P', 0) + " unif 1 10\n";
  for (int i = 1; i < kCount; ++i)
    text += "1 " + name('P', i) + " unif 1 " + name('P', i - 1) + "\n";
  text += "[COMPLEX PARAMETERS]\n";
  for (int i = 0; i < kCount; ++i) text += "0 " + name('C', i) + " = " + name('P', i) + "*2\n";
  TSampleParameters set;
  ASSERT_TRUE(readText(set, text));
  ASSERT_EQ(set.params.size(), 2u * kCount);
  // Each P_i takes P_(i-1) as its maximum, so the last simple parameter, at index kCount-1, has
  // rightParam kCount-2. C_i sits at kCount+i and reads P_i as its left operand.
  EXPECT_EQ(set.params[kCount - 1].rightParam, kCount - 2);
  EXPECT_EQ(set.params[2 * kCount - 1].leftParam, kCount - 1);
}
