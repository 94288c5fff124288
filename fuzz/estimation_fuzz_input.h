// The fuzzing entry of the estimation file reader, shared by the libFuzzer target, the
// replay executable and the corpus test.  The input is read as an estimation file; when
// it is accepted the parameter list must be well formed (simple parameters first, every
// index inside the list), a second reading must give the same list, and three draws
// from the priors must place every parameter-range parameter between its bounds.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "foundation/global_random.h"
#include "null_buffer.h"
#include "parameters/sample_parameters.h"

namespace estimation_fuzz {

inline bool indexInList(int index, std::size_t size) {
  return index >= -1 && index < static_cast<int>(size);
}

// The first fault of a list read from an accepted file, or nullptr.
inline const char* listFault(const TSampleParameters& set) {
  const std::size_t n = set.params.size();
  if (set.numSimpleParams < 0 || set.numSimpleParams > static_cast<int>(n))
    return "numSimpleParams outside the list";
  for (std::size_t i = 0; i < n; ++i) {
    const TParameter& p = set.params[i];
    if (p.paramIndex != static_cast<int>(i)) return "paramIndex is not the position";
    if (p.isComplex != (static_cast<int>(i) >= set.numSimpleParams))
      return "simple and complex parameters mixed";
    if (!indexInList(p.leftParam, n) || !indexInList(p.rightParam, n) ||
        !indexInList(p.trueParam, n) || !indexInList(p.falseParam, n) ||
        !indexInList(p.compBetweenParam, n) || !indexInList(p.compBetweenOwner, n))
      return "an index outside the list";
    if (p.isComplex && !p.involvesParam) return "a complex parameter without parameter";
  }
  return nullptr;
}

inline std::string names(const TSampleParameters& set) {
  std::string all;
  for (const TParameter& p : set.params) all += std::string(p.name.c_str()) + ' ';
  return all;
}

// A parameter-range parameter lies between the values of its bounds (when both are
// finite numbers).
inline const char* drawFault(const TSampleParameters& set) {
  for (const TParameter& p : set.params) {
    if (p.compBetweenParam < 0) continue;
    const auto bound = [&](int index, double number) {
      return index >= 0 ? set.params[static_cast<std::size_t>(index)].value : number;
    };
    const double a = bound(p.leftParam, p.leftConst), b = bound(p.rightParam, p.rightConst);
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(b - a)) continue;
    const double slack = 1e-9 * (std::fabs(a) + std::fabs(b));
    if (p.value < std::fmin(a, b) - slack || p.value > std::fmax(a, b) + slack)
      return "a parameter-range parameter outside its bounds";
  }
  return nullptr;
}

inline int readEstimationInput(const uint8_t* data, std::size_t size) {
  static fuzz_support::TNullBuffer sink;
  std::streambuf* oldOut = std::cout.rdbuf(&sink);
  std::streambuf* oldErr = std::cerr.rdbuf(&sink);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* fault = nullptr;
  TSampleParameters set;
  std::istringstream first(text);
  if (set.readEstimationFile(first)) {
    fault = listFault(set);
    const std::string once = names(set);
    std::istringstream second(text);
    if (!fault && (!set.readEstimationFile(second) || names(set) != once))
      fault = "a second reading differs";
    GlobalRandom generator;
    generator.InitializeGenerator(1, 64);
    for (int k = 0; k < 3 && !fault; ++k) {
      set.drawParameterValues(generator);
      fault = drawFault(set);
    }
  }
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  if (fault) {
    std::cerr << "estimation_fuzz: " << fault << std::endl;
    std::abort();
  }
  return 0;
}

}  // namespace estimation_fuzz
