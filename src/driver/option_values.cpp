#include "driver/option_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string rangeReason(bool whole, double low, double high) {
  std::ostringstream reason;
  reason.precision(15);
  reason << "must be a " << (whole ? "whole " : "") << "number ";
  if (low == kNoLowerBound)
    reason << "no larger than " << high;
  else
    reason << "between " << low << " and " << high;
  return reason.str();
}

}  // namespace

double decimalValue(const char* text) {
  return std::strtod(text, nullptr);
}

bool refuseOptionValue(const char* option, const char* text, const char* reason) {
  std::cerr << "Invalid value for option " << option << " (" << text << "): " << reason << "\n";
  return false;
}

bool wholeNumberInRange(const char* option, const char* text, double low, double high, int& value) {
  errno = 0;
  long long converted = std::strtoll(text, nullptr, 10);
  double number = static_cast<double>(converted);
  if (errno == ERANGE) number = converted < 0 ? -HUGE_VAL : HUGE_VAL;
  return numberInRange(option, text, number, low, high, value, true);
}

bool numberInRange(const char* option, const char* text, double number, double low, double high,
                   int& value, bool whole) {
  if (!(number >= low && number <= high))
    return refuseOptionValue(option, text, rangeReason(whole, low, high).c_str());
  value = static_cast<int>(number);
  return true;
}
