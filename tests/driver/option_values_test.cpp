// The spellings a numeric option value may take, and which of them are whole numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver/option_values.h"

namespace {

// One row of the table: a text handed to readNumberText and the three answers it must give for it.
struct TSpelling {
  const char* text;
  bool isNumber;
  // Every row that is not a number also expects false here, so a refused text must never report
  // itself as whole.
  bool isWhole;
  double value;  // checked for numbers only
};

TEST(NumberText, SpellingsOfNumbers) {
  // HUGE_VAL from <cmath> is the double infinity; rows whose exponent overflows expect it, with
  // its sign, as the value, and still count as whole.
  const double inf = HUGE_VAL;
  const std::vector<TSpelling> cases = {
      {"12", true, true, 12},
      {"+12", true, true, 12},
      {"-3", true, true, -3},
      {"007", true, true, 7},
      {"0.5", true, false, 0.5},
      {".5", true, false, 0.5},
      {"5.", true, true, 5},
      {"4.000", true, true, 4},
      {"1e6", true, true, 1e6},
      {"1E+6", true, true, 1e6},
      {"2.5e1", true, true, 25},
      {"1.25e1", true, false, 12.5},
      {"1250e-2", true, false, 12.5},
      {"1200e-2", true, true, 12},
      {"1e-3", true, false, 1e-3},
      {"0e-999", true, true, 0},
      {"-0", true, true, 0},
      // Whole or not is decided on the digits, not on the nearest double.
      {"1.0000000000000000001", true, false, 1},
      {"1e99999999999999999999", true, true, inf},
      {"-1e999", true, true, -inf},
      {"", false, false, 0},
      {"-", false, false, 0},
      {".", false, false, 0},
      {"e5", false, false, 0},
      {"1e", false, false, 0},
      {"1e+", false, false, 0},
      {"12abc", false, false, 0},
      {" 5", false, false, 0},
      {"5 ", false, false, 0},
      {"0x10", false, false, 0},
      {"inf", false, false, 0},
      {"nan", false, false, 0},
      {"1.2.3", false, false, 0},
      {"--1", false, false, 0},
  };
  for (const TSpelling& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const TNumberText number = readNumberText(c.text);
    EXPECT_EQ(number.isNumber, c.isNumber);
    EXPECT_EQ(number.isWhole, c.isWhole);
    if (c.isNumber) {
      // Exact comparison, so the parsed double must equal the one the compiler makes from the same
      // literal; 0 and -0 compare equal, so the "-0" row holds with either sign.
      EXPECT_EQ(number.value, c.value);
    }
  }
  // A null pointer must be refused as no number, like the empty text.
  EXPECT_FALSE(readNumberText(nullptr).isNumber);
}

}  // namespace
