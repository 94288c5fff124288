// Number formats of the spectrum files: counts as integers (half counts with one
// decimal), relative values in the stream's default notation, likelihoods fixed.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

inline std::string sfsPrintf(const char* format, double x) {
  char text[64];
  std::snprintf(text, sizeof text, format, x);
  return text;
}
// An observed count: "12", or "2.5" when it has a fractional part.
inline std::string sfsObsValue(double x) {
  return sfsPrintf(x == std::floor(x) ? "%.0f" : "%.1f", x);
}
// A relative (expected) value with 6 significant digits, as a default stream writes it.
inline std::string sfsExpValue(double x) {
  return sfsPrintf("%g", x);
}
inline std::string sfsValue(double x, bool isObs) {
  return isObs ? sfsObsValue(x) : sfsExpValue(x);
}
inline std::string sfsFixed(double x, int decimals) {
  char format[16];
  std::snprintf(format, sizeof format, "%%.%df", decimals);
  return sfsPrintf(format, x);
}
