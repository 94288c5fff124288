// Definition files (-f, -F): a header of parameter names, then one line of values per
// parameter set of the run.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/utilities.h"
#include "parameters/parameter_names.h"
#include "parameters/template_parameters.h"

namespace {

// The blank-separated tokens of a line (a carriage return counts as a blank).
std::vector<std::string> blankSeparatedTokens(const std::string& line) {
  // Tokens are split on spaces, tabs and carriage returns, so "a\tb  c\r" gives a, b and c. A line
  // of blanks gives no token.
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
  // An empty line is blank too.
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

std::string percentF(double value) {
  // %f always prints six decimals, and the buffer is large enough for the integer digits of the
  // largest finite double.
  char text[400];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

// Always returns false, so a caller can return its result directly.
bool refuse(const std::string& fileName, int lineNumber, const std::string& text) {
  std::cerr << "ERROR in file \"" << fileName << "\", line " << lineNumber << ": " << text
            << std::endl;
  return false;
}

// The header names: present, none containing another, and with -F the simple
// parameters of the estimation file in its order (the values are theirs).
bool checkHeader(const std::vector<std::string>& header, const std::vector<std::string>& simple,
                 bool fromEstimation, const std::string& fileName) {
  // A missing or blank first line leaves the header empty.
  if (header.empty()) return refuse(fileName, 1, "the header of parameter names is missing");
  const std::vector<std::pair<std::size_t, std::size_t>> clashes = namesContainingOthers(header);
  // Every clashing pair is reported before the header is refused.
  for (const auto& [i, j] : clashes)
    refuse(fileName, 1,
           "the parameter names " + header[i] + " and " + header[j] +
               " are incompatible: one contains the other, so the values of one would be "
               "written into the other");
  if (!clashes.empty()) return false;
  // With -F, the header must equal the simple names exactly: same names, same order, same count.
  if (fromEstimation && header != simple) {
    std::string expected;
    for (const std::string& name : simple) expected += (expected.empty() ? "" : " ") + name;
    return refuse(fileName, 1,
                  "the header must name the simple parameters of the estimation file, in its "
                  "order: " +
                      expected);
  }
  return true;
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
  // A file that cannot be opened fails without a message and leaves the value sets untouched.
  if (!in) return false;
  return readDefinitionFile(in, fromEstimation, consoleOutput, numIterations, fileName.str());
}

bool TTemplateParameters::readDefinitionFile(std::istream& in, bool fromEstimation,
                                             bool consoleOutput, int& numIterations,
                                             const std::string& fileName) {
  if (readDefinitionLines(in, fromEstimation, consoleOutput, numIterations, fileName)) return true;
  paramValueSets.clear();  // a refused file leaves no value set
  numIterations = 0;
  return false;
}

bool TTemplateParameters::readDefinitionLines(std::istream& in, bool fromEstimation,
                                              bool consoleOutput, int& numIterations,
                                              const std::string& fileName) {
  paramNames.clear();
  paramValueSets.clear();
  numIterations = 0;
  std::string line;
  // The first line is the header, so value lines are numbered from 2 in messages.
  std::getline(in, line);
  const std::vector<std::string> header = blankSeparatedTokens(line);
  const std::size_t numSimple = static_cast<std::size_t>(sampleParams.numSimpleParams);
  const std::size_t numAll = sampleParams.params.size();
  std::vector<std::string> simpleNames;
  useEstimationParameters();  // the visible names of the estimation file's parameters
  // The simple names are taken before paramNames is replaced by the header.
  simpleNames.assign(paramNames.begin(), paramNames.begin() + static_cast<long>(numSimple));
  paramNames = header;
  if (!checkHeader(header, simpleNames, fromEstimation, fileName)) return false;
  const std::size_t numHeaderNames = header.size();
  // When the header has as many names as there are simple parameters, the complex names follow.
  // With 3 simple and 5 parameters in all, paramNames holds the 3 header names, then 2 complex
  // ones, matching the value texts of a -F line.
  if (numHeaderNames == numSimple)
    for (std::size_t i = numSimple; i < numAll; ++i)
      paramNames.push_back(sampleParams.params[i].name.str());

  // With -F, the echo shows every parameter, including the computed complex values; otherwise it
  // shows only the header's values.
  const std::size_t numTexts = fromEstimation ? numAll : numHeaderNames;
  // Without -F, working has no parameters: values are only checked as numbers, and nothing is
  // computed.
  TSampleParameters working = fromEstimation ? sampleParams : TSampleParameters();
  for (int lineNumber = 2; std::getline(in, line); ++lineNumber) {
    if (blankLine(line)) continue;
    const std::vector<std::string> tokens = blankSeparatedTokens(line);
    // One line with the wrong count refuses the whole file, and the caller then drops every value
    // set read so far.
    if (tokens.size() != numHeaderNames)
      return refuse(fileName, lineNumber,
                    std::to_string(tokens.size()) + " values where the header names " +
                        std::to_string(numHeaderNames) + " parameters");
    TParamValues set;
    // The values are kept as written; parsing only checks them.
    set.values = tokens;
    for (std::size_t j = 0; j < numHeaderNames; ++j) {
      double value = 0;
      if (!parseFiniteNumber(tokens[j], value))
        return refuse(
            fileName, lineNumber,
            "the value of " + header[j] + " is not a finite number, read \"" + tokens[j] + "\"");
      // With -F, the header order equals the simple parameters' order, so j indexes working.params
      // directly.
      if (fromEstimation) working.params[j].value = value;
    }
    // Complex parameters are computed in list order from the current working values. Each result
    // is appended as %f text after the simple values.
    for (std::size_t j = numSimple; fromEstimation && j < numAll; ++j) {
      if (!working.params[j].calcEquation(working.params))
        return refuse(fileName, lineNumber,
                      "the complex parameter " + working.params[j].name.str() +
                          " cannot be computed from these values");
      set.values.push_back(percentF(working.params[j].value));
    }
    paramValueSets.push_back(set);
    ++numIterations;
  }
  // The echo comes after every line has been accepted, so a refused file echoes nothing.
  if (consoleOutput) echoDefinitions(numTexts, working);
  // On success the estimation parameters take the values of the last value line and its computed
  // complex values.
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
  // Without -F, working is empty, so only the name and value table is echoed.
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
