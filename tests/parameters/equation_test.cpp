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

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Evaluates `equation` as a complex parameter appended to the simple parameters.
double evaluate(const TSimpleValues& values, const char* equation) {
  std::vector<TParameter> params = simpleParams(values);
  params.push_back(complexParam("C", equation));
  params.back().dissectEquation(params);
  return params.back().calcEquation(params);
}

TEST(Equation, ValuesOfEveryOperation) {
  const struct {
    TSimpleValues values;
    const char* equation;
    double expected;
  } cases[] = {
      {{}, "NPOP*2", 3000},
      {{}, "2*NPOP", 3000},
      {{}, "NPOP+1e-3", 1500.001},
      {{}, "1e+3*NPOP", 1501},  // "+" comes first: 1e reads 1, "3*NPOP" names NPOP
      {{}, "T2/T1", 3},
      {{}, "T2-T1", 200},
      {{1000}, "log10(NPOP)", 3},
      {{1000}, "log(NPOP)", std::log(1000.0)},
      {{}, "pow10(RES)", 100},
      {{}, "exp(TEXP)", std::exp(2.0)},
      {{}, "TEXP-1", std::exp(2.0)},  // the name holds "exp": an exponential, not a difference
      {{1500, 100, 300, 2, 3}, "RES%max%TEXP", std::exp(2.0)},  // "exp" before "%max%"
      {{1000}, "LOG10(NPOP)", 3},
      {{1500, -7}, "abs(T1)", 7},
      {{}, "log10NPOP", std::log10(1500.0)},  // no parentheses: the whole text is the argument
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
      {{1500, 100, 100}, "T1<=T2?1:0", 0},  // no "<=": the right operand "=T2" still names T2
      {{}, "T1<=5000?1:0", 0},              // "=5000" reads 0, and 100 < 0 fails
      {{}, "T1<T2?T1*2:T2", 30000},         // "*" wins: "T1<T2?T1" names T1, "2:T2" names T2
      {{}, "N/0", kInf},
      {{1500, 0}, "log10(T1)", -kInf},
      {{1500, -1}, "log(T1)", kNaN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equation);
    const double got = evaluate(c.values, c.equation);
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(got)) << got;
    else if (std::isinf(c.expected))
      EXPECT_EQ(got, c.expected);
    else
      EXPECT_NEAR(got, c.expected, 1e-9 * std::fabs(c.expected));
  }
}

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
      {"1e+3*NPOP", -1, 1, kNPOP, 0, true, false, false, -1, 0, -1, 0},
      {"5*2", -1, 5, -1, 2, false, false, false, -1, 0, -1, 0},
      {"log10(5)", -1, 0, -1, 5, false, false, false, -1, 0, -1, 0},
      {"pow10(RES)", -1, 0, kRES, 0, true, false, false, -1, 0, -1, 0},
      {"xyz", -1, 0, -1, 0, false, false, false, -1, 0, -1, 0},  // no operation at all
      {"T1 %max% T2", kT1, 0, kT2, 0, true, false, false, -1, 0, -1, 0},
      {"T1<=5000?1:0", kT1, 0, -1, 0, true, true, false, -1, 1, -1, 0},
      {"T1>T2?T1:T2", kT1, 0, kT2, 0, true, false, false, kT1, 0, kT2, 0},
      {"T1!=T2?T2:7", kT1, 0, kT2, 0, true, false, true, kT2, 0, -1, 7},
      {"3<4?T1:T2", -1, 3, -1, 4, false, true, false, kT1, 0, kT2, 0},  // results do not count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equation);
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

TEST(Equation, GetParamIdFindsTheFirstNameInListOrder) {
  const std::vector<TParameter> params = simpleParams({});
  EXPECT_EQ(getParamId("2*T2", params), kT2);
  EXPECT_EQ(getParamId("T2<T1", params), kT1);  // T1 comes first in the list
  EXPECT_EQ(getParamId("NPOP", params), kNPOP);
  EXPECT_EQ(getParamId("npop", params), -1);  // case-sensitive
  EXPECT_EQ(getParamId("", params), -1);
}

