// What the reader refuses or warns about beyond the format's own checks: numbers that
// are no numbers or lie outside their range, sizes that growth or an event would take
// beyond what is simulated, counts that do not match their lines, words that are not
// keywords, and long or unprintable lines in messages.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "par_test_util.h"

namespace {

// Applies one change to the default file and returns its text.
std::string with(const std::function<void(TParText&)>& change) {
  TParText t;
  change(t);
  return t.text();
}

// No trailing newline: the test compares single lines split from the error stream.
std::string at(int line, const std::string& what) {
  return "ERROR in file \"test.par\", line " + std::to_string(line) + ": " + what;
}

// Warnings share that format, with WARNING in place of ERROR.
std::string warningAt(int line, const std::string& what) {
  return "WARNING in file \"test.par\", line " + std::to_string(line) + ": " + what;
}

std::function<void(TParText&)> oneEvent(const std::string& line) {
  return [line](TParText& t) {
    t.numEvents = "1";
    t.events = {line};
  };
}

std::function<void(TParText&)> block(const std::string& line) {
  return [line](TParText& t) { t.structures[0].second[0] = line; };
}

const std::string kDemeKeywords =
    " is not a keyword of a deme line and is ignored (keywords: sfspool <pool number>, "
    "connectionscan, findbestconnection, nopossibleconnection)";
const std::string kEventKeywords =
    " is not a keyword of an event line and is ignored (keywords: instbot, absoluteresize, "
    "recordadmorigin)";
// Starts with the parenthesis that closes the quoted count, so each case writes the count just
// before it.
const std::string kMismatch = ") does not match the lines that follow it";

// Only the first error line and the warning lines are checked. A case that lists no warnings
// expects none.
struct FaultCase {
  const char* name;
  std::function<void(TParText&)> change;
  std::string error;  // first error line; empty when the file is accepted
  std::vector<std::string> warnings = {};
};

// Some outcomes in the table are worth noting. Inf as a sample size is taken as a number and fails
// the total limit, and sfspool=3e9 is read like sfspool 3e9. After the unknown word sfspol, the
// following 0 is warned about on its own. A word where keep or nomig may stand is refused, but
// after all seven values it only draws a warning. A long bad value is quoted as its first 60
// characters, with the control byte shown as \x01 and ... appended.
TEST(ParFileFaults, EachFaultIsReportedAtItsLine) {
  // Line numbers of the default file: 2 deme count, 4-5 deme sizes, 7-8 samples,
  // 10-11 growth, 13 matrix count, 15 event count, 17 chromosomes, 19 block count,
  // 21 first block line; with one event line it is line 16 and the rest moves by one.
  const FaultCase cases[] = {
      // Required numbers that are no numbers.
      {"sample size word", [](TParText& t) { t.samples[0] = "abc"; },
       at(7, "the sample size of deme 0 is not a number, read \"abc\"")},
      {"sample size nan", [](TParText& t) { t.samples[1] = "nan"; },
       at(8, "the sample size of deme 1 is not a number, read \"nan\"")},
      {"sample size inf", [](TParText& t) { t.samples[0] = "inf"; },
       at(7, "the total sample size exceeds the limit of 100000000 gene copies, read \"inf\"")},
      {"sample age word", [](TParText& t) { t.samples[0] = "10 old"; },
       at(7, "the sample age of deme 0 is not a number, read \"old\"")},
      {"deme size nan", [](TParText& t) { t.demes[1] = "nan"; },
       at(5, "the size of deme 1 is not a number, read \"nan\"")},
      {"growth rate word", [](TParText& t) { t.growth[0] = "fast"; },
       at(10, "the growth rate of deme 0 is not a number, read \"fast\"")},
      {"matrix count word", [](TParText& t) { t.numMatrices = "none"; },
       at(13, "the number of migration matrices is not a number, read \"none\"")},
      {"block count word", [](TParText& t) { t.structures[0].first = "abc"; },
       at(19, "the number of linkage blocks of structure 1 is not a number, read \"abc\"")},
      {"recombination rate word", block("DNA 1000 abc 2.5e-8 0.33"),
       at(21,
          "the recombination rate of block line 1 of structure 1 is not a number, read \"abc\"")},
      {"event time word", oneEvent("abc 0 1 0 1 0 0"),
       at(16, "event no.1: time \"abc\" is not a number")},
      {"short event line", oneEvent("2000 1 0"),
       at(16,
          "event no.1: the line ends before the migrants (an event line holds time, source, "
          "sink, migrants, new size, new growth rate and migration matrix)")},
      {"empty sample line", [](TParText& t) { t.samples[1] = ""; },
       at(8, "the sample of deme 1 is missing: the line is empty")},

      // Values outside their meaningful range.
      {"negative mutation rate", block("DNA 100 0 -1e-7"),
       at(21,
          "the mutation rate of block line 1 of structure 1 must be from 0 to 1, read "
          "\"-1e-7\"")},
      {"mutation rate 1e300", block("DNA 1000 0 1e300 0.33"),
       at(21,
          "the mutation rate of block line 1 of structure 1 must be from 0 to 1, read "
          "\"1e300\"")},
      {"transition rate -1", block("DNA 100 0 1e-7 -1"),
       at(21,
          "the transition rate of block line 1 of structure 1 must be from 0 to 1, read "
          "\"-1\"")},
      {"transition rate nan", block("DNA 100 0 1e-7 nan"),
       at(21, "the transition rate of block line 1 of structure 1 is not a number, read \"nan\"")},
      {"transition rate 1e300", block("DNA 100 0 1e-7 1e300"),
       at(21,
          "the transition rate of block line 1 of structure 1 must be from 0 to 1, read "
          "\"1e300\"")},
      {"too many sites", block("STANDARD 1e19 0 0"),
       at(21,
          "the number of sites of block line 1 of structure 1 is too large, read \"1e19\" "
          "(at most 9223372036854775807)")},
      {"migration rate 2^63",
       [](TParText& t) {
         // A rate of 2^63 is far above 1; it is reported at row 0's line, 15, for the rate to deme
         // 1.
         t.numMatrices = "1";
         t.matrices = {{"0 9223372036854775808", "0 0"}};
       },
       at(15,
          "row 0 of migration matrix 0: the rate to deme 1 must be from 0 to 1, read "
          "\"9223372036854775808\"")},
      {"migration rate beyond doubles",
       [](TParText& t) {
         // 1e400 overflows a double, yet it is reported as outside 0 to 1, not as a non-number.
         t.numMatrices = "1";
         t.matrices = {{"0 0", "1e400 0"}};
       },
       at(16,
          "row 1 of migration matrix 0: the rate to deme 0 must be from 0 to 1, read "
          "\"1e400\"")},
      {"inbreeding coefficient 1.5", [](TParText& t) { t.samples[0] = "10 0 1.5"; },
       at(7, "the inbreeding coefficient of deme 0 must be from 0 to 1, read \"1.5\"")},
      {"migrants 1.5", oneEvent("100 0 1 1.5 1 0 0"),
       at(16, "event no.1: migrants \"1.5\" is out of range (0 to 1)")},
      {"event size 2^31", oneEvent("100 0 1 0 2147483648 0 0"),
       at(16, "event no.1: new size \"2147483648\" is too large (at most 2147483647)")},
      {"absolute size 2^31", oneEvent("100 0 1 0 2147483648 0 0 absoluteresize"),
       at(16, "event no.1: new size \"2147483648\" is too large (at most 2147483647)")},
      {"negative event size", oneEvent("100 0 1 0 -1 0 0"),
       at(16, "event no.1: new size \"-1\" is out of range (0 or more)")},

      // Growth: the size going back in time must stay within what is simulated until an
      // event stops the growth, or for ever when none does.
      {"growth for ever", [](TParText& t) { t.growth[1] = "0.001"; },
       at(11,
          "the growth rate of deme 1 (0.001) makes its size grow without bound going back "
          "in time: no later event gives deme 1 another growth rate or moves all its "
          "lineages away")},
      {"growth 1e10 before its event",
       [](TParText& t) {
         t.growth[1] = "1e10";
         oneEvent("2000 0 1 0 1 0 0")(t);
       },
       at(11,
          "the growth rate of deme 1 (1e+10) takes its size beyond 3.40282e+44 gene "
          "copies, the largest size the simulation holds, at generation 9.56306e-09, "
          "before any event stops its growth")},
      {"growth set by an event", oneEvent("100 1 1 0 1 1e10 0"),
       at(16,
          "the growth rate of deme 1 (1e+10) makes its size grow without bound going back "
          "in time: no later event gives deme 1 another growth rate or moves all its "
          "lineages away")},
      {"growth stopped by an event",
       [](TParText& t) {
         // The event's growth rate 0 stops growth 0.001 at generation 2000, when the size is about
         // 1000 × e^2 ≈ 7389, so the file is accepted.
         t.growth[1] = "0.001";
         oneEvent("2000 0 1 0 1 0 0")(t);
       },
       ""},
      {"growing deme emptied by an event",
       [](TParText& t) {
         // Migrants 1 from deme 1 to deme 0 move all its lineages away, which ends the growth
         // check just as a new rate would.
         t.growth[1] = "0.001";
         oneEvent("2000 1 0 1 1 0 0")(t);
       },
       ""},
      {"shrinking deme", [](TParText& t) { t.growth[1] = "-0.5"; }, ""},

      // Counts: too large, and counts that do not match the lines after them.
      {"chromosomes 2^31", [](TParText& t) { t.chroms = "2147483648"; },
       at(17,
          "the number of independent chromosomes is too large, read \"2147483648\" (at most "
          "2147483647)")},
      {"events 3e9", [](TParText& t) { t.numEvents = "3e9"; },
       at(15, "the number of historical events is too large, read \"3e9\" (at most 2147483647)")},
      {"sfspool 2^31 - 1", [](TParText& t) { t.demes[0] = "10000 sfspool 2147483647"; },
       at(4,
          "the sfspool number of deme 0 is too large, read \"2147483647\" (at most 1: pools "
          "are numbered from 0, one deme or more each)")},
      {"sfspool 3e9", [](TParText& t) { t.demes[1] = "10000 sfspool=3e9"; },
       at(5,
          "the sfspool number of deme 1 is too large, read \"3e9\" (at most 1: pools are "
          "numbered from 0, one deme or more each)")},
      {"sfspool without number", [](TParText& t) { t.demes[0] = "10000 sfspool"; },
       at(4, "the sfspool number of deme 0 is missing")},
      {"more demes than lines", [](TParText& t) { t.numDemes = "3"; },
       at(6,
          "a comment line stands where the size of deme 2 belongs: the number of demes on "
          "line 2 (3" +
              kMismatch)},
      {"fewer demes than lines", [](TParText& t) { t.numDemes = "1"; },
       at(5, "\"1000\" stands where a comment line belongs: the number of demes on line 2 (1" +
                 kMismatch)},
      {"more events than lines",
       [](TParText& t) {
         t.numEvents = "2";
         t.events = {"100 0 1 0 1 0 0"};
       },
       at(17,
          "a comment line stands where historical event 2 of 2 belongs: the number of "
          "historical events on line 15 (2" +
              kMismatch)},
      {"fewer events than lines",
       [](TParText& t) {
         t.numEvents = "1";
         t.events = {"100 0 1 0 1 0 0", "200 0 1 0 1 0 0"};
       },
       at(17,
          "\"200 0 1 0 1 0 0\" stands where a comment line belongs: the number of "
          "historical events on line 15 (1" +
              kMismatch)},
      {"fewer blocks than lines",
       [](TParText& t) {
         // There are two structures, and the first announces one block but lists two. The extra
         // line at 22 takes the place of the next structure's comment and is an error.
         t.chroms = "2 1";
         t.structures = {{"1", {"DNA 10 0 1e-7", "DNA 20 0 1e-7"}}, {"1", {"DNA 10 0 1e-7"}}};
       },
       at(22,
          "\"DNA 20 0 1e-7\" stands where a comment line belongs: the number of linkage "
          "blocks of structure 1 on line 19 (1" +
              kMismatch)},
      {"fewer blocks than lines in the last structure",
       [](TParText& t) {
         // In the last structure the extra line displaces nothing after it, so it only draws a
         // warning and the file is accepted.
         t.structures = {{"1", {"DNA 10 0 1e-7", "DNA 20 0 1e-7"}}};
       },
       "",
       {warningAt(22,
                  "\"DNA 20 0 1e-7\" follows the last block line and is not read: the "
                  "number of linkage blocks of structure 1 on line 19 (1) may be too small")}},

      // Words where keywords may stand: warned about and ignored, or refused where a
      // value is required.
      {"misspelt sfspool",
       [](TParText& t) { t.demes[0] = "1000 sfspol 0"; },
       "",
       {warningAt(4, "\"sfspol\"" + kDemeKeywords), warningAt(4, "\"0\"" + kDemeKeywords)}},
      {"misspelt absoluteresize",
       oneEvent("100 0 1 0 5000 0 0 absoluteresise"),
       "",
       {warningAt(16, "\"absoluteresise\"" + kEventKeywords)}},
      {"misspelt nomig after the values",
       oneEvent("100 0 1 0 1 0 0 nomgi"),
       "",
       {warningAt(16, "\"nomgi\"" + kEventKeywords)}},
      {"misspelt nomig as the matrix", oneEvent("100 0 1 0 1 0 nomgi"),
       at(16, "event no.1: migration matrix \"nomgi\" is neither a number nor keep or nomig")},
      {"misspelt keep as the growth rate", oneEvent("100 0 1 0 1 keeep 0"),
       at(16, "event no.1: new growth rate \"keeep\" is neither a number nor keep")},
      {"misspelt outexp",
       block("FREQ 1 0 2e-8 outxp"),
       "",
       {warningAt(21,
                  "\"outxp\" is not a keyword of a FREQ block line and is ignored "
                  "(keywords: OUTEXP)")}},

      // A bad value is quoted as a short, printable excerpt.
      {"long unprintable value",
       [](TParText& t) { t.demes[0] = "abc\x01" + std::string(100, 'x'); },
       at(4,
          "the size of deme 0 is not a number, read \"abc\\x01" + std::string(56, 'x') + "...\"")},
  };
  // Each case reads into fresh settings, and the captured error stream is split into lines. Every
  // warning is kept in order but only the first error, so later errors of a refused file go
  // unchecked, while a missing or extra warning fails the case.
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetConsoleFormat();
    TRunSwitches switches = quietSwitches();
    switches.compDAF = true;  // lets FREQ blocks through
    TSimSettings s(switches);
    std::string err;
    const bool ok = readText(s, with(c.change), &err);
    std::istringstream lines(err);
    std::string line, firstError;
    std::vector<std::string> warnings;
    // rfind at position 0 tests only whether the line starts with the word.
    while (std::getline(lines, line)) {
      if (line.rfind("WARNING", 0) == 0) warnings.push_back(line);
      if (line.rfind("ERROR", 0) == 0 && firstError.empty()) firstError = line;
    }
    // ok must be true exactly when the case expects no error.
    EXPECT_EQ(ok, c.error.empty()) << err;
    EXPECT_EQ(firstError, c.error);
    EXPECT_EQ(warnings, c.warnings);
  }
}

// A line is read whole, however long: a matrix row of thousands of rates is about
// 250 KB.  Here blanks that cleaning removes make the row that long.
TEST(ParFileFaults, LinesOfAnyLength) {
  // Stored rates are scaled by kCTTimeUnit. Reading both rates of row 0 across the long gap shows
  // the line was not cut short.
  resetConsoleFormat();
  const TRunSwitches switches = quietSwitches();
  TParText t;
  t.numMatrices = "1";
  t.matrices = {{"0" + std::string(250000, ' ') + "0.001", "0.002 0"}};
  TSimSettings s(switches);
  std::string err;
  ASSERT_TRUE(readText(s, t.text(), &err)) << err;
  // Indices are matrix 0, row 0, then the rate to deme 1.
  EXPECT_DOUBLE_EQ(s.migrMatrices[0][0][1], 0.001 * kCTTimeUnit);
  EXPECT_DOUBLE_EQ(s.migrMatrices[0][1][0], 0.002 * kCTTimeUnit);
}

}  // namespace
