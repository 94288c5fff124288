// Small helpers shared by the readers and the driver: integer checks, number
// conversion and directory handling.
#pragma once

#include <limits>
#include <string>

#include "foundation/my_string.h"

// The integer ranges every reader and option check tests a number against before it
// becomes an integer field (the values converted to double, where they are exact).
inline constexpr double kIntMin = std::numeric_limits<int>::min();  // -2^31
inline constexpr double kIntMax = std::numeric_limits<int>::max();  // 2^31 - 1
inline constexpr double kInt64Limit = 9223372036854775808.0;        // 2^63

// True when v, truncated towards zero, is an int: the cast to int is then defined.
// NaN is false.
inline bool fitsInt(double v) {
  return v > kIntMin - 1 && v < kIntMax + 1;
}
// The same for int64_t.
inline bool fitsInt64(double v) {
  return v >= -kInt64Limit && v < kInt64Limit;
}

// True when text starts with +, - or a digit and is entirely a base-10 integer.
bool isInteger(const char* text);
inline bool isInteger(const my_string& text) {
  return isInteger(text.c_str());
}

// Creates a directory (mode 0755) at path when nothing exists there; errors are ignored.
void makeDir(const char* path);
// True when path exists and is a directory.
bool checkDirExist(const char* path);

// The whole of `text` read as a finite decimal number (strtod's syntax, nothing after
// it); false for an empty text, trailing characters, an infinity or a NaN.
bool parseFiniteNumber(const std::string& text, double& value);

// Longest numeric prefix of text as a double; throws TException(context, 1) when
// the value overflows the largest finite double.
double convert_string_to_double(const my_string& text, const my_string& context);
