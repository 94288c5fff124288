// Helpers of the parameter-file reader for numbers read from cleaned lines: the range
// checks before a value is truncated to an integer field (fitsInt, fitsInt64 of the
// utilities), and tokens for messages.
#pragma once

#include <string>

#include "foundation/my_string.h"
#include "foundation/utilities.h"

// True when v truncates to an int of at least `minimum`: the test of the file's counts
// and indices.
inline bool isCountAtLeast(double v, int minimum) {
  return fitsInt(v) && static_cast<int>(v) >= minimum;
}

// The first blank-separated token of a cleaned line (the value a message quotes).
inline std::string firstToken(const my_string& line) {
  const std::string& s = line.str();
  return s.substr(0, s.find_first_of(" \t\r"));
}
