// Conversions of option texts into numbers, and the range checks that stop a run
// with a message naming the option and the value it was given.
#pragma once

#include <limits>

#include "foundation/utilities.h"

// Standard decimal conversion: leading blanks skipped, longest numeric prefix, 0 if none.
double decimalValue(const char* text);

inline constexpr double kNoLowerBound = -std::numeric_limits<double>::infinity();

// Base-10 integer conversion of the text (0 when it holds no number). Values outside
// [low, high] (and anything beyond the 32-bit range) are refused: the message is
// printed and false returned.
bool wholeNumberInRange(const char* option, const char* text, double low, double high, int& value);

// Checks an already converted number (an integer part or a floor of the decimal value)
// against [low, high]; NaN is refused too. `whole` only words the message.
bool numberInRange(const char* option, const char* text, double number, double low, double high,
                   int& value, bool whole = false);

// Prints "Invalid value for option <option> (<text>): <reason>" and returns false.
bool refuseOptionValue(const char* option, const char* text, const char* reason);
