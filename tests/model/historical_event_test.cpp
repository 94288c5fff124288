// Event lines: values, keywords, out-of-range values, exact times and printing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/historical_event.h"
#include "model/time_unit.h"

namespace {

// Reads a single line through the stream extraction alone, so the checks below see only what
// operator>> sets on a default-constructed event.
THistoricalEvent parse(const std::string& line) {
  std::istringstream in(line);
  THistoricalEvent e;
  in >> e;
  return e;
}

TEST(HistoricalEvent, ReadsValuesAndKeywords) {
  // Each row lists the fields expected from its line. The rows trace the reading rules: keep
  // leaves growth 0 and matrix -1 with the keep flags set, a negative time such as -5 becomes 0,
  // and 1e3 is read as 1000. Keywords match in any case, and instbot after // is not read. Source
  // 1.9 reads as 1, sink abc as 0 and migrants 0.5x as 0.5.
  struct Case {
    const char* line;
    int64_t time;
    int source, sink;
    double migrants, newSize, growth;
    int matrix;
    bool keepGrowth, keepMatrix, noMig, instbot, absolute, admix;
  } cases[] = {
      {"2000 1 0 1 1 0 0", 2000, 1, 0, 1, 1, 0, 0, false, false, false, false, false, false},
      {"2000 1 0 0.3 1 keep keep", 2000, 1, 0, 0.3, 1, 0, -1, true, true, false, false, false,
       false},
      {"500 0 0 0 0.01 0 0 instbot", 500, 0, 0, 0, 0.01, 0, 0, false, false, false, true, false,
       false},
      {"100 0 1 0.2 1 0 nomig", 100, 0, 1, 0.2, 1, 0, 0, false, false, true, false, false, false},
      {"-5 0 1 0 1 0 0", 0, 0, 1, 0, 1, 0, 0, false, false, false, false, false, false},
      {"1e3 1 0 0 2 -0.01 1", 1000, 1, 0, 0, 2, -0.01, 1, false, false, false, false, false, false},
      {"  10  0\t1 0 5000 KEEP Keep AbsoluteResize // comment instbot", 10, 0, 1, 0, 5000, 0, -1,
       true, true, false, false, true, false},
      {"7 2 0 0.1 1 0 0 recordadmorigin INSTBOT", 7, 2, 0, 0.1, 1, 0, 0, false, false, false, true,
       false, true},
      {"3 1.9 abc 0.5x 1", 3, 1, 0, 0.5, 1, 0, 0, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    THistoricalEvent e = parse(c.line);
    EXPECT_EQ(e.time, c.time);
    // timeCT is the integer time divided by kCTTimeUnit, e.g. 1000 / kCTTimeUnit for the 1e3 row.
    EXPECT_DOUBLE_EQ(e.timeCT, static_cast<double>(c.time) / kCTTimeUnit);
    EXPECT_EQ(e.source, c.source);
    EXPECT_EQ(e.sink, c.sink);
    EXPECT_DOUBLE_EQ(e.migrants, c.migrants);
    EXPECT_DOUBLE_EQ(e.newSize, c.newSize);
    EXPECT_DOUBLE_EQ(e.newGrowthRate, c.growth);
    EXPECT_EQ(e.newMigrMatrix, c.matrix);
    EXPECT_EQ(e.keepGrowthRate, c.keepGrowth);
    EXPECT_EQ(e.keepMigrMatrix, c.keepMatrix);
    EXPECT_EQ(e.noMigration, c.noMig);
    EXPECT_EQ(e.instantBottleneck, c.instbot);
    EXPECT_EQ(e.absoluteResize, c.absolute);
    EXPECT_EQ(e.recordAdmixOrigin, c.admix);
    // No line read from text activates a sample.
    EXPECT_FALSE(e.activatesSample);
  }
}

TEST(HistoricalEvent, RefusesValuesItsFieldsCannotHold) {
  // Each line puts one value beyond what its field can hold: a time of 1e19 or nan, a source of
  // 3e9, a sink of -3e9, infinite migrants, a size of 1e999 that overflows a double, a nan growth
  // rate and a matrix number of 1e10.
  for (const char* line :
       {"1e19 0 1 0 1 0 0", "nan 0 1 0 1 0 0", "5 3e9 1 0 1 0 0", "5 0 -3e9 0 1 0 0",
        "5 0 1 inf 1 0 0", "5 0 1 0 1e999 0 0", "5 0 1 0 1 nan 0", "5 0 1 0 1 0 1e10"}) {
    THistoricalEvent e;
    my_string problem;
    EXPECT_FALSE(e.readFromCleanLine(line, problem)) << line;
    // Every value in the list is refused with the same out-of-range wording, nan included.
    EXPECT_TRUE(problem.contains("out of range")) << problem.c_str();
  }
  THistoricalEvent e;
  my_string problem;
  // The message quotes the token as written, so 3e9 is not reformatted.
  EXPECT_FALSE(e.readFromCleanLine("5 3e9 1 0 1 0 0", problem));
  EXPECT_EQ(problem.str(), "source deme \"3e9\" is out of range");
  // The range check on time refuses 1e19 but accepts -1e300.
  EXPECT_TRUE(e.readFromCleanLine("-1e300 0 1 0 1 0 0", problem));  // negative times become 0
  EXPECT_EQ(e.time, 0);
}

TEST(HistoricalEvent, SampleActivationKeepsTheExactAgeForOrdering) {
  // The integer time drops the fraction (500.5 gives 500) while timeCT keeps it; source and sink
  // are both the given deme.
  THistoricalEvent a = THistoricalEvent::sampleActivation(3, 500.5);
  EXPECT_EQ(a.time, 500);
  EXPECT_DOUBLE_EQ(a.timeCT, 500.5 / kCTTimeUnit);
  EXPECT_EQ(a.source, 3);
  EXPECT_EQ(a.sink, 3);
  EXPECT_EQ(a.newSize, 1);
  EXPECT_EQ(a.newMigrMatrix, 0);
  EXPECT_TRUE(a.activatesSample);
  // Both events have time 500, yet the file event sorts first, so the ordering does not rest on
  // the integer time alone; the activation's 500.5 makes it the later one.
  THistoricalEvent fileEvent = parse("500 0 1 0 1 0 0");
  EXPECT_TRUE(fileEvent < a);
  EXPECT_FALSE(a < fileEvent);
}

// What each kind of line does, as the reader, the set-up, the convergence analysis and
// the engine ask it.  A sample activation only brings its sample in; a bottleneck keeps
// the size even with absoluteresize, so it never revives its sink.
TEST(HistoricalEvent, SaysWhatItDoes) {
  struct Case {
    // With source equal to sink (1 to 1) nothing moves, even with migrants 1. Migrants 0.3 move
    // lineages but not all of them. Absoluteresize to 500 can revive the sink, but to 0 it cannot.
    // The token 1nomig reads as matrix 1 plus nomig, and keep as growth means no growth change. An
    // event that sets matrix 1 cannot join demes under matrix 1.
    THistoricalEvent event;
    bool moves, movesAll, resizes, revives, bottleneck, growth, setsMatrix, stopsMigration;
    bool joinsUnderMatrix0, joinsUnderMatrix1;
  } cases[] = {
      {parse("100 1 0 1 1 0 0"), true, true, true, false, false, true, true, false, true, true},
      {parse("100 1 0 0.3 1 keep keep"), true, false, true, false, false, false, false, false, true,
       true},
      {parse("100 1 1 1 2 keep 1"), false, false, true, false, false, false, true, false, true,
       false},
      {parse("100 0 1 0 500 keep keep absoluteresize"), false, false, true, true, false, false,
       false, false, true, true},
      {parse("100 0 1 0 0 keep keep absoluteresize"), false, false, true, false, false, false,
       false, false, false, false},
      {parse("100 0 0 0 3 0 keep instbot absoluteresize"), false, false, false, false, true, true,
       false, false, false, false},
      {parse("100 0 1 0 1 keep 1nomig"), false, false, true, false, false, false, true, true, true,
       false},
      {THistoricalEvent::sampleActivation(2, 50), false, false, false, false, false, false, false,
       false, true, true},
  };
  for (const Case& c : cases) {
    const THistoricalEvent& e = c.event;
    SCOPED_TRACE(testing::Message() << e);
    EXPECT_EQ(e.movesLineages(), c.moves);
    EXPECT_EQ(e.movesAllLineages(), c.movesAll);
    EXPECT_EQ(e.resizesSink(), c.resizes);
    EXPECT_EQ(e.canReviveSink(), c.revives);
    EXPECT_EQ(e.isInstantBottleneck(), c.bottleneck);
    EXPECT_EQ(e.changesGrowth(), c.growth);
    EXPECT_EQ(e.setsMatrix(), c.setsMatrix);
    // Passing the event's own matrix as the one in force gives no change in every row, the -1 of
    // keep included.
    EXPECT_EQ(e.changesMatrix(e.newMigrMatrix), false);
    EXPECT_EQ(e.stopsMigration(), c.stopsMigration);
    EXPECT_EQ(e.canJoinDemes(0), c.joinsUnderMatrix0);
    EXPECT_EQ(e.canJoinDemes(1), c.joinsUnderMatrix1);
  }
  // Relative resizes scale the size in force; absolute ones set it in gene copies.
  EXPECT_DOUBLE_EQ(parse("1 0 0 0 2 0 0").newSinkSizeCT(0.5), 1.0);
  // Relative: 2 × 0.5 = 1.0. Absolute: 2000 gene copies become 2000 / kCTTimeUnit, and the size in
  // force (0.5) plays no part.
  EXPECT_DOUBLE_EQ(parse("1 0 0 0 2000 0 0 absoluteresize").newSinkSizeCT(0.5), 2000 / kCTTimeUnit);
}

TEST(HistoricalEvent, Printing) {
  // A sample activation prints only its deme and integer time (300 from 300.25), and keep prints
  // growth 0 and matrix -1. Instbot labels the size Bot. intensity and adds a closing line, but
  // absoluteresize labels it New absolute size even when instbot is also set.
  std::ostringstream out;
  out << THistoricalEvent::sampleActivation(2, 300.25) << "|" << parse("20 1 0 0.5 2 keep keep")
      << "|" << parse("30 0 0 0 0.25 0 0 instbot") << "|"
      << parse("40 0 1 1 1500 0.01 1 absoluteresize instbot");
  EXPECT_EQ(out.str(),
            "\n#Make lineages of deme 2 active at time 300\n|"
            "\n#Time              : 20\n#Source            : 1\n#Sink              : 0"
            "\n#Migrants          : 0.5\n#New relative size : 2\n#New growth rate   : 0"
            "\n#New migr. matrix  : -1|"
            "\n#Time              : 30\n#Source            : 0\n#Sink              : 0"
            "\n#Migrants          : 0\n#Bot. intensity    : 0.25\n#New growth rate   : 0"
            "\n#New migr. matrix  : 0\n#Instantaneous bottleneck\n|"
            "\n#Time              : 40\n#Source            : 0\n#Sink              : 1"
            "\n#Migrants          : 1\n#New absolute size : 1500\n#New growth rate   : 0.01"
            "\n#New migr. matrix  : 1\n#Instantaneous bottleneck\n");
}

}  // namespace
