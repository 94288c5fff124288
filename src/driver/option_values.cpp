/*
 * Reads numeric option texts strictly and checks them against bounds. Whenever a value is refused,
 * refuseOptionValue prints a message naming the option and its text. readNumberText decides,
 * character by character, whether the text is a number and whether it is whole, and leaves the
 * value itself to strtod. The other readers and range checks build on it, so a caller can accept
 * any number, a whole number or a rounded one, and then store it as an int.
 */
#include "driver/option_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

namespace {

// Exponents beyond this already put every digit far on one side of the point; capping
// them keeps the position arithmetic from overflowing.
constexpr long long kExponentCap = 1000000000;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string boundReason(const char* direction, const char* relation, double bound) {
  std::ostringstream reason;
  // Precision 15 prints bounds such as 2147483647 in full; the default precision would print
  // 2.14748e+09.
  reason.precision(15);
  reason << direction << ", must be " << relation << " " << bound;
  return reason.str();
}

bool readNumberOfKind(const char* option, const char* text, bool whole, double& value) {
  const TNumberText number = readNumberText(text);
  if (!(whole ? number.isWhole : number.isNumber))
    return refuseOptionValue(option, text, whole ? "must be a whole number" : "must be a number");
  value = number.value;
  return true;
}

}  // namespace

TNumberText readNumberText(const char* text) {
  TNumberText result;
  if (!text) return result;
  const char* p = text;
  // The sign affects neither whether the text is a number nor whether it is whole.
  if (*p == '+' || *p == '-') ++p;
  std::string digits;  // the digits of the mantissa, without the point
  while (isDigit(*p)) digits.push_back(*p++);
  // The exponent later moves this point. For "2.5E+3", digits are "25" and pointAt goes from 1 to
  // 4, so no digit lies after the point and the number is whole. For "12.7", digits are "127" and
  // pointAt is 2, so the '7' makes it not whole.
  long long pointAt = static_cast<long long>(digits.size());  // digits before the point
  if (*p == '.') {
    ++p;
    while (isDigit(*p)) digits.push_back(*p++);
  }
  // A lone ".", or an exponent with no mantissa, is not a number.
  if (digits.empty()) return result;
  if (*p == 'e' || *p == 'E') {
    ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    // "1e" or "1e+" is refused.
    if (!isDigit(*p)) return result;
    long long exponent = 0;
    // Capping at each step keeps exponent * 10 from overflowing.
    for (; isDigit(*p); ++p) exponent = std::min(exponent * 10 + (*p - '0'), kExponentCap);
    pointAt += negative ? -exponent : exponent;
  }
  if (*p != '\0') return result;
  result.isNumber = true;
  result.isWhole = true;
  // A negative pointAt starts the scan at 0. For "5e-1", pointAt is 0 and the '5' makes it not
  // whole.
  for (long long i = std::max(pointAt, 0LL); i < static_cast<long long>(digits.size()); ++i)
    if (digits[static_cast<std::size_t>(i)] != '0') result.isWhole = false;
  result.value = std::strtod(text, nullptr);
  return result;
}

bool refuseOptionValue(const char* option, const char* text, const char* reason) {
  std::cerr << "Invalid value for option " << option << " (" << text << "): " << reason << "\n";
  return false;
}

bool readNumber(const char* option, const char* text, double& value) {
  return readNumberOfKind(option, text, false, value);
}

bool readFiniteNumber(const char* option, const char* text, double& value) {
  const double largest = std::numeric_limits<double>::max();
  double number = 0;
  // The bounds of ±max refuse the infinity that strtod returns for an overflowing text.
  if (!readNumber(option, text, number) || !numberInRange(option, text, number, -largest, largest))
    return false;
  value = number;
  return true;
}

bool readWholeNumber(const char* option, const char* text, double& value) {
  return readNumberOfKind(option, text, true, value);
}

bool numberInRange(const char* option, const char* text, double number, double low, double high) {
  if (number > high)
    return refuseOptionValue(option, text, boundReason("too large", "at most", high).c_str());
  if (!(number >= low))
    return refuseOptionValue(option, text, boundReason("too small", "at least", low).c_str());
  return true;
}

bool numberInRange(const char* option, const char* text, double number, double low, double high,
                   int& value) {
  if (!numberInRange(option, text, number, low, high)) return false;
  // The cast truncates, but the callers pass only whole, floored or truncated numbers.
  value = static_cast<int>(number);
  return true;
}

bool wholeNumberInRange(const char* option, const char* text, double low, double high, int& value) {
  double number = 0;
  return readWholeNumber(option, text, number) &&
         numberInRange(option, text, number, low, high, value);
}

bool roundedNumberInRange(const char* option, const char* text, TRounding rounding, double low,
                          double high, int& value) {
  double number = 0;
  if (!readNumber(option, text, number)) return false;
  // Floor and trunc differ only for negatives: -2.5 floors to -3 and truncates to -2.
  number = rounding == TRounding::floor ? std::floor(number) : std::trunc(number);
  return numberInRange(option, text, number, low, high, value);
}
