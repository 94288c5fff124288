/*
 * Formats a double with std::to_chars, whose shortest output reads back as the same value.
 */
#include "demes/number_text.h"

#include <charconv>
#include <cmath>

std::string shortestNumber(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}
