// Helpers of the parameter-file reader for numbers read from cleaned lines: range
// checks before a value is truncated to an integer field, and tokens for messages.
#pragma once

#include <string>

#include "foundation/my_string.h"

// 2^63 and 2^31: the first magnitudes 64-bit and 32-bit signed integers cannot hold.
constexpr double kParInt64Limit = 9223372036854775808.0;
constexpr double kParIntLimit = 2147483648.0;

inline bool fitsInt64(double v) {
  return v >= -kParInt64Limit && v < kParInt64Limit;
}
inline bool fitsInt(double v) {
  return v > -kParIntLimit - 1 && v < kParIntLimit;
}

// The first blank-separated token of a cleaned line (the value a message quotes).
inline std::string firstToken(const my_string& line) {
  const std::string& s = line.str();
  return s.substr(0, s.find_first_of(" \t\r"));
}
