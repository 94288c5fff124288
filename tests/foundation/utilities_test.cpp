// Integer checks, number conversion and directory helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "foundation/exception.h"
#include "foundation/utilities.h"

namespace {

// Only an optional sign followed by at least one digit passes; leading zeros are allowed. Blanks,
// a decimal point, an exponent, a lone sign and trailing text all fail.
TEST(Utilities, IsInteger) {
  for (const char* yes : {"12", "-3", "+0", "007"}) EXPECT_TRUE(isInteger(yes)) << yes;
  for (const char* no : {"", " 12", "12x", "1e4", "+", "-", "1.0", "abc"})
    EXPECT_FALSE(isInteger(no)) << no;
}

// The casts these checks guard are defined exactly when the truncated value fits.
TEST(Utilities, IntegerRanges) {
  // Each row gives a double and whether fitsInt and fitsInt64 accept it. Fractions that truncate
  // onto a limit still fit, while the first value past a limit, infinity and NaN do not.
  const struct {
    double value;
    bool isInt, isInt64;
  } cases[] = {
      {0, true, true},
      {-2147483648.0, true, true},
      {-2147483648.9, true, true},  // truncates to INT_MIN
      {-2147483649.0, false, true},
      {2147483647.9, true, true},  // truncates to INT_MAX
      {2147483648.0, false, true},
      {-9223372036854775808.0, false, true},
      {9223372036854775808.0, false, false},
      {-1e19, false, false},
      {std::numeric_limits<double>::infinity(), false, false},
      {std::numeric_limits<double>::quiet_NaN(), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitsInt(c.value), c.isInt) << c.value;
    EXPECT_EQ(fitsInt64(c.value), c.isInt64) << c.value;
  }
}

TEST(Utilities, ConvertStringToDouble) {
  // The leading number is parsed and the rest ignored. Text with no number gives 0 rather than an
  // error. An out-of-range value throws a TException whose message is the second argument and
  // whose severity is ERROR_EXCEPTION.
  EXPECT_DOUBLE_EQ(convert_string_to_double("2.5e-3xyz", "ctx"), 2.5e-3);
  EXPECT_DOUBLE_EQ(convert_string_to_double("junk", "ctx"), 0.0);
  try {
    convert_string_to_double("1e999", "too big");
    FAIL() << "no exception";
  } catch (const TException& e) {
    EXPECT_EQ(e.message.str(), "too big");
    EXPECT_EQ(e.severity, ERROR_EXCEPTION);
  }
}

TEST(Utilities, MakeDirAndCheck) {
  std::string dir = std::string(ORV_SCRATCH) + "_utilities_dir";
  // The directory is removed first so that a leftover from an earlier run cannot make the first
  // check pass.
  std::remove(dir.c_str());
  EXPECT_FALSE(checkDirExist(dir.c_str()));
  makeDir(dir.c_str());
  EXPECT_TRUE(checkDirExist(dir.c_str()));
  makeDir(dir.c_str());  // existing: nothing happens
  EXPECT_TRUE(checkDirExist(dir.c_str()));
  std::remove(dir.c_str());
}

}  // namespace
