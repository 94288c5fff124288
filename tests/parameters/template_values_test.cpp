// The values a template run substitutes: value texts, the substitution, the parameter
// tables, definition files (-f, -F), initial-values files and the template scan.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/global_random.h"
#include "param_fixture.h"
#include "parameters/template_parameters.h"

namespace {

// Five simple parameters and one complex one. TSPLIT is a parameter-range parameter between TLOW
// and THIGH, so its line gives two entries in sampleParams.params, and TLOW is marked hide.
constexpr const char* kModel =
    "[PARAMETERS]\n"
    "1  NPOP   logunif  100   10000  output\n"
    "0  MIG    unif     0     1      output\n"
    "1  TLOW   unif     10    100    hide\n"
    "1  THIGH  unif     200   300    output\n"
    "1  TSPLIT unif     TLOW  THIGH  paraminrange\n"
    "[COMPLEX PARAMETERS]\n"
    "0  NM = NPOP*MIG  output\n";

// These are positions in sampleParams.params after reading kModel. The TSPLIT line fills two
// positions: kHidden, whose uniformDraw places the value between the bounds, and kTsplit. The
// complex NM comes last.
enum { kNpop, kMig, kTlow, kThigh, kHidden, kTsplit, kNm };

// The estimation file is read, and then useEstimationParameters derives paramNames from it. A
// failed read is only flagged by EXPECT_TRUE, so the test goes on with whatever was read.
TTemplateParameters readModel(const char* text = kModel) {
  TTemplateParameters t;
  std::istringstream in(text);
  EXPECT_TRUE(t.sampleParams.readEstimationFile(in));
  t.useEstimationParameters();
  return t;
}

// TSPLIT is set only through the hidden entry's uniformDraw, as a fraction of [tlow, thigh]. This
// needs thigh != tlow. For example, 50, 250 and 100 give (100 - 50) / 200 = 0.25.
// computeComplexParameters then derives TSPLIT and NM from the new values.
void setValues(TTemplateParameters& t, double npop, double mig, double tlow, double thigh,
               double tsplit) {
  std::vector<TParameter>& p = t.sampleParams.params;
  p[kNpop].value = npop;
  p[kMig].value = mig;
  p[kTlow].value = tlow;
  p[kThigh].value = thigh;
  p[kHidden].uniformDraw = (tsplit - tlow) / (thigh - tlow);
  t.sampleParams.computeComplexParameters();
}

TEST(TemplateValues, ValueTextsAndSubstitution) {
  // With true, the text is an integer (15.4 gives "15"). With false, it is scientific notation
  // with fifteen decimals.
  EXPECT_EQ(templateValueText(15.4, true), "15");
  EXPECT_EQ(templateValueText(0.001, false), "1.000000000000000e-03");
  const struct {
    const char* text;
    std::vector<std::string> names, values;
    const char* substituted;
  } cases[] = {
      // every occurrence, comment lines included
      {"//NPOP\nNPOP\nNPOP 0\n", {"NPOP"}, {"15"}, "//15\n15\n15 0\n"},
      // names last to first; the text inserted for a name is searched for earlier names
      {"B A", {"A", "B"}, {"1", "xA"}, "x1 1"},
      // the search goes on behind the inserted value: no endless replacement
      {"A-A", {"A"}, {"AA"}, "AA-AA"},
      // a name without a value text stays
      {"A B", {"A", "B"}, {"1"}, "1 B"},
  };
  // Names and value texts are matched by position. A name past the end of the value list is left
  // in the text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    TParamValues values;
    values.values = c.values;
    // The text is changed in place.
    substituteParameters(text, c.names, values);
    EXPECT_EQ(text, c.substituted);
  }
}

// A template far beyond the length of a my_string is substituted whole.
TEST(TemplateValues, LongTemplatesAreSubstitutedWhole) {
  // The 300000 dots hold no name, so only the tail needs checking.
  std::string text(300000, '.');
  text += "NPOP\n";
  TParamValues values;
  values.values = {"15"};
  substituteParameters(text, {"NPOP"}, values);
  EXPECT_EQ(text.substr(300000), "15\n");
}

