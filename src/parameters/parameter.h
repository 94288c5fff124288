// TParameter: one parameter of an estimation file, simple (drawn from its prior) or
// complex (computed from other parameters by a one-operation expression).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/my_string.h"

class GlobalRandom;
class TParameter;

// The operation of a complex parameter's expression.
enum class EOperation {
  none,
  sum,
  product,
  quotient,
  log10,
  log,
  pow10,
  exp,
  abs,
  min,
  max,
  conditional,
  difference,
  compBetween
};

// Parameter names to their indices in a parameter list (the first of a repeated name).
using TParamNameIndex = std::unordered_map<std::string, int>;
TParamNameIndex indexParameterNames(const std::vector<TParameter>& params);

class TParameter {
 public:
  // Parses `equation` against the names of `params` into the operation and operand
  // fields below and sets `dissected`; returns true.  Throws TException (ERROR_EXCEPTION)
  // when the parameter is simple, the expression is empty, or it is not one operation
  // whose operands are each a parameter name or a finite number written in full (the
  // message names the parameter and the fault).
  bool dissectEquation(const std::vector<TParameter>& params);
  // The same with the names already indexed (a long list is then read in linear time).
  bool dissectEquation(const TParamNameIndex& names);
  // Evaluates the expression from the current values of `params` (parsing it first
  // when needed), stores the result in `value` and returns true.  Never throws: a
  // parameter that cannot be parsed or evaluated, or whose result is no finite number
  // (a division by zero, the logarithm of a value not above 0, an overflow), is reported
  // on the error stream with its expression and operand values, keeps its value and
  // gives false.
  bool calcEquation(std::vector<TParameter>& params);
  // Draws a new value for a simple parameter from its prior: between the current values
  // of its bound parameters (paraminrange), otherwise uniform or log-uniform between min
  // and max (a bound named by a parameter being that parameter's current value).  The
  // deviate is kept in `uniformDraw`.
  void generateRandomValue(GlobalRandom& generator, const std::vector<TParameter>& params);
  // range = max - min, or log10(max) - log10(min) for a log-uniform prior.
  void computeRange();
  // A parameter-range parameter's bounds from the current values of its bound
  // parameters, which also become its search range.
  void updateInBetweenParamBoundaries(const std::vector<TParameter>& params);

  int paramIndex = 0;   // position in the parameter list
  my_string name;       // as written in the estimation file
  my_string lowerName;  // lower-case copy of name, refreshed at every parse and evaluation

  // Simple parameter whose range is given by parameters: indices of the bound
  // parameters.  Complex parameter: indices of the left and right operands (the right
  // one is also the argument of a function).  -1 when the bound or operand is a number.
  int leftParam = -1;
  int rightParam = -1;
  double leftConst = 0;  // the numeric bound or operand when the index is -1
  double rightConst = 0;

  int distribution = 0;  // 0 uniform, 1 log-uniform (uniform in log10)
  double min = 0;        // prior range
  double max = 0;
  bool minIsParam = false;  // the lower / upper bound is another parameter
  bool maxIsParam = false;
  int compBetweenParam = -1;  // complex "%compBetween%" parameter: its hidden simple parameter
  int compBetweenOwner = -1;  // parameter-range simple parameter: its generated complex one
  double searchMin = 0;       // search range of the maximisation
  double searchMax = 0;
  double uniformDraw = 0;  // the last uniform deviate drawn for this parameter

  // Conditional expression "A<B?T:F", "A>B?T:F" or "A!=B?T:F": the comparison kind
  // (both clear for ">") and the two results, each a parameter index or -1 and a number.
  bool condLess = false;
  bool condNotEqual = false;
  int trueParam = -1;
  int falseParam = -1;
  double trueConst = 0;
  double falseConst = 0;

  double value = 0;        // current value (integers may hold fractions until written)
  double range = 0;        // max - min, or log10(max) - log10(min) for log-uniform priors
  double searchRange = 0;  // width of the current search range of the maximisation
  int isInt = 0;           // 1 for an integer parameter
  bool output = true;      // written in the output tables
  bool reference = false;  // keyword "reference"
  bool bounded = false;    // keyword "bounded" (or "paraminrange")
  bool isComplex = false;
  bool paramInRange = false;  // keyword "paraminrange": the bounds are other parameters
  my_string equation;         // expression of a complex parameter, blanks removed
  bool dissected = false;     // the expression has been parsed
  EOperation operation = EOperation::none;  // of the parsed expression
  bool involvesParam = false;  // an operand (not a conditional's result) is a parameter
  bool fixed = false;          // set by the program, never drawn
};

// The current value of parameter `index` of `params`, or `number` when the index names
// none (-1 for a number).
double valueOrNumber(int index, double number, const std::vector<TParameter>& params);
