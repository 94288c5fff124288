// The fuzzing entry of the initial-values reader, shared by the libFuzzer target, the
// replay executable and the corpus test.  The names to substitute come from the
// estimation file fuzz_support::kTemplateEstimationText, whose simple parameters a valid
// input names on its first line (NPOP MIG T1 T2 TSPLIT) and gives values on its second,
// TSPLIT between the values of T1 and T2.  When the input is accepted, exactly one value
// set is stored, every simple parameter holds the number written for it and the
// parameter-range parameter is placed at that number; when it is refused, none is stored.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "null_buffer.h"
#include "parameters/template_parameters.h"
#include "template_estimation.h"

namespace initvalues_fuzz {

// The numbers written on the value line (the second line): each field ends at one space
// or tab, a carriage return ending the line is dropped.
inline std::vector<double> writtenValues(const std::string& text) {
  const std::size_t lineEnd = text.find('\n');
  std::string line;
  if (lineEnd != std::string::npos)
    line = text.substr(lineEnd + 1, text.find('\n', lineEnd + 1) - lineEnd - 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<double> values;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] != ' ' && line[i] != '\t') continue;
    values.push_back(std::strtod(line.substr(start, i - start).c_str(), nullptr));
    start = i + 1;
  }
  return values;
}

// The first fault in an accepted input, or nullptr.
inline const char* acceptedFault(const TTemplateParameters& params, const std::string& text) {
  const std::vector<TParameter>& list = params.sampleParams.params;
  if (params.paramValueSets.size() != 1 || params.paramValueSets[0].values.size() != list.size())
    return "not one value set of every parameter";
  const std::vector<double> written = writtenValues(text);
  const std::size_t numSimple = static_cast<std::size_t>(params.sampleParams.numSimpleParams);
  if (written.size() < numSimple) return "accepted without a value of every simple parameter";
  for (std::size_t i = 0; i < numSimple; ++i) {
    const double value = written[i];
    if (list[i].compBetweenOwner < 0) {
      if (list[i].value != value) return "a simple parameter without its written value";
      continue;
    }
    const TParameter& visible = list[static_cast<std::size_t>(list[i].compBetweenOwner)];
    const double a = visible.leftParam >= 0
                         ? list[static_cast<std::size_t>(visible.leftParam)].value
                         : visible.leftConst;
    const double b = visible.rightParam >= 0
                         ? list[static_cast<std::size_t>(visible.rightParam)].value
                         : visible.rightConst;
    const double slack = 1e-9 * (std::fabs(a) + std::fabs(b) + std::fabs(value));
    if (!(std::fabs(visible.value - value) <= slack))
      return "a parameter-range parameter not placed at its written value";
  }
  return nullptr;
}

inline int readInitValuesInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* fault = nullptr;
  {
    fuzz_support::TSilencedOutput silenced;
    TTemplateParameters params;
    fuzz_support::readTemplateEstimation(params);
    std::istringstream in(text);
    if (params.readParametersFromFile(in))
      fault = acceptedFault(params, text);
    else if (!params.paramValueSets.empty())
      fault = "a value set stored from a refused input";
  }
  if (fault) {
    std::cerr << "initvalues_fuzz: " << fault << std::endl;
    std::abort();
  }
  return 0;
}

}  // namespace initvalues_fuzz