TEST(TemplateValues, EstimationNamesAndDraws) {
  TTemplateParameters t = readModel();
  // The parameter-range parameter is substituted under its visible name.
  EXPECT_EQ(t.paramNames,
            (std::vector<std::string>{"NPOP", "MIG", "TLOW", "THIGH", "TSPLIT", "TSPLIT", "NM"}));
  GlobalRandom generator;
  generator.InitializeGenerator(11);
  // Drawing gives exactly one value set, with one text for each entry of paramNames, the repeated
  // TSPLIT included.
  ASSERT_TRUE(t.drawParametersFromDistributions(generator));
  ASSERT_EQ(t.paramValueSets.size(), 1u);
  const TParamValues& set = t.paramValueSets[0];
  ASSERT_EQ(set.values.size(), t.paramNames.size());
  const std::vector<TParameter>& p = t.sampleParams.params;
  // NPOP is compared with its integer text and NM with its scientific text. NM is derived from the
  // drawn NPOP and MIG.
  EXPECT_EQ(set.values[kNpop], templateValueText(p[kNpop].value, true));
  EXPECT_EQ(set.values[kNm], templateValueText(p[kNpop].value * p[kMig].value, false));
  std::string text = "TSPLIT NM";
  // TSPLIT is named at positions 4 and 5. Names are replaced last to first, so the text at
  // position 5 (kTsplit) is the one inserted.
  t.substitute(text, set);
  EXPECT_EQ(text, set.values[kTsplit] + " " + set.values[kNm]);

  // No estimation file was read, so there is nothing to draw and the call reports failure.
  TTemplateParameters none;
  EXPECT_FALSE(none.drawParametersFromDistributions(generator));
}

TEST(TemplateValues, ParameterTables) {
  TTemplateParameters t = readModel();
  // These values give NM = 1500.4 * 0.00012 = 0.180048.
  setValues(t, 1500.4, 0.00012, 50, 250, 100);
  std::ostringstream header, line, indexed, simple, simpleHeader;
  // An index of -1 writes no index column. A non-negative index prefixes the line with it, and the
  // header with Param#. writeParameters leaves out the hidden TLOW and writes the complex NM.
  // writeAllSimpleParameters writes TLOW but no complex parameter.
  t.sampleParams.writeParameters(-1, header, true, true);
  t.sampleParams.writeParameters(-1, line, false, true);
  t.sampleParams.writeParameters(3, indexed, false, false);
  t.sampleParams.writeAllSimpleParameters(simpleHeader, true);
  t.sampleParams.writeAllSimpleParameters(simple, false);
  // TLOW is hidden; TSPLIT appears once, under its name, never as isBetweenParam_4.
  EXPECT_EQ(header.str(), "NPOP\tMIG\tTHIGH\tTSPLIT\tNM\tMaxEstLhood\tMaxObsLhood");
  // MIG 0.00012 is written as 1.20000e-04, while 12.5 becomes 12.5000000 below.
  EXPECT_EQ(line.str(), "1500\t1.20000e-04\t250\t100\t0.1800480");
  EXPECT_EQ(indexed.str(), "3\t" + line.str());
  EXPECT_EQ(simpleHeader.str(), "NPOP\tMIG\tTLOW\tTHIGH\tTSPLIT");
  EXPECT_EQ(simple.str(), "1500\t1.20000e-04\t50\t250\t100");

  // Marking MIG as a reference parameter and setting a rescaling factor makes
  // isReferenceParameters true. The table then carries a Rescaling_Factor column holding 2.
  t.sampleParams.params[kMig].value = 12.5;
  t.sampleParams.params[kMig].reference = true;
  t.sampleParams.rescalingFactor = 2;
  EXPECT_TRUE(t.sampleParams.isReferenceParameters());
  std::ostringstream withFactor, factorHeader;
  t.sampleParams.writeParameters(0, factorHeader, true, false);
  t.sampleParams.writeParameters(-1, withFactor, false, false);
  EXPECT_EQ(factorHeader.str(), "Param#\tNPOP\tMIG\tTHIGH\tTSPLIT\tNM\tRescaling_Factor");
  EXPECT_EQ(withFactor.str(), "1500\t12.5000000\t250\t100\t0.1800480\t2");
  std::ostringstream tenDigits;
  t.sampleParams.writeAllSimpleParameters(tenDigits, false);
  // writeAllSimpleParameters writes the same 12.5 with ten decimals.
  EXPECT_EQ(tenDigits.str(), "1500\t12.5000000000\t50\t250\t100");
}

