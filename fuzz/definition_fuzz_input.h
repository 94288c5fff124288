// The fuzzing entry of the definition file reader, shared by the libFuzzer target, the
// replay executable and the corpus test.  The first byte chooses the kind of run: odd,
// the definition file follows an estimation file (fuzz_support::kTemplateEstimationText)
// whose complex parameters are recomputed from each line; even, it stands alone.  The
// remaining bytes are the definition file.  A refused file leaves no value set.  Once
// read, the names and every value set must have the shape the reader promises (no name
// containing another, every value a finite number), and the first value sets are
// substituted into a short template holding the fixed names and the first names of the
// header.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "null_buffer.h"
#include "parameters/parameter_names.h"
#include "parameters/template_parameters.h"
#include "template_estimation.h"

namespace definition_fuzz {

constexpr std::size_t kMaxSubstitutedSets = 4;
constexpr std::size_t kMaxTemplateNames = 64;      // bytes of the header in the template
constexpr double kMaxSubstitutedLength = 1 << 16;  // bytes

// Each name is replaced by its value text, and the search for the next (earlier) name
// also runs through the inserted texts, so a chain of names whose values hold the next
// name multiplies the length at every step.  The bound on the length reached: every
// replacement grows the text by at most the ratio of value to name length.
inline double substitutedLengthBound(std::size_t textLength, const TTemplateParameters& params,
                                     const TParamValues& set) {
  double bound = static_cast<double>(textLength);
  for (std::size_t i = 0; i < params.paramNames.size() && i < set.values.size(); ++i) {
    const std::size_t nameLength = params.paramNames[i].size();
    if (nameLength == 0) continue;
    bound *=
        std::max(1.0, static_cast<double>(set.values[i].size()) / static_cast<double>(nameLength));
  }
  return bound;
}

// The number of names in a header line: runs of other bytes than blanks, tabs and
// carriage returns.
inline std::size_t countNames(const std::string& line) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::size_t count = 0;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (!blank(line[i]) && (i == 0 || blank(line[i - 1]))) ++count;
  return count;
}

// The first fault in what the reader left, or nullptr.
inline const char* readFault(const TTemplateParameters& params, bool fromEstimation,
                             std::size_t numHeaderNames, int numIterations) {
  if (numIterations != static_cast<int>(params.paramValueSets.size()))
    return "numIterations is not the number of value sets";
  for (const std::string& name : params.paramNames)
    if (name.empty() || name.find_first_of(" \t\r\n") != std::string::npos)
      return "an empty name or a name with a blank";
  const std::vector<std::string> header(
      params.paramNames.begin(),
      params.paramNames.begin() +
          static_cast<long>(std::min(numHeaderNames, params.paramNames.size())));
  if (!namesContainingOthers(header).empty()) return "a header name containing another";
  const std::size_t numTexts = fromEstimation ? params.sampleParams.params.size() : numHeaderNames;
  for (const TParamValues& set : params.paramValueSets) {
    if (set.values.size() != numTexts) return "a value set of the wrong size";
    for (std::size_t j = 0; j < numHeaderNames && j < set.values.size(); ++j) {
      char* end = nullptr;
      const double v = std::strtod(set.values[j].c_str(), &end);
      if (set.values[j].empty() || *end != '\0' || !std::isfinite(v))
        return "a value that is not a finite number";
    }
  }
  const auto tabs = [](const std::string& line) {
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
  };
  const std::size_t numSets = std::min(params.paramValueSets.size(), kMaxSubstitutedSets);
  for (int index = -1; index < static_cast<int>(numSets); ++index) {
    std::ostringstream line;
    params.writeParametersFromDef(line, index);
    const std::size_t expected = params.paramNames.empty() ? 0 : params.paramNames.size() - 1;
    if (tabs(line.str()) != expected) return "a written line without one column per name";
  }
  return nullptr;
}

// Substitutes the first value sets into the template; a fault when a text grows past
// the bound of its growth, or nullptr.
inline const char* substituteFirstSets(const TTemplateParameters& params) {
  std::ostringstream header;
  params.writeParametersFromDef(header, -1);
  const std::string base =
      "//Template\nNPOP MIG\nNM TSPLIT\n" + header.str().substr(0, kMaxTemplateNames) + "\n";
  const std::size_t numSets = std::min(params.paramValueSets.size(), kMaxSubstitutedSets);
  for (std::size_t k = 0; k < numSets; ++k) {
    const TParamValues& set = params.paramValueSets[k];
    const double bound = substitutedLengthBound(base.size(), params, set);
    if (bound > kMaxSubstitutedLength) continue;
    std::string text = base;
    params.substitute(text, set);
    if (static_cast<double>(text.size()) > bound * (1 + 1e-9) + 1)
      return "a substitution longer than its bound";
  }
  return nullptr;
}

inline int readDefinitionInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool fromEstimation = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* fault = nullptr;
  {
    fuzz_support::TSilencedOutput silenced;
    TTemplateParameters params;
    if (fromEstimation) fuzz_support::readTemplateEstimation(params);
    const std::size_t numHeaderNames = countNames(text.substr(0, text.find('\n')));
    std::istringstream in(text);
    int numIterations = -1;
    if (!params.readDefinitionFile(in, fromEstimation, true, numIterations)) {
      if (!params.paramValueSets.empty()) fault = "value sets kept from a refused file";
    } else {
      fault = readFault(params, fromEstimation, numHeaderNames, numIterations);
      if (!fault) fault = substituteFirstSets(params);
    }
  }
  if (fault) {
    std::cerr << "definition_fuzz: " << fault << std::endl;
    std::abort();
  }
  return 0;
}

}  // namespace definition_fuzz
