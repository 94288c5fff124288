// Complex-parameter expressions: the parse of an expression into the operand fields of
// its parameter, and its evaluation from the current parameter values.
//
// An expression holds one operation between operands that are each a parameter name,
// written in full, or a number, written in full.  The operations are tried in the order
// of a fixed list, each where its text occurs (in any case), and the first whose form
// the whole expression has is taken: "T1<T2?T1:T2" is a conditional, "TEXP-1" a
// difference, "exp(TEXP)" an exponential, "1e+3*N" a product (split at its "+", the
// sum's operands are no operands).  A binary expression is split at the first
// occurrence of its operator character.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#include "foundation/exception.h"
#include "foundation/utilities.h"
#include "parameters/parameter.h"

namespace {

struct TOperationText {
  const char* text;
  EOperation operation;
};

// In the order in which they are tried.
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
                                          {"%compbetween%", EOperation::compBetween}};

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isFunctionOperation(EOperation op) {
  return op == EOperation::log10 || op == EOperation::log || op == EOperation::pow10 ||
         op == EOperation::exp || op == EOperation::abs;
}

// One operand: a parameter (index >= 0) or a number.
struct TOperand {
  int index = -1;
  double number = 0;
};

// The parse of an expression in one form: its operands, or why the form does not fit.
struct TParse {
  EOperation op = EOperation::none;
  TOperand left, right, whenTrue, whenFalse;
  bool condLess = false, condNotEqual = false;
  std::string fault;  // empty when the expression has this form
};

// The operand `text` as a parameter name or a number; false, with the fault in parse,
// when it is neither.  A text holding another operation or a name unknown so far is
// told apart for the message.
bool resolveOperand(const std::string& text, const TParamNameIndex& names, TOperand& operand,
                    TParse& parse) {
  operand = TOperand();
  const auto found = names.find(text);
  if (found != names.end()) {
    operand.index = found->second;
    return true;
  }
  if (parseFiniteNumber(text, operand.number)) return true;
  if (text.empty())
    parse.fault = "an operand is missing";
  else if (text.find_first_of("+*/-?%<>!:()") != std::string::npos)
    parse.fault = "\"" + text + "\" is not one operand: an expression holds one operation";
  else
    parse.fault = "\"" + text + "\" is neither a parameter defined above nor a number";
  return false;
}

bool splitBinary(const std::string& e, std::size_t pos, std::size_t width,
                 const TParamNameIndex& names, TParse& parse) {
  return resolveOperand(e.substr(0, pos), names, parse.left, parse) &&
         resolveOperand(e.substr(pos + width), names, parse.right, parse);
}

// "A<B?T:F", "A>B?T:F" or "A!=B?T:F".
bool parseConditional(const std::string& e, const TParamNameIndex& names, TParse& parse) {
  const std::size_t mark = e.find('?');
  const std::string condition = e.substr(0, mark), results = e.substr(mark + 1);
  std::size_t pos = condition.find('<'), width = 1;
  if (pos != std::string::npos) {
    parse.condLess = true;
  } else if ((pos = condition.find('>')) == std::string::npos) {
    pos = condition.find("!=");
    width = 2;
    parse.condNotEqual = true;
    if (pos == std::string::npos) {
      parse.fault = "unknown condition (" + condition + ") in conditional assignment";
      return false;
    }
  }
  const std::size_t colon = results.find(':');
  if (colon == std::string::npos) {
    parse.fault = "the conditional assignment has no \":\" between its two values";
    return false;
  }
  return splitBinary(condition, pos, width, names, parse) &&
         resolveOperand(results.substr(0, colon), names, parse.whenTrue, parse) &&
         resolveOperand(results.substr(colon + 1), names, parse.whenFalse, parse);
}

// The expression `e` (blanks removed) read in the form of `op`, whose text `text` stands
// at `pos` of its lower-case copy.
TParse parseAs(EOperation op, const char* text, const std::string& e, const std::string& lower,
               std::size_t pos, const TParamNameIndex& names) {
  TParse parse;
  parse.op = op;
  const std::size_t width = std::char_traits<char>::length(text);
  if (isFunctionOperation(op)) {
    const std::string head = std::string(text) + "(";
    if (lower.compare(0, head.size(), head) != 0 || e.size() < head.size() + 1 || e.back() != ')')
      parse.fault = std::string("\"") + e + "\" is not written " + text + "(operand)";
    else
      resolveOperand(e.substr(head.size(), e.size() - head.size() - 1), names, parse.right, parse);
  } else if (op == EOperation::conditional) {
    parseConditional(e, names, parse);
  } else {
    splitBinary(e, pos, width, names, parse);
  }
  return parse;
}

// The first operation of the list whose form fits the whole expression; when none does,
// the fault of the first one whose text occurs in it.
TParse parseExpression(const std::string& e, const TParamNameIndex& names) {
  const std::string lower = lowerCase(e);
  TParse first;
  for (const TOperationText& op : kOperations) {
    if (op.operation == EOperation::compBetween) continue;
    const std::size_t pos = lower.find(op.text);
    if (pos == std::string::npos) continue;
    TParse parse = parseAs(op.operation, op.text, e, lower, pos, names);
    if (parse.fault.empty()) return parse;
    if (first.op == EOperation::none) first = parse;
  }
  if (first.op == EOperation::none) first.fault = "\"" + e + "\" holds no operation";
  return first;
}

EOperation operationOf(const my_string& equation) {
  return lowerCase(equation.str()) == "%compbetween%" ? EOperation::compBetween : EOperation::none;
}