// Standard output is captured while reading. The definition file's echo is requested only when a
// console string is passed, and it is returned through that string. fromEstimation selects the -F
// reading.
bool readDefinitions(TTemplateParameters& t, const std::string& text, bool fromEstimation,
                     int& numIterations, std::string* console = nullptr) {
  std::istringstream in(text);
  TStreamCapture out(std::cout);
  const bool read = t.readDefinitionFile(in, fromEstimation, console != nullptr, numIterations);
  if (console) *console = out.text();
  return read;
}

// -f: the columns are substituted exactly as written, one value set per line.
TEST(DefinitionFile, ColumnsAsWritten) {
  TTemplateParameters t;
  int numIterations = -1;
  std::string console;
  // Both tab and space separate columns. CRLF endings, a blank line and surrounding blanks are
  // tolerated.
  ASSERT_TRUE(readDefinitions(t, "NPOP\tTDIV\r\n10.0  500\r\n\n  2e3\t1000 \n7\t-0.5\n", false,
                              numIterations, &console));
  // numIterations starts at -1 and is set to the number of value lines, here 3.
  EXPECT_EQ(numIterations, 3);
  EXPECT_EQ(t.paramNames, (std::vector<std::string>{"NPOP", "TDIV"}));
  ASSERT_EQ(t.paramValueSets.size(), 3u);
  EXPECT_EQ(t.paramValueSets[0].values, (std::vector<std::string>{"10.0", "500"}));
  EXPECT_EQ(t.paramValueSets[1].values, (std::vector<std::string>{"2e3", "1000"}));
  EXPECT_EQ(t.paramValueSets[2].values, (std::vector<std::string>{"7", "-0.5"}));
  EXPECT_EQ(console,
            "\n\nDefinition file contains...\nNPOP\tTDIV\t\n10.0\t500\t\n2e3\t1000\t\n7\t-0.5\t\n\n"
            "No parameters defined\n");
  std::ostringstream names, values;
  // An index of -1 writes the names and an index of 1 writes the second value set.
  t.writeParametersFromDef(names, -1);
  t.writeParametersFromDef(values, 1);
  EXPECT_EQ(names.str(), "NPOP\tTDIV");
  EXPECT_EQ(values.str(), "2e3\t1000");

  std::string text = "NPOP TDIV";
  t.substitute(text, t.paramValueSets[0]);
  EXPECT_EQ(text, "10.0 500");
}

// Faults of definition files, each named with the file and line; nothing is kept.
TEST(DefinitionFile, FaultsAreRefusedWithTheirLine) {
  // Every expected message starts with this prefix, followed by the line number.
  const std::string at = "ERROR in file \"definition file\", line ";
  const struct {
    const char* text;
    bool fromEstimation;
    std::string errors;
  } cases[] = {
      {"", false, at + "1: the header of parameter names is missing\n"},
      {"NPOP NPOP2\n1 2\n", false,
       at + "1: the parameter names NPOP and NPOP2 are incompatible: one contains the other, so "
            "the values of one would be written into the other\n"},
      {"N N\n1 2\n", false,
       at + "1: the parameter names N and N are incompatible: one contains the other, so the "
            "values of one would be written into the other\n"},
      {"NPOP TDIV\n1 2\n3\n", false, at + "3: 1 values where the header names 2 parameters\n"},
      {"NPOP TDIV\n1 2 3\n", false, at + "2: 3 values where the header names 2 parameters\n"},
      {"NPOP TDIV\n1 abc\n", false,
       at + "2: the value of TDIV is not a finite number, read \"abc\"\n"},
      {"NPOP TDIV\n100x 1\n", false,
       at + "2: the value of NPOP is not a finite number, read \"100x\"\n"},
      {"NPOP TDIV\n1 inf\n", false,
       at + "2: the value of TDIV is not a finite number, read \"inf\"\n"},
      {"MIG NPOP\n0.1 5\n", true,
       at + "1: the header must name the simple parameters of the estimation file, in its "
            "order: NPOP MIG\n"},
      {"NPOP MIG\n0 0.5\n", true, ""},  // HALF = MIG/NPOP divides by zero
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh object is made for each case, so nothing read in one case reaches the next. HALF
    // divides by NPOP, which the last case sets to 0.
    TTemplateParameters t = readModel(
        "[PARAMETERS]\n1 NPOP unif 1 10 output\n0 MIG unif 0 1 output\n"
        "[COMPLEX PARAMETERS]\n0 HALF = MIG/NPOP hide\n");
    int numIterations = -1;
    TStreamCapture err(std::cerr);
    EXPECT_FALSE(readDefinitions(t, c.text, c.fromEstimation, numIterations));
    // For the HALF case, only the presence of its message is checked, because other text may come
    // before it. All other cases must match stderr exactly.
    if (c.errors.empty())
      EXPECT_NE(err.text().find(at + "2: the complex parameter HALF cannot be computed from "
                                     "these values\n"),
                std::string::npos)
          << err.text();
    else
      EXPECT_EQ(err.text(), c.errors);
  }
}

