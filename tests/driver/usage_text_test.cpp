// The help screen: its length, its banner and lines users quote.
#include <gtest/gtest.h>

#include <string>

#include "driver/option_table.h"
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
  // The default of -k, as the messages about too many sites give it.
  EXPECT_EQ(lines[40], "                           are created. Default value is 100000");
  EXPECT_EQ(lines[54],
            "                           likelihood computation (default = 1, but value can be < "
            "1. e.g  0.5)");
  EXPECT_EQ(lines[81],
            " -z   --finalRange 0.01  : Proportion of the initial search range remaining in the "
            "last cycle (default is 1)");
}

// Options added since are printed after the 82 lines, which stay as they were.
TEST(UsageText, AddedOptionsFollowTheOriginalLines) {
  AnyOption parser;
  addUsageText(parser);
  ::testing::internal::CaptureStdout();
  parser.printUsage();
  const std::string help = ::testing::internal::GetCapturedStdout();
  const std::size_t original = help.find(usageLines().back());
  const std::size_t added =
      help.find("      --vcf              : writes the DNA of each simulation");
  ASSERT_NE(original, std::string::npos);
  ASSERT_NE(added, std::string::npos);
  EXPECT_GT(added, original);
  EXPECT_EQ(help.substr(added).find('\n'), addedUsageLines()[0].size());
}

}  // namespace
