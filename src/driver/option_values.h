// Reading of numeric option texts, and the checks that stop a run with a message
// naming the option and the value it was given.
#pragma once

#include "foundation/utilities.h"

// A numeric option text read as a whole: optional sign, digits with an optional
// decimal point, optional exponent ("12", "-3", "0.5", ".5", "1e6", "2.5E+3").
// Blanks, trailing characters, hexadecimal forms, "inf" and "nan" are not numbers.
struct TNumberText {
  bool isNumber = false;
  bool isWhole = false;  // no non-zero digit after the decimal point once the exponent is applied
  double value = 0;      // infinite when the number is beyond the range of a double
};
TNumberText readNumberText(const char* text);

// Prints "Invalid value for option <option> (<text>): <reason>" and returns false.
bool refuseOptionValue(const char* option, const char* text, const char* reason);

// The number written in the text ("must be a number" otherwise); infinite when it is
// beyond the range of a double.
bool readNumber(const char* option, const char* text, double& value);
// The same, a number beyond the range of a double refused as too large or too small.
bool readFiniteNumber(const char* option, const char* text, double& value);
// The whole number written in the text, in any spelling ("must be a whole number"
// otherwise): "1e6" is 1000000, "12.7" is refused.
bool readWholeNumber(const char* option, const char* text, double& value);

// Checks an already read number (a whole number, an integer part or a floor) against
// [low, high]: "too small, must be at least <low>" or "too large, must be at most <high>".
bool numberInRange(const char* option, const char* text, double number, double low, double high);
// The same, and the number, once in range, stored as an int (bounds within the int range).
bool numberInRange(const char* option, const char* text, double number, double low, double high,
                   int& value);

// readWholeNumber, then numberInRange.
bool wholeNumberInRange(const char* option, const char* text, double low, double high, int& value);

// readNumber, then numberInRange on the floor or on the integer part of the number.
enum class TRounding { floor, integerPart };
bool roundedNumberInRange(const char* option, const char* text, TRounding rounding, double low,
                          double high, int& value);