// -F: the complex parameters are recomputed from every line and written with "%f"; the
// parameter set keeps the values of the last line.
TEST(DefinitionFile, ComplexParametersRecomputed) {
  TTemplateParameters t = readModel(
      "[PARAMETERS]\n1 NPOP unif 1 10 output\n0 MIG unif 0 1 output\n"
      "[COMPLEX PARAMETERS]\n0 NM = NPOP*MIG output\n1 HALF = NPOP/2 hide\n");
  // The -F mode adds the complex NM and HALF after the simple columns, even though HALF is hidden.
  int numIterations = 0;
  std::string console;
  ASSERT_TRUE(readDefinitions(t, "NPOP MIG\n10 0.3\n7 0.5\n", true, numIterations, &console));
  EXPECT_EQ(numIterations, 2);
  EXPECT_EQ(t.paramNames, (std::vector<std::string>{"NPOP", "MIG", "NM", "HALF"}));
  EXPECT_EQ(t.paramValueSets[0].values,
            (std::vector<std::string>{"10", "0.3", "3.000000", "5.000000"}));
  EXPECT_EQ(t.paramValueSets[1].values,
            (std::vector<std::string>{"7", "0.5", "3.500000", "3.500000"}));
  // params[2] is NM. After the last line it holds 7 * 0.5 = 3.5.
  EXPECT_DOUBLE_EQ(t.sampleParams.params[2].value, 3.5);
  EXPECT_NE(console.find("[PARAMETERS]\n"
                         "Par. 1:\t1\tNPOP\tunif\t1\t10\toutput\t(simple parameter)\n"
                         "Par. 2:\t0\tMIG\tunif\t0\t1\toutput\t(simple parameter)\n"
                         "Par. 3:\t0\tNM\t=\tNPOP*MIG\toutput\t(complex parameter)\n"
                         "Par. 4:\t1\tHALF\t=\tNPOP/2\thide\t(complex parameter)\n"),
            std::string::npos)
      << console;
}

// The stream overload returns a bool. The overload without arguments, used further down, opens
// initValuesFileName and returns an EInitValues.
bool readInitialValues(TTemplateParameters& t, const std::string& text, std::string& errors) {
  std::istringstream in(text);
  TStreamCapture err(std::cerr);
  const bool read = t.readParametersFromFile(in);
  errors = err.text();
  return read;
}

