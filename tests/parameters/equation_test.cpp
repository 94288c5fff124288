// Complex-parameter expressions: recognition of the operation, operand resolution,
// evaluation, and the error texts of parsing and evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "param_fixture.h"
#include "parameters/sample_parameters.h"

namespace {

// Evaluates `equation` as a complex parameter appended to the simple parameters.
double evaluate(const TSimpleValues& values, const char* equation) {
  // The parse runs first, on the whole list with C appended last, so C's operands resolve among
  // the six simple parameters before it. Its return value is ignored; the evaluation's result is
  // the one checked.
  std::vector<TParameter> params = simpleParams(values);
  params.push_back(complexParam("C", equation));
  params.back().dissectEquation(params);
  EXPECT_TRUE(params.back().calcEquation(params));
  // If the evaluation fails, this returns whatever value C held beforehand, so the expected number
  // will not match.
  return params.back().value;
}

TEST(Equation, ValuesOfEveryOperation) {
  // TSimpleValues is filled in order NPOP, T1, T2, TEXP, RES, N, and omitted fields keep their
  // defaults: {1500, -7} sets only NPOP=1500 and T1=-7. For "RES%max%TEXP" with {1500, 100, 300,
  // 2, 3}, TEXP=2 and RES=3, so the maximum is 3.
  const struct {
    TSimpleValues values;
    const char* equation;
    double expected;
  } cases[] = {
      {{}, "NPOP*2", 3000},
      {{}, "2*NPOP", 3000},
      {{}, "NPOP+1e-3", 1500.001},
      {{}, "1e+3*NPOP", 1.5e6},  // the sum does not fit, the product does
      {{}, "T2/T1", 3},
      {{}, "T2-T1", 200},
      {{}, "N-1e-3", 4.999},
      {{1000}, "log10(NPOP)", 3},
      {{1000}, "log(NPOP)", std::log(1000.0)},
      {{}, "pow10(RES)", 100},
      {{}, "exp(TEXP)", std::exp(2.0)},
      {{}, "TEXP-1", 1},  // the name holds "exp", but the expression is a difference
      {{1500, 100, 300, 2, 3}, "RES%max%TEXP", 3},
      {{1000}, "LOG10(NPOP)", 3},
      {{1500, -7}, "abs(T1)", 7},
      {{1500, -7}, "abs(TEXP)", 2},  // not an exponential
      {{}, "T1%min%T2", 100},
      {{1500, 300, 100}, "T1%min%T2", 100},
      {{}, "T1%max%T2", 300},
      {{1500, 300, 100}, "T1%max%T2", 300},
      {{}, "T1<T2?T1:T2", 100},
      {{1500, 300, 100}, "T1<T2?T1:T2", 100},
      {{}, "T1>T2?T1:T2", 300},
      {{}, "T1!=T2?1:0", 1},
      {{1500, 100, 100}, "T1!=T2?1:0", 0},
      {{}, "T1<5000?T1:5000", 100},
      {{1500, 6000}, "T1<5000?T1:5000", 5000},
      {{}, "T1<-1?1:0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equation);
    // The tolerance is relative to the expected value, so a case expecting 0 (such as "T1<-1?1:0")
    // must evaluate to exactly 0.
    EXPECT_NEAR(evaluate(c.values, c.equation), c.expected, 1e-9 * std::fabs(c.expected));
  }
}

// A Param field of -1 means that operand is a constant, held in the matching Const field. A
// one-operand function such as log10(5) fills only the right side (rightConst 5, leftConst 0).
// involvesParam looks only at the operands of the test or operation, so "3<4?T1:T2" is false even
// though its results are parameters.
TEST(Equation, OperandFieldsOfTheParse) {
  const struct {
    const char* equation;
    int leftParam;
    double leftConst;
    int rightParam;
    double rightConst;
    bool involvesParam, condLess, condNotEqual;
    int trueParam;
    double trueConst;
    int falseParam;
    double falseConst;
  } cases[] = {
      {"NPOP+1e-3", kNPOP, 0, -1, 1e-3, true, false, false, -1, 0, -1, 0},
      {"1e+3*NPOP", -1, 1000, kNPOP, 0, true, false, false, -1, 0, -1, 0},
      {"5*2", -1, 5, -1, 2, false, false, false, -1, 0, -1, 0},
      {"log10(5)", -1, 0, -1, 5, false, false, false, -1, 0, -1, 0},
      {"pow10(RES)", -1, 0, kRES, 0, true, false, false, -1, 0, -1, 0},
      {"T1 %max% T2", kT1, 0, kT2, 0, true, false, false, -1, 0, -1, 0},
      {"T1>T2?T1:T2", kT1, 0, kT2, 0, true, false, false, kT1, 0, kT2, 0},
      {"T1!=T2?T2:7", kT1, 0, kT2, 0, true, false, true, kT2, 0, -1, 7},
      {"3<4?T1:T2", -1, 3, -1, 4, false, true, false, kT1, 0, kT2, 0},  // results do not count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equation);
    // Only the simple parameters are in the list; p is parsed on its own, without being appended.
    std::vector<TParameter> params = simpleParams({});
    TParameter p = complexParam("C", c.equation);
    EXPECT_TRUE(p.dissectEquation(params));
    EXPECT_TRUE(p.dissected);
    EXPECT_EQ(p.leftParam, c.leftParam);
    EXPECT_DOUBLE_EQ(p.leftConst, c.leftConst);
    EXPECT_EQ(p.rightParam, c.rightParam);
    EXPECT_DOUBLE_EQ(p.rightConst, c.rightConst);
    EXPECT_EQ(p.involvesParam, c.involvesParam);
    EXPECT_EQ(p.condLess, c.condLess);
    EXPECT_EQ(p.condNotEqual, c.condNotEqual);
    EXPECT_EQ(p.trueParam, c.trueParam);
    EXPECT_DOUBLE_EQ(p.trueConst, c.trueConst);
    EXPECT_EQ(p.falseParam, c.falseParam);
    EXPECT_DOUBLE_EQ(p.falseConst, c.falseConst);
  }
}

// An operand names a parameter in full: the first of a repeated name.
TEST(Equation, NamesAreIndexedInFull) {
  // A second "T1" with value 7 is appended at index 6. The index keeps the first occurrence (kT1 =
  // 1), matches whole names only (so "T" is not found), and is case-sensitive.
  std::vector<TParameter> params = simpleParams({});
  params.push_back(simpleParam("T1", 7));
  const TParamNameIndex names = indexParameterNames(params);
  EXPECT_EQ(names.at("T1"), kT1);
  EXPECT_EQ(names.count("T"), 0u);
  EXPECT_EQ(names.count("npop"), 0u);  // case-sensitive
}

TEST(Equation, ParseErrorsThrowTheirTexts) {
  // Parse errors carry this prefix in the thrown message. The "simple parameter" and "empty" cases
  // throw a different text and also echo it to the error stream with a newline; parse errors write
  // nothing there.
  const std::string head = "the expression of C cannot be read: ";
  const struct {
    bool isComplex;
    const char* equation;
    std::string exception;
    const char* errorStream;
  } cases[] = {
      {false, "T1*2", "Equation cannot be computed for the simple parameter C",
       "Equation cannot be computed for the simple parameter C\n"},
      {true, "", "Equation for parameter C is empty ", "Equation for parameter C is empty \n"},
      {true, "1e999+T1", head + "\"1e999\" is neither a parameter defined above nor a number", ""},
      {true, "log10(1e999)", head + "\"1e999\" is neither a parameter defined above nor a number",
       ""},
      {true, "T1=T2?1:0", head + "unknown condition (T1=T2) in conditional assignment", ""},
      {true, "T1<T2?1:", head + "an operand is missing", ""},
      {true, "T1<T2?1", head + "the conditional assignment has no \":\" between its two values",
       ""},
      {true, "NPOP*2+1", head + "\"NPOP*2\" is not one operand: an expression holds one operation",
       ""},
      {true, "T1<=5000?1:0", head + "\"=5000\" is neither a parameter defined above nor a number",
       ""},
      {true, "T1<T2?T1*2:T2",
       head + "\"T1<T2?T1\" is not one operand: an expression holds one "
              "operation",
       ""},
      {true, "NPOPX/2", head + "\"NPOPX\" is neither a parameter defined above nor a number", ""},
      {true, "log10NPOP", head + "\"log10NPOP\" is not written log10(operand)", ""},
      {true, "2log(N)", head + "\"2log(N)\" is not written log(operand)", ""},
      {true, "xyz", head + "\"xyz\" holds no operation", ""},
      {true, "NPOP", head + "\"NPOP\" holds no operation", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equation);
    const std::vector<TParameter> params = simpleParams({});
    TParameter p = complexParam("C", c.equation);
    // This overrides the isComplex set by complexParam, so the first case parses a parameter
    // marked simple.
    p.isComplex = c.isComplex;
    // The capture restores std::cerr when it goes out of scope at the end of each iteration, so
    // each case sees only its own output.
    TStreamCapture err(std::cerr);
    try {
      p.dissectEquation(params);
      ADD_FAILURE() << "no exception";
    } catch (const TException& e) {
      EXPECT_EQ(e.message.str(), c.exception);
      EXPECT_EQ(e.severity, ERROR_EXCEPTION);
    }
    EXPECT_EQ(err.text(), c.errorStream);
    // dissected stays false on every failure, so a later evaluation will try to parse again.
    EXPECT_FALSE(p.dissected);
  }
}

// Evaluation reports what it cannot compute, with the operand values, and keeps the
// value: nothing infinite or undefined becomes a parameter value.
TEST(Equation, EvaluationErrorsKeepTheValue) {
  // Unlike the parse, a failed evaluation does not throw. It returns false and writes the message,
  // including any parse error, to std::cerr. "%compBetween%" with no hidden parameter set reports
  // that it cannot find an index.
  const struct {
    bool isComplex;
    TSimpleValues values;
    const char* equation;
    const char* errorStream;
  } cases[] = {
      {false, {}, "T1*2", "Equation cannot be computed for the simple parameter C\n"},
      {true, {}, "", "Equation for parameter C is empty \n"},
      {true,
       {},
       "T1=T2?1:0",
       "the expression of C cannot be read: unknown condition (T1=T2) in conditional "
       "assignment\n"},
      {true, {}, "%compBetween%", "Unable to find index of simple parameter C\n"},
      {true,
       {},
       "N/0",
       "Complex parameter C = N/0 cannot be computed for the values 5 and 0: division by zero "
       "(inf)\n"},
      {true,
       {1500, 0},
       "log10(T1)",
       "Complex parameter C = log10(T1) cannot be computed for the value 0: logarithm of a "
       "value that is not above 0 (-inf)\n"},
      {true,
       {1500, -1},
       "log(T1)",
       "Complex parameter C = log(T1) cannot be computed for the value -1: logarithm of a value "
       "that is not above 0 ("},  // the sign printed for NaN varies
      {true,
       {1500, 400},
       "pow10(T1)",
       "Complex parameter C = pow10(T1) cannot be computed for the value 400: the result is not "
       "a finite number (inf)\n"},
      {true,
       {1e308},
       "NPOP*10",
       "Complex parameter C = NPOP*10 cannot be computed for the values 1e+308 and 10: the "
       "result is not a finite number (inf)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equation);
    std::vector<TParameter> params = simpleParams(c.values);
    params.push_back(complexParam("C", c.equation));
    params.back().isComplex = c.isComplex;
    // 42 is a sentinel: after any failure, the value must still be 42.
    params.back().value = 42;
    TStreamCapture err(std::cerr);
    EXPECT_FALSE(params.back().calcEquation(params));
    // Only a prefix of the captured text is compared, because the log(-1) message is cut just
    // before the NaN, whose printed sign varies.
    EXPECT_EQ(err.text().substr(0, std::string(c.errorStream).size()), c.errorStream);
    EXPECT_EQ(params.back().value, 42);
    // The lower-case name is set even when evaluation fails, including for a parameter marked
    // simple.
    EXPECT_EQ(params.back().lowerName, "c");
  }
}

// A parameter-range parameter: the hidden simple parameter's deviate places the value
// between the two bounds, whichever order they come in, and the hidden parameter takes
// the bounds as its range.
TEST(Equation, CompBetweenPlacesTheValueBetweenTheBounds) {
  // The expected value is lower + u*(upper-lower) after ordering the bounds. With bounds 100 and
  // 300 and u=0.25: 100+0.25*200=150. With 1000 and T2=300 and u=0.5: 300+0.5*700=650. With equal
  // bounds of 100, the result is 100 for any u.
  const struct {
    int leftParam;
    double leftConst;
    int rightParam;
    double rightConst;
    double u, expected, lower, upper;
  } cases[] = {
      {kT2, 0, kT1, 0, 0.5, 200, 100, 300},     // bounds 300 and 100
      {kT1, 0, kT2, 0, 0.25, 150, 100, 300},    // bounds 100 and 300
      {-1, 1000, kT2, 0, 0.5, 650, 300, 1000},  // a number as a bound
      {kT1, 0, -1, 100, 0.9, 100, 100, 100},    // equal bounds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    std::vector<TParameter> params = simpleParams({});
    // The hidden parameter is appended at index 6, which is the index stored in compBetweenParam
    // below; its uniform draw u supplies the deviate.
    params.push_back(simpleParam("isBetweenParam_6", 0));
    params.back().uniformDraw = c.u;
    params.push_back(complexParam("TSPLIT", "%compBetween%"));
    TParameter& p = params.back();
    p.leftParam = c.leftParam;
    p.leftConst = c.leftConst;
    p.rightParam = c.rightParam;
    p.rightConst = c.rightConst;
    p.compBetweenParam = 6;
    p.involvesParam = true;
    // The operands are set by hand, as the file reader would set them; parsing must keep them and
    // still report success.
    ASSERT_TRUE(p.dissectEquation(params));  // finds nothing to fill: the operands stay
    EXPECT_EQ(p.leftParam, c.leftParam);
    EXPECT_EQ(p.rightParam, c.rightParam);
    EXPECT_TRUE(p.involvesParam);
    EXPECT_TRUE(p.calcEquation(params));
    EXPECT_DOUBLE_EQ(p.value, c.expected);
    // The bounds are written to the hidden parameter sorted, and the hidden parameter takes the
    // same value as the result.
    EXPECT_DOUBLE_EQ(params[6].min, c.lower);
    EXPECT_DOUBLE_EQ(params[6].max, c.upper);
    EXPECT_DOUBLE_EQ(params[6].value, c.expected);
  }
}

// Evaluating an unparsed parameter parses it first, and sets dissected and the lower-case name
// along the way.
TEST(Equation, EvaluationParsesLazily) {
  std::vector<TParameter> params = simpleParams({});
  params.push_back(complexParam("Twice", "NPOP*2"));
  EXPECT_TRUE(params.back().calcEquation(params));
  EXPECT_DOUBLE_EQ(params.back().value, 3000);
  EXPECT_TRUE(params.back().dissected);
  EXPECT_EQ(params.back().lowerName, "twice");
}

// Complex parameters are evaluated in list order, each from the new values above it; one
// that cannot be evaluated is reported and the next ones are still computed.
TEST(Equation, ComputeComplexParametersFollowsListOrder) {
  TSampleParameters set;
  set.params = simpleParams({});
  // Indices 0 to 5 are simple parameters. TWICE is at 6, EMPTY at 7 and PLUS at 8.
  set.numSimpleParams = static_cast<int>(set.params.size());
  set.params.push_back(complexParam("TWICE", "NPOP*2"));
  set.params.push_back(complexParam("EMPTY", ""));
  set.params.push_back(complexParam("PLUS", "TWICE+1"));
  TStreamCapture err(std::cerr);
  // The result is false because EMPTY fails, yet PLUS is still computed from TWICE's new value:
  // 1500*2=3000, then 3000+1=3001.
  EXPECT_FALSE(set.computeComplexParameters());
  EXPECT_DOUBLE_EQ(set.params[6].value, 3000);
  EXPECT_DOUBLE_EQ(set.params[8].value, 3001);

  // After NPOP changes to 10, a second pass gives 10*2=20, then 21. EMPTY is reported once per
  // pass, so its message appears twice.
  set.params[kNPOP].value = 10;
  EXPECT_FALSE(set.computeComplexParameters());
  EXPECT_DOUBLE_EQ(set.params[6].value, 20);
  EXPECT_DOUBLE_EQ(set.params[8].value, 21);
  EXPECT_EQ(err.text(),
            "Equation for parameter EMPTY is empty \nEquation for parameter EMPTY is empty \n");
}

}  // namespace
