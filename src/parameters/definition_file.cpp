// Definition files (-f, -F): a header of parameter names, then one line of values per
// parameter set of the run.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "parameters/template_parameters.h"

namespace {

// The blank-separated tokens of a line (a carriage return counts as a blank).
std::vector<std::string> blankSeparatedTokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t pos = 0;
  for (;;) {
    pos = line.find_first_not_of(" \t\r", pos);
    if (pos == std::string::npos) return tokens;
    const std::size_t end = line.find_first_of(" \t\r", pos);
    tokens.push_back(line.substr(pos, end - pos));
    if (end == std::string::npos) return tokens;
    pos = end;
  }
}

bool blankLine(const std::string& line) {
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

std::string percentF(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

void describeParameter(std::ostream& out, const TParameter& p) {
  out << p.isInt << "\t" << p.name << "\t";
  if (p.isComplex)
    out << "=\t" << p.equation;
  else
    out << (p.distribution == 1 ? "log10unif" : "unif") << "\t" << p.min << "\t" << p.max;
  out << (p.output ? "\toutput" : "\thide")
      << (p.isComplex ? "\t(complex parameter)" : "\t(simple parameter)");
}

}  // namespace

bool TTemplateParameters::readDefinitionFile(const my_string& fileName, bool fromEstimation,
                                             bool consoleOutput, int& numIterations) {
  paramNames.clear();
  std::ifstream in(fileName.c_str());
  if (!in) return false;
  return readDefinitionFile(in, fromEstimation, consoleOutput, numIterations);
}

bool TTemplateParameters::readDefinitionFile(std::istream& in, bool fromEstimation,
                                             bool consoleOutput, int& numIterations) {
  paramNames.clear();
  paramValueSets.clear();
  std::string line;
  std::getline(in, line);
  paramNames = blankSeparatedTokens(line);
  const std::size_t numHeaderNames = paramNames.size();
  const std::size_t numSimple = static_cast<std::size_t>(sampleParams.numSimpleParams);
  const std::size_t numAll = sampleParams.params.size();
  if (numHeaderNames == numSimple)
    for (std::size_t i = numSimple; i < numAll; ++i)
      paramNames.push_back(sampleParams.params[i].name.str());

  const std::size_t numTexts = fromEstimation ? numAll : numHeaderNames;
  numIterations = 0;
  TSampleParameters working = fromEstimation ? sampleParams : TSampleParameters();
  while (std::getline(in, line)) {
    if (blankLine(line)) continue;
    std::vector<std::string> tokens = blankSeparatedTokens(line);
    TParamValues set;
    if (!fromEstimation) {
      tokens.resize(numHeaderNames);  // missing columns give empty texts
      set.values = tokens;
    } else {
      tokens.resize(numSimple);
      set.values = tokens;
      for (std::size_t j = 0; j < numSimple; ++j)
        working.params[j].value = std::atof(tokens[j].c_str());
      for (std::size_t j = numSimple; j < numAll; ++j)
        set.values.push_back(percentF(working.params[j].calcEquation(working.params)));
    }
    paramValueSets.push_back(set);
    ++numIterations;
  }
  if (consoleOutput) echoDefinitions(numTexts, working);
  if (fromEstimation) sampleParams = working;
  return true;
}

// The names and value sets read, then the parameters that recompute the complex ones.
void TTemplateParameters::echoDefinitions(std::size_t n, const TSampleParameters& working) const {
  std::ostream& out = std::cout;
  out << "\n\nDefinition file contains...\n";
  for (std::size_t i = 0; i < n && i < paramNames.size(); ++i) out << paramNames[i] << "\t";
  out << "\n";
  for (const TParamValues& set : paramValueSets) {
    for (std::size_t i = 0; i < n && i < set.values.size(); ++i) out << set.values[i] << "\t";
    out << "\n";
  }
  out << "\n";
  if (working.params.empty()) {
    out << "No parameters defined\n";
    return;
  }
  out << "[PARAMETERS]\n";
  for (std::size_t i = 0; i < working.params.size(); ++i) {
    out << "Par. " << i + 1 << ":\t";
    describeParameter(out, working.params[i]);
    out << "\n";
  }
}
