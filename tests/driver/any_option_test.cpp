// The argument forms the option parser accepts, on the real option table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/any_option.h"
#include "driver/option_table.h"

namespace {

struct TParsed {
  AnyOption parser;
  std::vector<std::string> words;
  std::vector<char*> argv;
};

// Parses "orvenna" followed by args with the 48 registered options.
void parse(TParsed& p, const std::vector<std::string>& args) {
  registerOptions(p.parser);
  p.words.push_back("orvenna");
  p.words.insert(p.words.end(), args.begin(), args.end());
  for (std::string& w : p.words) p.argv.push_back(w.data());
  p.argv.push_back(nullptr);
  p.parser.processCommandArgs(static_cast<int>(p.words.size()), p.argv.data());
}

struct TFormCase {
  std::vector<std::string> args;
  const char* option;    // long name queried
  const char* expected;  // value text, nullptr for absent
};

TEST(AnyOption, ArgumentForms) {
  const std::vector<TFormCase> cases = {
      {{"-n10"}, "numsims", "10"},
      {{"-n", "10"}, "numsims", "10"},
      {{"--numsims", "10"}, "numsims", "10"},
      {{"--numsims=10"}, "numsims", "10"},
      {{"-n=10"}, "numsims", "10"},
      {{"-n", "5", "--numsims", "7"}, "numsims", "7"},  // a later occurrence replaces
      {{"--numsims"}, "numsims", nullptr},              // value option as last argument
      {{"-n"}, "numsims", nullptr},
      {{"--numsim", "10"}, "numsims", nullptr},   // misspelt: ignored
      {{"--Numsims", "10"}, "numsims", nullptr},  // names are case-sensitive
      {{"--numsims="}, "numsims", ""},
      {{"--=10"}, "numsims", nullptr},
      {{"-s0"}, "dnatosnp", "0"},
      {{"-y", "-2"}, "resetParam", "-2"},  // negative numbers as separate values
      {{"-i", "-n", "5"}, "ifile", "-n"},  // a separate value is taken whatever it is
      {{"-i", "-n", "5"}, "numsims", nullptr},
      {{"-dn5"}, "numsims", "5"},  // flags, then a value letter with its glued value
      {{"-nd"}, "numsims", "d"},   // a value letter ends the scan
      {{"-nd"}, "dsfs", nullptr},
      {{"-Zd"}, "dsfs", "true"},  // an unknown letter is skipped
      {{"-dq"}, "dsfs", "true"},
      {{"-dq"}, "quiet", "true"},
      {{"-0"}, "removeZeroSFS", "true"},
      {{"--dsfs=no"}, "dsfs", "true"},  // a flag given a value is still set
      {{"-f", "a.def"}, "dFile", nullptr},
      {{"--dFile", "b.def"}, "dFile", "b.def"},
      {{"--logprecision=18"}, "logprecision", "18"},
  };
  for (const TFormCase& c : cases) {
    TParsed p;
    parse(p, c.args);
    std::string label = ::testing::PrintToString(c.args) + " " + c.option;
    const char* value = p.parser.getValue(c.option);
    if (!c.expected) {
      EXPECT_EQ(value, nullptr) << label;
    } else {
      ASSERT_NE(value, nullptr) << label;
      EXPECT_STREQ(value, c.expected) << label;
    }
  }
}

TEST(AnyOption, LettersAndNamesShareASlot) {
  TParsed p;
  parse(p, {"--numsims", "10", "-B", "4", "-q"});
  EXPECT_STREQ(p.parser.getValue('n'), "10");
  EXPECT_STREQ(p.parser.getValue("numBatches"), "4");
  EXPECT_TRUE(p.parser.getFlag('q'));
  EXPECT_TRUE(p.parser.getFlag("quiet"));
  EXPECT_FALSE(p.parser.getFlag("dsfs"));
  EXPECT_EQ(p.parser.getValue("nosuchoption"), nullptr);
  EXPECT_TRUE(p.parser.hasOptions());
}

// Every argument the parser cannot use is listed once, in command-line order, with
// the warning the driver prints for it; what it could use is still taken.
TEST(AnyOption, IgnoredArgumentsAreListed) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> warnings;
  } cases[] = {
      {{"-n", "2", "-q"}, {}},
      {{"--numsim", "10", "stray"},
       {"Warning: unknown option \"--numsim\" ignored",
        "Warning: argument \"10\" ignored: it is the value of no option",
        "Warning: argument \"stray\" ignored: it is the value of no option"}},
      {{"--numsim=10", "--=3", "--", "-"},
       {"Warning: unknown option \"--numsim=10\" ignored",
        "Warning: unknown option \"--=3\" ignored", "Warning: unknown option \"--\" ignored",
        "Warning: unknown option \"-\" ignored"}},
      {{"-Z", "-ZdY", "-dWn5"},
       {"Warning: unknown option \"-Z\" ignored",
        "Warning: unknown option letters \"ZY\" in \"-ZdY\" ignored",
        "Warning: unknown option letter \"W\" in \"-dWn5\" ignored"}},
      {{"-nZ"}, {}},  // Z is the glued value of -n
      {{"-q", "--numsims"}, {"Warning: option \"--numsims\" ignored: no value follows it"}},
      {{"-dn"}, {"Warning: option \"-n\" ignored: no value follows it"}},
      {{"-i", "-n", "5"}, {"Warning: argument \"5\" ignored: it is the value of no option"}},
  };
  for (const auto& c : cases) {
    TParsed p;
    parse(p, c.args);
    std::vector<std::string> warnings;
    for (const AnyOption::TIgnoredArgument& ignored : p.parser.ignoredArguments)
      warnings.push_back(AnyOption::ignoredWarning(ignored));
    EXPECT_EQ(warnings, c.warnings) << ::testing::PrintToString(c.args);
  }
  TParsed used;
  parse(used, {"-Zd", "-dWn5"});
  EXPECT_TRUE(used.parser.getFlag("dsfs"));
  EXPECT_STREQ(used.parser.getValue("numsims"), "5");
  TParsed none;
  parse(none, {});
  EXPECT_FALSE(none.parser.hasOptions());
  EXPECT_TRUE(none.parser.ignoredArguments.empty());
}

TEST(AnyOption, UsageIsPrintedOnce) {
  AnyOption parser;
  parser.addUsage("first");
  parser.addUsage("second");
  ::testing::internal::CaptureStdout();
  parser.printUsage();
  parser.printUsage();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nfirst\nsecond\n\n");
}

}  // namespace
