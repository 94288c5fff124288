// Complex-parameter expressions: the parse of an expression into the operand fields of
// its parameter, and its evaluation from the current parameter values.
//
// An expression holds one operation.  It is recognised by the first of a fixed list of
// texts that occurs anywhere in it (in any case), so a text early in the list wins wherever it
// stands: "1e+3*N" is a sum, "TEXP-1" an exponential, "T1<T2?T1*2:T2" a product.  Operand texts are
// split at the first occurrence of the operator character.
#include <cmath>
#include <iostream>
#include <utility>

#include "foundation/exception.h"
#include "foundation/utilities.h"
#include "parameters/parameter.h"

namespace {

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

struct TOperationText {
  const char* text;
  EOperation operation;
};

// In the order of recognition: the first text found decides.
constexpr TOperationText kOperations[] = {{"+", EOperation::sum},
                                          {"*", EOperation::product},
                                          {"/", EOperation::quotient},
                                          {"log10", EOperation::log10},
                                          {"log", EOperation::log},
                                          {"pow10", EOperation::pow10},
                                          {"exp", EOperation::exp},
                                          {"abs", EOperation::abs},
                                          {"%min%", EOperation::min},
                                          {"%max%", EOperation::max},
                                          {"?", EOperation::conditional},
                                          {"-", EOperation::difference},
                                          {"%compBetween%", EOperation::compBetween}};

// The texts are looked for regardless of case, so that a name such as TEXP or LOGN holds
// "exp" or "log" as surely as Texp does.
EOperation findOperation(const my_string& equation) {
  my_string lower = equation;
  lower.to_lower();
  for (const TOperationText& op : kOperations) {
    my_string text = op.text;
    text.to_lower();
    if (lower.contains(text)) return op.operation;
  }
  return EOperation::none;
}

// The operator character that splits a binary arithmetic expression.
char operatorChar(EOperation op) {
  switch (op) {
    case EOperation::sum:
      return '+';
    case EOperation::product:
      return '*';
    case EOperation::quotient:
      return '/';
    default:
      return '-';
  }
}

bool isFunction(EOperation op) {
  return op == EOperation::log10 || op == EOperation::log || op == EOperation::pow10 ||
         op == EOperation::exp || op == EOperation::abs;
}

// One operand: a parameter when a parameter name occurs in the text (index >= 0),
// otherwise the number the text begins with (0 when it begins with none).  A number
// beyond the double range throws `error`.
struct TOperand {
  int index = -1;
  double number = 0;
};

TOperand resolveOperand(my_string text, const std::vector<TParameter>& params,
                        const my_string& error) {
  text.remove_blanks();
  TOperand operand;
  operand.index = getParamId(text, params);
  if (operand.index < 0) operand.number = convert_string_to_double(text, error);
  return operand;
}

my_string termError(const char* side, const my_string& text) {
  my_string blankless = text;
  blankless.remove_blanks();
  return my_string(side) + " term of Equation (" + blankless + ") cannot be computed";
}

// "%compBetween%": the value lies between the current values of the two operands, at
// the uniform deviate drawn for the hidden simple parameter, which takes the bounds as
// its range and the placed value as its own.
double placeBetweenBounds(TParameter& p, std::vector<TParameter>& params) {
  if (p.compBetweenParam < 0 || p.compBetweenParam >= static_cast<int>(params.size())) {
    std::cerr << "Unable to find index of simple parameter " << p.name << std::endl;
    return 0;
  }
  double upper = valueOrNumber(p.leftParam, p.leftConst, params);
  double lower = valueOrNumber(p.rightParam, p.rightConst, params);
  if (!(upper > lower)) std::swap(upper, lower);
  TParameter& hidden = params[static_cast<std::size_t>(p.compBetweenParam)];
  p.value = lower + (upper - lower) * hidden.uniformDraw;
  hidden.min = lower;
  hidden.max = upper;
  hidden.value = p.value;
  return p.value;
}

}  // namespace

double valueOrNumber(int index, double number, const std::vector<TParameter>& params) {
  if (index >= 0 && index < static_cast<int>(params.size()))
    return params[static_cast<std::size_t>(index)].value;
  return number;
}

int getParamId(const my_string& text, const std::vector<TParameter>& params) {
  for (std::size_t i = 0; i < params.size(); ++i)
    if (text.contains(params[i].name)) return static_cast<int>(i);
  return -1;
}