TEST(InitialValues, ChecksAndValueSet) {
  // The trailing blank before the newline is accepted in the header.
  const std::string header = "NPOP MIG TLOW THIGH TSPLIT \n";
  const struct {
    std::string text;
    bool accepted;
    std::string errors;
  } cases[] = {
      {header + "1500 0.2 50 250 50 \n", true, ""},  // at the lower bound
      {header + "1500 0.2 50 250 250\n", true, ""},  // at the upper bound
      {header + "1500 0.2 50 250 251 \n", false,
       "Parameter TSPLIT has a value that is outside the range of values defined in est file\n"
       "Check .pv and .est files \n\n"},
      {"NPOP NM TLOW THIGH TSPLIT\n1 2 3 4 5\n", false,
       "List of parameters in .est file does not match that in initial parameter values file "
       "(init.pv)\nParameter #2 in est file is MIG, but that in pv file is NM\n"},
      // two separators in a row make an empty name
      {"NPOP  MIG TLOW THIGH TSPLIT\n1 2 3 4 5\n", false,
       "List of parameters in .est file does not match that in initial parameter values file "
       "(init.pv)\nParameter #2 in est file is MIG, but that in pv file is \n"},
      {header + "1500 x 50 250 100\n", false,
       "Parameter MIG has no valid value (\"x\") in initial parameter values file init.pv\n"},
      {header + "1500 0.2 50\n", false,
       "Parameter THIGH has no valid value (\"\") in initial parameter values file init.pv\n"},
      {header + "1500 0.2 50 250 100 7\n", false,
       "The initial parameter values file init.pv has 6 values on its second line for 5 "
       "parameters\n"},
      {"NPOP MIG TLOW THIGH TSPLIT X\n1500 0.2 50 250 100 7\n", false,
       "List of parameters in .est file does not match that in initial parameter values file "
       "(init.pv)\nThe est file has 5 simple parameters, the pv file names 6\n"},
      {header + "-1500 0.2 50 250 100\n", false,
       "Parameter NPOP has the value -1500 in initial parameter values file init.pv, outside "
       "its prior (100 to 10000)\n"},
      // an unbounded value beyond its prior: where a search may have taken it
      {header + "20000 2.5 50 250 100\n", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TTemplateParameters t = readModel();
    t.initValuesFileName = "init.pv";
    std::string errors;
    EXPECT_EQ(readInitialValues(t, c.text, errors), c.accepted);
    EXPECT_EQ(errors, c.errors);
    // A refused file leaves no value set, and an accepted one leaves exactly one.
    EXPECT_EQ(t.paramValueSets.size(), c.accepted ? 1u : 0u);
  }
  TTemplateParameters t = readModel();
  std::string errors;
  // TSPLIT equals TLOW, so uniformDraw = (50 - 50) / (250 - 50) = 0. NM is 1500 * 0.2 = 300,
  // written in scientific form.
  ASSERT_TRUE(readInitialValues(t, header + "1500 0.2 50 250 50\n", errors));
  EXPECT_DOUBLE_EQ(t.sampleParams.params[kHidden].uniformDraw, 0);
  EXPECT_DOUBLE_EQ(t.sampleParams.params[kTsplit].value, 50);
  EXPECT_EQ(t.paramValueSets[0].values[kNm], templateValueText(300, false));

  // A file that cannot be opened yields EInitValues::missing, with a message that random initial
  // values are used.
  t.initValuesFileName = "/nonexistent/init.pv";
  TStreamCapture err(std::cerr);
  EXPECT_EQ(t.readParametersFromFile(), EInitValues::missing);
  EXPECT_EQ(err.text(),
            "Unable to read initial parameter values in file /nonexistent/init.pv. Using random "
            "initial parameter values instead ...\n");
}

// The values of a connection search's own parameters, written by an earlier search, are
// taken whatever the bounds they had when the estimation file was read.
TEST(InitialValues, ConnectionParametersComeFromTheSearch) {
  TTemplateParameters t;
  // connectionSearch is set before the estimation file is read. NPOP is marked bounded, unlike in
  // kModel.
  t.sampleParams.connectionSearch = true;
  std::istringstream est("[PARAMETERS]\n1 NPOP logunif 100 10000 output bounded\n");
  ASSERT_TRUE(t.sampleParams.readEstimationFile(est));
  t.useEstimationParameters();
  std::string errors;
  ASSERT_TRUE(
      readInitialValues(t, "%POSSIBLESINK%\t%CONNECTIONTIME%\tNPOP\n1\t3000\t500\n", errors))
      << errors;
  // params[1] takes the %CONNECTIONTIME% column, 3000.
  EXPECT_DOUBLE_EQ(t.sampleParams.params[1].value, 3000);
  // Because NPOP is bounded, 50000 beyond its prior is refused, whereas the unbounded 20000 of the
  // earlier test was accepted.
  EXPECT_FALSE(
      readInitialValues(t, "%POSSIBLESINK%\t%CONNECTIONTIME%\tNPOP\n1\t3000\t50000\n", errors));
}

TEST(TemplateScan, ConnectionAndFrequencyData) {
  const struct {
    const char* text;
    bool connect, freq;
  } cases[] = {
      {"//a comment with FREQ\nDNA 10 0 1e-8\n", false, true},
      {"1 0 CONNECTIONSCAN\n", true, false},
      {"FindBestConnection\nFREQ 1 0 1e-8 OUTEXP\n", true, true},
      {"FREQ 1 0 1e-8\nconnectionscan\n", false, true},  // the scan stops at FREQ
      {"freq\n", false, false},
  };
  const std::string path = ::testing::TempDir() + "orv_scan.tpl";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // scanTplFile reads it.
    std::ofstream(path) << c.text;
    const TTemplateScan scan = scanTplFile(path.c_str());
    EXPECT_EQ(scan.popToConnectFound, c.connect);
    EXPECT_EQ(scan.isFreqDataType, c.freq);
  }
  std::remove(path.c_str());
  // A template that cannot be opened reports no frequency data.
  EXPECT_FALSE(scanTplFile("/nonexistent.tpl").isFreqDataType);
}

}  // namespace
