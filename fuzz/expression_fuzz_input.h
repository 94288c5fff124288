// The fuzzing entry of the complex-parameter expressions, shared by the libFuzzer target,
// the replay executable and the corpus test.  The input is read line by line:
//   NAME VALUE          a simple parameter (the value is the number the text begins with)
//   @NAME EXPRESSION    a complex parameter; blanks are removed from the expression
// Simple parameters come first in the list, complex ones after them, each in input
// order.  Every expression is parsed against the parameters above it, as the estimation
// file reader does; the parse must leave operand indices inside the list and
// `involvesParam` set exactly when an operand is a parameter.  Then all complex
// parameters are evaluated twice, and every value they hold is a finite number (an
// evaluation that cannot give one is refused and keeps the value).  A "%compBetween%" parameter
// takes the simple parameter above it as its hidden parameter.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "null_buffer.h"
#include "parameters/sample_parameters.h"

namespace expression_fuzz {

constexpr std::size_t kMaxParams = 64;

inline void fail(const char* what, const std::string& equation) {
  std::cerr << "expression_fuzz: " << what << " for \"" << equation << '"' << std::endl;
  std::abort();
}

inline bool operandInList(int index, std::size_t size) {
  return index >= -1 && index < static_cast<int>(size);
}

// Reads the input lines into simple and complex parameters.
inline TSampleParameters readParameters(const std::string& text) {
  TSampleParameters set;
  std::vector<TParameter> complexOnes;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line) && set.params.size() + complexOnes.size() < kMaxParams) {
    const bool isComplex = !line.empty() && line[0] == '@';
    std::istringstream fields(isComplex ? line.substr(1) : line);
    std::string name;
    if (!(fields >> name)) continue;
    TParameter p;
    p.name = name;
    p.isComplex = isComplex;
    std::string rest;
    std::getline(fields, rest);
    if (isComplex) {
      p.equation = rest;
      p.equation.remove_blanks();
      complexOnes.push_back(p);
    } else {
      p.value = std::strtod(rest.c_str(), nullptr);
      p.uniformDraw = 0.5;
      set.params.push_back(p);
    }
  }
  set.numSimpleParams = static_cast<int>(set.params.size());
  for (TParameter& p : complexOnes) {
    p.paramIndex = static_cast<int>(set.params.size());
    if (p.equation.contains("%compBetween%")) p.compBetweenParam = set.numSimpleParams - 1;
    set.params.push_back(p);
  }
  return set;
}

inline int readExpressionInput(const uint8_t* data, std::size_t size) {
  static fuzz_support::TNullBuffer sink;
  std::streambuf* oldErr = std::cerr.rdbuf(&sink);
  TSampleParameters set = readParameters(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> faults;
  for (std::size_t i = static_cast<std::size_t>(set.numSimpleParams); i < set.params.size(); ++i) {
    TParameter& p = set.params[i];
    const std::vector<TParameter> above(set.params.begin(),
                                        set.params.begin() + static_cast<std::ptrdiff_t>(i));
    try {
      p.dissectEquation(above);
    } catch (const TException&) {
      continue;
    }
    const std::size_t n = above.size();
    if (!operandInList(p.leftParam, n) || !operandInList(p.rightParam, n) ||
        !operandInList(p.trueParam, n) || !operandInList(p.falseParam, n))
      faults.push_back("operand index outside the list");
    const bool anyParam = p.leftParam >= 0 || p.rightParam >= 0;
    if (p.compBetweenParam < 0 && p.involvesParam != anyParam)
      faults.push_back("involvesParam disagrees with the operands");
  }
  set.computeComplexParameters();
  set.computeComplexParameters();
  for (std::size_t i = static_cast<std::size_t>(set.numSimpleParams); i < set.params.size(); ++i)
    if (!std::isfinite(set.params[i].value)) faults.push_back("a complex value not finite");
  std::cerr.rdbuf(oldErr);
  if (!faults.empty()) fail(faults.front().c_str(), std::string(data, data + size));
  return 0;
}

}  // namespace expression_fuzz
