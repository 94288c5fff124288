// The help screen: its length, its banner and lines users quote.
#include <gtest/gtest.h>

#include <string>

#include "driver/usage_text.h"

namespace {

TEST(UsageText, LinesAndBanner) {
  const auto& lines = usageLines();
  ASSERT_EQ(lines.size(), 82u);
  EXPECT_EQ(bannerLine(), std::string("Orvenna1 (ver 1.0.0 - ") + kBuildDate + ")");
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], bannerLine());
  EXPECT_EQ(lines[3], "Usage:");
  EXPECT_EQ(lines[5], " -h  --help              : prints this help ");
  // Still says 10000 although the default is 100000: the text is kept as users know it.
  EXPECT_EQ(lines[40], "                           are created. Default value is 10000");
  EXPECT_EQ(lines[54],
            "                           likelihood computation (default = 1, but value can be < "
            "1. e.g  0.5)");
  EXPECT_EQ(lines[81],
            " -z   --finalRange 0.01  : Proportion of the initial search range remaining in the "
            "last cycle (default is 1)");
}

}  // namespace
