// Initial-values files (--initValues): a header naming the simple parameters of the
// estimation file in order, then a line of their values.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/utilities.h"
#include "parameters/template_parameters.h"

namespace {

// The tokens of a line, each ended by one space or tab: two separators in a row make
// an empty token.  A carriage return ending the line is dropped.
std::vector<std::string> separatedTokens(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> tokens;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] != ' ' && line[i] != '\t') continue;
    tokens.push_back(line.substr(start, i - start));
    start = i + 1;
  }
  if (!tokens.empty() && tokens.back().empty()) tokens.pop_back();  // the last separator
  return tokens;
}

std::string tokenAt(const std::vector<std::string>& tokens, std::size_t i) {
  return i < tokens.size() ? tokens[i] : std::string();
}

}  // namespace

EInitValues TTemplateParameters::readParametersFromFile() {
  std::ifstream in(initValuesFileName.c_str());
  if (!in) {
    std::cerr << "Unable to read initial parameter values in file " << initValuesFileName
              << ". Using random initial parameter values instead ...\n";
    return EInitValues::missing;
  }
  return readParametersFromFile(in) ? EInitValues::read : EInitValues::refused;
}

namespace {

// A value the prior of a simple parameter allows as a start: a log-uniform one above 0,
// a bounded one within its numeric bounds (an unbounded search may have left them).  The
// parameters of a connection search get their bounds from the search.
bool allowedByPrior(const TParameter& p, double value) {
  if (p.distribution == 1 && !(value > 0)) return false;
  if (p.name == TSampleParameters::kConnectionTime || p.name == TSampleParameters::kPossibleSink)
    return true;
  if (!p.bounded || p.minIsParam || p.maxIsParam || p.fixed) return true;
  return value >= p.min && value <= p.max;
}

}  // namespace

bool TTemplateParameters::readParametersFromFile(std::istream& in) {
  std::string headerLine, valueLine;
  std::getline(in, headerLine);
  std::getline(in, valueLine);
  const std::vector<std::string> header = separatedTokens(headerLine);
  const std::vector<std::string> texts = separatedTokens(valueLine);
  std::vector<TParameter>& params = sampleParams.params;
  const std::size_t numSimple = static_cast<std::size_t>(sampleParams.numSimpleParams);
  for (std::size_t i = 0; i < numSimple || i < header.size(); ++i) {
    const std::string expected = i < numSimple && i < paramNames.size() ? paramNames[i] : "";
    if (tokenAt(header, i) == expected) continue;
    std::cerr << "List of parameters in .est file does not match that in initial parameter "
                 "values file ("
              << initValuesFileName << ")\n";
    if (i < numSimple)
      std::cerr << "Parameter #" << i + 1 << " in est file is " << expected
                << ", but that in pv file is " << tokenAt(header, i) << "\n";
    else
      std::cerr << "The est file has " << numSimple << " simple parameters, the pv file names "
                << header.size() << "\n";
    return false;
  }
  if (texts.size() > numSimple) {
    std::cerr << "The initial parameter values file " << initValuesFileName << " has "
              << texts.size() << " values on its second line for " << numSimple << " parameters\n";
    return false;
  }
  for (std::size_t i = 0; i < numSimple; ++i) {
    TParameter& p = params[i];
    const std::string visibleName = i < paramNames.size() ? paramNames[i] : p.name.str();
    double value = 0;
    if (!parseFiniteNumber(tokenAt(texts, i), value)) {
      std::cerr << "Parameter " << visibleName << " has no valid value (\"" << tokenAt(texts, i)
                << "\") in initial parameter values file " << initValuesFileName << "\n";
      return false;
    }
    if (!allowedByPrior(p, value)) {
      std::cerr << "Parameter " << visibleName << " has the value " << tokenAt(texts, i)
                << " in initial parameter values file " << initValuesFileName
                << ", outside its prior (" << p.min << " to " << p.max << ")\n";
      return false;
    }
    p.value = value;
    if (!p.paramInRange) continue;
    p.min = valueOrNumber(p.minIsParam ? p.leftParam : -1, p.leftConst, params);
    p.max = valueOrNumber(p.maxIsParam ? p.rightParam : -1, p.rightConst, params);
    // Its complex parameter places the value at uniformDraw from the lower bound up,
    // whichever of the two bounds is the lower one; equal bounds leave only their value.
    if (p.max < p.min) std::swap(p.min, p.max);
    if (value < p.min || value > p.max) {
      std::cerr << "Parameter " << visibleName
                << " has a value that is outside the range of values defined in est file\n"
                << "Check .pv and .est files \n"
                << std::endl;
      return false;
    }
    if (!std::isfinite(p.max - p.min)) {
      std::cerr << "Parameter " << visibleName << " has a range too wide to place its value (from "
                << p.min << " to " << p.max << ")\nCheck .pv and .est files \n"
                << std::endl;
      return false;
    }
    p.uniformDraw = p.min == p.max ? 1 : (value - p.min) / (p.max - p.min);
  }
  if (!sampleParams.computeComplexParameters()) {
    std::cerr << "The initial parameter values of " << initValuesFileName
              << " leave a complex parameter that cannot be computed\n";
    return false;
  }
  paramValueSets.emplace_back(params);
  return true;
}