TEST(Equation, ParseErrorsThrowTheirTexts) {
  const struct {
    bool isComplex;
    const char* equation;
    const char* exception;
    const char* errorStream;
  } cases[] = {
      {false, "T1*2", "Equation cannot be computed for the simple parameter C",
       "Equation cannot be computed for the simple parameter C\n"},
      {true, "", "Equation for parameter C is empty ", "Equation for parameter C is empty \n"},
      {true, "1e999+T1", "Left term of Equation (1e999) cannot be computed", ""},
      {true, "T1 + 1e999", "Right term of Equation (1e999) cannot be computed", ""},
      {true, "log10(1e999)", "Right term of Equation (1e999) cannot be computed", ""},
      {true, "1e999%max%T1", "Left term of Equation (1e999) cannot be computed", ""},
      {true, "1e999<T1?1:0", "Left term of Equation (1e999) cannot be computed", ""},
      {true, "T1>1e999?1:0", "Right term of Equation (1e999) cannot be computed", ""},
      {true, "T1=T2?1:0", "Unknown condition (T1=T2) in conditional assignment", ""},
      {true, "T1<T2?1e999:0", "Value (1e999) if condition (T1<T2) is true is not a number", ""},
      {true, "T1<T2?0:1e999", "Value (1e999) if condition (T1<T2) is false is not a number", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equation);
    const std::vector<TParameter> params = simpleParams({});
    TParameter p = complexParam("C", c.equation);
    p.isComplex = c.isComplex;
    TStreamCapture err(std::cerr);
    try {
      p.dissectEquation(params);
      ADD_FAILURE() << "no exception";
    } catch (const TException& e) {
      EXPECT_EQ(e.message.str(), c.exception);
      EXPECT_EQ(e.severity, ERROR_EXCEPTION);
    }
    EXPECT_EQ(err.text(), c.errorStream);
    EXPECT_FALSE(p.dissected);
  }
}

// Evaluation reports what it cannot compute, keeps the value and gives 0.
TEST(Equation, EvaluationErrorsReturnZero) {
  const struct {
    bool isComplex;
    const char* equation;
    const char* errorStream;
  } cases[] = {
      {false, "T1*2", "Equation cannot be computed for the simple parameter C\n"},
      {true, "", "Equation for parameter C is empty \n"},
      {true, "T1=T2?1:0", "Unknown condition (T1=T2) in conditional assignment\n"},
      {true, "%compBetween%", "Unable to find index of simple parameter C\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equation);
    std::vector<TParameter> params = simpleParams({});
    params.push_back(complexParam("C", c.equation));
    params.back().isComplex = c.isComplex;
    params.back().value = 42;
    TStreamCapture err(std::cerr);
    EXPECT_EQ(params.back().calcEquation(params), 0);
    EXPECT_EQ(err.text(), c.errorStream);
    EXPECT_EQ(params.back().value, 42);
    EXPECT_EQ(params.back().lowerName, "c");
  }
}

// A parameter-range parameter: the hidden simple parameter's deviate places the value
// between the two bounds, whichever order they come in, and the hidden parameter takes
// the bounds as its range.
TEST(Equation, CompBetweenPlacesTheValueBetweenTheBounds) {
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
    ASSERT_TRUE(p.dissectEquation(params));  // finds nothing to fill: the operands stay
    EXPECT_EQ(p.leftParam, c.leftParam);
    EXPECT_EQ(p.rightParam, c.rightParam);
    EXPECT_TRUE(p.involvesParam);
    EXPECT_DOUBLE_EQ(p.calcEquation(params), c.expected);
    EXPECT_DOUBLE_EQ(params[6].min, c.lower);
    EXPECT_DOUBLE_EQ(params[6].max, c.upper);
    EXPECT_DOUBLE_EQ(params[6].value, c.expected);
  }
}

TEST(Equation, EvaluationParsesLazily) {
  std::vector<TParameter> params = simpleParams({});
  params.push_back(complexParam("Twice", "NPOP*2"));
  EXPECT_DOUBLE_EQ(params.back().calcEquation(params), 3000);
  EXPECT_TRUE(params.back().dissected);
  EXPECT_EQ(params.back().lowerName, "twice");
}

// Complex parameters are evaluated in list order, each from the new values above it; one
// that cannot be evaluated is reported and the next ones are still computed.
TEST(Equation, ComputeComplexParametersFollowsListOrder) {
  TSampleParameters set;
  set.params = simpleParams({});
  set.numSimpleParams = static_cast<int>(set.params.size());
  set.params.push_back(complexParam("TWICE", "NPOP*2"));
  set.params.push_back(complexParam("EMPTY", ""));
  set.params.push_back(complexParam("PLUS", "TWICE+1"));
  TStreamCapture err(std::cerr);
  set.computeComplexParameters();
  EXPECT_DOUBLE_EQ(set.params[6].value, 3000);
  EXPECT_DOUBLE_EQ(set.params[8].value, 3001);

  set.params[kNPOP].value = 10;
  set.computeComplexParameters();
  EXPECT_DOUBLE_EQ(set.params[6].value, 20);
  EXPECT_DOUBLE_EQ(set.params[8].value, 21);
  EXPECT_EQ(err.text(),
            "Equation for parameter EMPTY is empty \nEquation for parameter EMPTY is empty \n");
}

}  // namespace