bool TParameter::dissectEquation(const std::vector<TParameter>& params) {
  lowerName = name;
  lowerName.to_lower();
  if (!isComplex) {
    std::cerr << "Equation cannot be computed for the simple parameter " << name << std::endl;
    throw TException(my_string("Equation cannot be computed for the simple parameter ") + name,
                     ERROR_EXCEPTION);
  }
  if (equation.empty()) {
    std::cerr << "Equation for parameter " << name << " is empty " << std::endl;
    throw TException(my_string("Equation for parameter ") + name + " is empty ", ERROR_EXCEPTION);
  }
  const EOperation op = findOperation(equation);
  // The operands of "%compBetween%" are set by the estimation file reader: nothing to parse.
  if (op != EOperation::compBetween) {
    leftParam = rightParam = trueParam = falseParam = -1;
    leftConst = rightConst = trueConst = falseConst = 0;
    condLess = condNotEqual = false;
    involvesParam = false;
  }

  const auto setLeft = [&](const my_string& text, const my_string& error) {
    const TOperand a = resolveOperand(text, params, error);
    leftParam = a.index;
    leftConst = a.number;
    if (a.index >= 0) involvesParam = true;
  };
  const auto setRight = [&](const my_string& text, const my_string& error) {
    const TOperand b = resolveOperand(text, params, error);
    rightParam = b.index;
    rightConst = b.number;
    if (b.index >= 0) involvesParam = true;
  };

  if (op == EOperation::sum || op == EOperation::product || op == EOperation::quotient ||
      op == EOperation::difference) {
    const char c = operatorChar(op);
    const my_string a = equation.extract_before(c), b = equation.extract_after(c);
    setLeft(a, termError("Left", a));
    setRight(b, termError("Right", b));
  } else if (isFunction(op)) {
    const my_string x = equation.extract_after('(').extract_before(')');
    setRight(x, termError("Right", x));
  } else if (op == EOperation::min || op == EOperation::max) {
    const my_string a = equation.extract_before('%');
    const my_string b = equation.extract_after('%').extract_after('%');
    setLeft(a, termError("Left", a));
    setRight(b, termError("Right", b));
  } else if (op == EOperation::conditional) {
    const my_string condition = equation.extract_before('?');
    my_string a, b;
    if (condition.contains('<')) {
      a = condition.extract_before('<');
      b = condition.extract_after('<');
      condLess = true;
    } else if (condition.contains('>')) {
      a = condition.extract_before('>');
      b = condition.extract_after('>');
    } else if (condition.contains("!=")) {
      a = condition.extract_before('!');
      b = condition.extract_after('=');
      condNotEqual = true;
    } else {
      throw TException(my_string("Unknown condition (") + condition + ") in conditional assignment",
                       ERROR_EXCEPTION);
    }
    setLeft(a, termError("Left", a));
    setRight(b, termError("Right", b));

    const my_string results = equation.extract_after('?');
    const my_string t = results.extract_before(':'), f = results.extract_after(':');
    const TOperand whenTrue = resolveOperand(
        t, params,
        my_string("Value (") + t + ") if condition (" + condition + ") is true is not a number");
    const TOperand whenFalse = resolveOperand(
        f, params,
        my_string("Value (") + f + ") if condition (" + condition + ") is false is not a number");
    trueParam = whenTrue.index;
    trueConst = whenTrue.number;
    falseParam = whenFalse.index;
    falseConst = whenFalse.number;
  }
  dissected = true;
  return true;
}

double TParameter::calcEquation(std::vector<TParameter>& params) {
  lowerName = name;
  lowerName.to_lower();
  if (!isComplex) {
    std::cerr << "Equation cannot be computed for the simple parameter " << name << std::endl;
    return 0;
  }
  if (equation.empty()) {
    std::cerr << "Equation for parameter " << name << " is empty " << std::endl;
    return 0;
  }
  if (!dissected) {
    try {
      dissectEquation(params);
    } catch (const TException& e) {
      std::cerr << e.message << std::endl;
      return 0;
    }
  }

  const double a = valueOrNumber(leftParam, leftConst, params);
  const double b = valueOrNumber(rightParam, rightConst, params);
  switch (findOperation(equation)) {
    case EOperation::sum:
      value = a + b;
      break;
    case EOperation::product:
      value = a * b;
      break;
    case EOperation::quotient:
      value = a / b;
      break;
    case EOperation::difference:
      value = a - b;
      break;
    case EOperation::log10:
      value = std::log10(b);
      break;
    case EOperation::log:
      value = std::log(b);
      break;
    case EOperation::pow10:
      value = std::pow(10.0, b);
      break;
    case EOperation::exp:
      value = std::exp(b);
      break;
    case EOperation::abs:
      value = std::fabs(b);
      break;
    case EOperation::min:
      value = a < b ? a : b;
      break;
    case EOperation::max:
      value = a > b ? a : b;
      break;
    case EOperation::conditional: {
      const bool holds = condLess ? a < b : (condNotEqual ? a != b : a > b);
      value = holds ? valueOrNumber(trueParam, trueConst, params)
                    : valueOrNumber(falseParam, falseConst, params);
      break;
    }
    case EOperation::compBetween:
      return placeBetweenBounds(*this, params);
    case EOperation::none:
      break;
  }
  return value;
}