// "%compBetween%": the value lies between the current values of the two operands, at
// the uniform deviate drawn for the hidden simple parameter, which takes the bounds as
// its range and the placed value as its own.
bool placeBetweenBounds(TParameter& p, std::vector<TParameter>& params) {
  if (p.compBetweenParam < 0 || p.compBetweenParam >= static_cast<int>(params.size())) {
    std::cerr << "Unable to find index of simple parameter " << p.name << std::endl;
    return false;
  }
  double upper = valueOrNumber(p.leftParam, p.leftConst, params);
  double lower = valueOrNumber(p.rightParam, p.rightConst, params);
  if (!(upper > lower)) std::swap(upper, lower);
  TParameter& hidden = params[static_cast<std::size_t>(p.compBetweenParam)];
  const double placed = lower + (upper - lower) * hidden.uniformDraw;
  if (!std::isfinite(placed)) {
    std::cerr << "Parameter " << p.name << " cannot be placed between " << lower << " and " << upper
              << ": the result is not a finite number" << std::endl;
    return false;
  }
  p.value = placed;
  hidden.min = lower;
  hidden.max = upper;
  hidden.value = p.value;
  return true;
}

}  // namespace

double valueOrNumber(int index, double number, const std::vector<TParameter>& params) {
  if (index >= 0 && index < static_cast<int>(params.size()))
    return params[static_cast<std::size_t>(index)].value;
  return number;
}

TParamNameIndex indexParameterNames(const std::vector<TParameter>& params) {
  TParamNameIndex names;
  names.reserve(params.size());
  for (std::size_t i = 0; i < params.size(); ++i)
    names.emplace(params[i].name.str(), static_cast<int>(i));  // the first of a repeated name
  return names;
}

bool TParameter::dissectEquation(const std::vector<TParameter>& params) {
  return dissectEquation(indexParameterNames(params));
}

bool TParameter::dissectEquation(const TParamNameIndex& names) {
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
  // The operands of "%compBetween%" are set by the estimation file reader: nothing to parse.
  if (operationOf(equation) == EOperation::compBetween) {
    operation = EOperation::compBetween;
    dissected = true;
    return true;
  }
  my_string blankless = equation;
  blankless.remove_blanks();
  const TParse parse = parseExpression(blankless.str(), names);
  if (!parse.fault.empty())
    throw TException(
        my_string("the expression of ") + name + " cannot be read: " + parse.fault.c_str(),
        ERROR_EXCEPTION);
  leftParam = parse.left.index;
  leftConst = parse.left.number;
  rightParam = parse.right.index;
  rightConst = parse.right.number;
  trueParam = parse.whenTrue.index;
  trueConst = parse.whenTrue.number;
  falseParam = parse.whenFalse.index;
  falseConst = parse.whenFalse.number;
  condLess = parse.condLess;
  condNotEqual = parse.condNotEqual;
  involvesParam = leftParam >= 0 || rightParam >= 0;
  operation = parse.op;
  dissected = true;
  return true;
}

namespace {

// The result of an operation from its operand values; the fault stays empty when the
// result is a finite number.
double operate(EOperation op, double a, double b, std::string& fault) {
  switch (op) {
    case EOperation::sum:
      return a + b;
    case EOperation::product:
      return a * b;
    case EOperation::quotient:
      if (b == 0) fault = "division by zero";
      return a / b;
    case EOperation::difference:
      return a - b;
    case EOperation::log10:
    case EOperation::log:
      if (!(b > 0)) fault = "logarithm of a value that is not above 0";
      return op == EOperation::log10 ? std::log10(b) : std::log(b);
    case EOperation::pow10:
      return std::pow(10.0, b);
    case EOperation::exp:
      return std::exp(b);
    case EOperation::abs:
      return std::fabs(b);
    case EOperation::min:
      return a < b ? a : b;
    case EOperation::max:
      return a > b ? a : b;
    default:
      return 0;
  }
}

}  // namespace

bool TParameter::calcEquation(std::vector<TParameter>& params) {
  lowerName = name;
  lowerName.to_lower();
  if (!isComplex) {
    std::cerr << "Equation cannot be computed for the simple parameter " << name << std::endl;
    return false;
  }
  if (equation.empty()) {
    std::cerr << "Equation for parameter " << name << " is empty " << std::endl;
    return false;
  }
  if (!dissected) {
    try {
      dissectEquation(params);
    } catch (const TException& e) {
      std::cerr << e.message << std::endl;
      return false;
    }
  }
  if (operation == EOperation::compBetween) return placeBetweenBounds(*this, params);
  const double a = valueOrNumber(leftParam, leftConst, params);
  const double b = valueOrNumber(rightParam, rightConst, params);
  double result = 0;
  std::string fault;
  if (operation == EOperation::conditional) {
    const bool holds = condLess ? a < b : (condNotEqual ? a != b : a > b);
    result = holds ? valueOrNumber(trueParam, trueConst, params)
                   : valueOrNumber(falseParam, falseConst, params);
  } else {
    result = operate(operation, a, b, fault);
  }
  if (fault.empty() && !std::isfinite(result)) fault = "the result is not a finite number";
  if (!fault.empty()) {
    std::cerr << "Complex parameter " << name << " = " << equation << " cannot be computed ";
    if (isFunctionOperation(operation))
      std::cerr << "for the value " << b;
    else
      std::cerr << "for the values " << a << " and " << b;
    std::cerr << ": " << fault << " (" << result << ")" << std::endl;
    return false;
  }
  value = result;
  return true;
}
