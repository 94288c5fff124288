// Every refusal of the parameter-file reader, with its exact message: the checks of
// the file format and the refusals of values that would make the model unusable.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "par_test_util.h"

namespace {

// Keeps the first `lines` lines of a text.
std::string firstLines(const std::string& text, int lines) {
  // Each pass moves pos just past the next newline, so the result keeps its line endings. The text
  // must hold at least `lines` newlines.
  std::size_t pos = 0;
  for (int k = 0; k < lines; ++k) pos = text.find('\n', pos) + 1;
  return text.substr(0, pos);
}

// file builds the text only when the case runs; message is compared byte for byte, trailing
// newlines included.
struct ErrorCase {
  const char* name;
  std::function<std::string()> file;
  std::string message;  // the whole error stream
};

// Applies one change to the default file and renders it, so each case differs from the default in
// one place.
std::string with(const std::function<void(TParText&)>& change) {
  TParText t;
  change(t);
  return t.text();
}

// Formats the prefixed message with its trailing newline, as the reader writes it for the format
// checks.
std::string at(int line, const std::string& what) {
  return "ERROR in file \"test.par\", line " + std::to_string(line) + ": " + what + "\n";
}

// Unlike the format messages, this one carries no file name or line number.
const std::string kSnpMessage =
    "\nERROR: SNP data type is not supported since ver 2.7.\n"
    "       Please use DNA data type to generate SNPs instead (refer to the manual)\n\n"
    "       Aborting computations ...\n\n";

// Line numbers in the expected messages follow the default layout, moved along by each matrix row
// or event line a case inserts.
TEST(ParFileErrors, EachBadFileIsRefusedWithItsMessage) {
  // Line numbers of the default file: 2 deme count, 4-5 deme sizes, 7-8 samples,
  // 10-11 growth, 13 matrix count, 15 event count, 17 chromosomes, 19 block count,
  // 21 first block line (with no matrix and no event).
  const ErrorCase cases[] = {
      {"zero demes", [] { return with([](TParText& t) { t.numDemes = "0 demes"; }); },
       at(2, "the number of demes must be at least 1, read \"0 demes\"")},
      {"negative demes", [] { return with([](TParText& t) { t.numDemes = "-2"; }); },
       at(2, "the number of demes must be at least 1, read \"-2\"")},
      {"no deme count", [] { return with([](TParText& t) { t.numDemes = "two"; }); },
       at(2, "the number of demes must be at least 1, read \"two\"")},
      {"too many demes", [] { return with([](TParText& t) { t.numDemes = "2000000000"; }); },
       at(2, "the number of demes (2000000000) exceeds the limit of 10000")},
      {"demes beyond the file", [] { return with([](TParText& t) { t.numDemes = "3000"; }); },
       at(2, "the file is too short to hold the deme, sample and growth lines of 3000 demes")},
      {"empty file", [] { return std::string("//title only\n\n  \n"); },
       at(4, "the file ends where the number of demes was expected")},
      {"missing deme line", [] { return firstLines(TParText().text(), 4); },
       at(5, "the file ends where the size of deme 1 was expected")},
      {"missing sample line", [] { return firstLines(TParText().text(), 7); },
       at(8, "the file ends where the sample of deme 1 was expected")},
      {"missing growth lines", [] { return firstLines(TParText().text(), 8); },
       at(10, "the file ends where the growth rate of deme 0 was expected")},
      {"missing matrix count", [] { return firstLines(TParText().text(), 11); },
       at(13, "the file ends where the number of migration matrices was expected")},
      {"missing matrix row",
       [] {
         return firstLines(with([](TParText& t) {
                             t.numMatrices = "1";
                             t.matrices = {{"0 0.001", "0.001 0"}};
                           }),
                           15);
       },
       at(16, "the file ends where row 1 of migration matrix 0 was expected")},
      {"missing event line",
       [] { return firstLines(with([](TParText& t) { t.numEvents = "2 events"; }), 15); },
       at(16, "the file ends where historical event 1 of 2 was expected")},
      {"missing chromosome line", [] { return firstLines(TParText().text(), 15); },
       at(17, "the file ends where the number of independent chromosomes was expected")},
      {"missing block count", [] { return firstLines(TParText().text(), 17); },
       at(19, "the file ends where the number of linkage blocks of structure 1 was expected")},
      {"missing block line", [] { return firstLines(TParText().text(), 20); },
       at(21, "the file ends where block line 1 of structure 1 was expected")},
      {"short matrix row",
       [] {
         return with([](TParText& t) {
           t.numMatrices = "1";
           t.matrices = {{"0 0.001", "0.002"}};
         });
       },
       at(16, "row 1 of migration matrix 0 needs 2 rates, only 1 could be read from \"0.002\"")},
      {"word in a matrix row",
       [] {
         // The row has two tokens, but only the leading 0 counts as a rate.
         return with([](TParText& t) {
           t.numMatrices = "1";
           t.matrices = {{"0 abc", "0 0"}};
         });
       },
       at(15, "row 0 of migration matrix 0 needs 2 rates, only 1 could be read from \"0 abc\"")},
      {"source not a deme",
       [] {
         // With 2 demes the valid numbers are 0 and 1, so source 2 is refused.
         return with([](TParText& t) {
           t.numEvents = "1";
           t.events = {"100 2 0 1 1 0 0"};
         });
       },
       at(16, "event no.1: source deme 2 is not a deme of the model (0 to 1)")},
      {"sink not a deme",
       [] {
         // The same range check refuses the negative sink -1.
         return with([](TParText& t) {
           t.numEvents = "1";
           t.events = {"100 0 -1 1 1 0 0"};
         });
       },
       at(16, "event no.1: sink deme -1 is not a deme of the model (0 to 1)")},
      {"event time out of range",
       [] {
         // 1e30 cannot be held as the integer time, so it is refused here, while the event tests
         // show negative times set to 0.
         return with([](TParText& t) {
           t.numEvents = "1";
           t.events = {"1e30 0 1 0 1 0 0"};
         });
       },
       at(16, "event no.1: time \"1e30\" is out of range")},
      {"negative deme size", [] { return with([](TParText& t) { t.demes[0] = "-100"; }); },
       at(4, "the size of deme 0 is negative: \"-100\"")},
      {"huge deme size", [] { return with([](TParText& t) { t.demes[1] = "1e30"; }); },
       at(5, "the size of deme 1 is out of range: \"1e30\"")},
      {"negative sample size", [] { return with([](TParText& t) { t.samples[1] = "-3"; }); },
       at(8, "the sample size of deme 1 must be 0 or more, read \"-3\"")},
      {"negative sample age", [] { return with([](TParText& t) { t.samples[0] = "10 -50"; }); },
       at(7, "the sample age of deme 0 is negative, read \"10 -50\"")},
      {"huge sample age", [] { return with([](TParText& t) { t.samples[0] = "10 1e300"; }); },
       at(7, "the sample age of deme 0 is out of range, read \"10 1e300\"")},
      {"total sample too large",
       [] { return with([](TParText& t) {
              t.samples = {"60000000", "60000000"};
            }); },
       at(8,
          "the total sample size exceeds the limit of 100000000 gene copies, read \"60000000\"")},
      {"negative sfspool", [] { return with([](TParText& t) { t.demes[0] = "1000 sfspool -1"; }); },
       at(4, "the sfspool number of deme 0 must be 0 or more, read \"-1\"")},
      {"negative matrix count", [] { return with([](TParText& t) { t.numMatrices = "-1"; }); },
       at(13, "the number of migration matrices must be 0 or more, read \"-1\"")},
      {"matrices beyond the file",
       [] { return with([](TParText& t) { t.numMatrices = "1000000"; }); },
       at(13, "the file is too short to hold 1000000 migration matrices of 2 x 2 rates")},
      {"negative event count", [] { return with([](TParText& t) { t.numEvents = "-2"; }); },
       at(15, "the number of historical events must be 0 or more, read \"-2\"")},
      {"no chromosome", [] { return with([](TParText& t) { t.chroms = "0"; }); },
       at(17, "the number of independent chromosomes must be at least 1, read \"0\"")},
      {"structures beyond the file",
       [] { return with([](TParText& t) { t.chroms = "2000000000 1"; }); },
       at(17, "the file is too short to hold the 2000000000 chromosome structures it announces")},
      {"negative number of sites",
       [] { return with([](TParText& t) { t.structures[0].second[0] = "dna -5 0 1e-7"; }); },
       at(21, "the number of sites of block line 1 of structure 1 must be 0 or more, read \"-5\"")},
      {"too many sites",
       [] {
         return with([](TParText& t) {
           t.structures = {{"2", {"STANDARD 9e18 0 0", "STANDARD 9e18 0 0"}}};
         });
       },
       at(22, "structure 1 holds more sites than can be numbered")},
      // The checks whose messages are part of the file format's documentation.
      {"two demes to connect",
       [] {
         // Two demes both ask for a connection. The message is matched exactly as the reader
         // prints it, with no file or line prefix.
         return with([](TParText& t) {
           t.demes = {"1000 connectionscan", "1000 findbestconnection"};
         });
       },
       "Impossible to connect population 1 to existing ones2as another one has already been "
       "selected. Exiting program\n"},
      {"bottleneck between demes",
       [] {
         // An instantaneous bottleneck here goes from deme 0 to deme 1, so source and sink differ.
         return with([](TParText& t) {
           t.numEvents = "1";
           t.events = {"500 0 1 0 0.01 0 0 instbot"};
         });
       },
       "ERROR in event no.1: (instantaneous bottleneck): source and sink are different. Exiting "
       "program\n"},
      {"bottleneck of intensity 0",
       [] {
         // The intensity is the new-size column, here 0.
         return with([](TParText& t) {
           t.numEvents = "1";
           t.events = {"500 0 0 0 0 0 0 instbot"};
         });
       },
       "ERROR in event no.1: Instantaneous bottleneck intensity must be larger than zero. Exiting "
       "program\n"},
      {"matrix 2 of two",
       [] {
         // The two matrices are numbered 0 and 1, so the second event's matrix 2 is refused and
         // the report names event no.2.
         return with([](TParText& t) {
           t.numMatrices = "2";
           t.matrices = {{"0 0", "0 0"}, {"0 0", "0 0"}};
           t.numEvents = "2";
           t.events = {"100 0 1 0 1 0 1", "200 0 1 0 1 0 2"};
         });
       },
       "ERROR in event no.2: Specified migration matrix does not exist!. Exiting program\n"},
      {"matrix 1 without matrices",
       [] {
         // With no matrices defined, matrix 1 is refused, while events naming matrix 0 are
         // accepted elsewhere in these tests.
         return with([](TParText& t) {
           t.numEvents = "1";
           t.events = {"100 0 1 0 1 0 1"};
         });
       },
       "ERROR in event no.1: Specified migration matrix does not exist!. Exiting program\n"},
      {"matrix -1",
       [] {
         // A written -1 is refused as a matrix number, even though the keep keyword reads to
         // matrix -1 in the event tests.
         return with([](TParText& t) {
           t.numEvents = "1";
           t.events = {"100 0 1 0 1 0 -1"};
         });
       },
       "ERROR in event no.1: Specified migration matrix does not exist!. Exiting program\n"},
      {"SNP block", [] { return with([](TParText& t) { t.structures[0].second[0] = "SNP 10"; }); },
       kSnpMessage},
      {"FREQ without spectra",
       [] { return with([](TParText& t) { t.structures[0].second[0] = "FREQ 1 0 1e-8"; }); },
       "\nError: FREQ data type is meaningless if one does not define -d or -m options in command "
       "line.\n       Check your input file...\n\n"},
      {"block line naming no type",
       [] {
         // The second line has no type word, so only one block is listed against the announced 2.
         return with([](TParText& t) { t.structures = {{"2", {"DNA 10 0 1e-7", "10 0 1e-7"}}}; });
       },
       "Number of listed linkage blocks (1) does not correspond to that mentioned in input file "
       "(2). Check your input file. \nExiting program... !\n"},
      {"negative block count",
       [] { return with([](TParText& t) { t.structures[0].first = "-1"; }); },
       "Number of listed linkage blocks (0) does not correspond to that mentioned in input file "
       "(-1). Check your input file. \nExiting program... !\n"},
      {"bottleneck with recombination",
       [] {
         // The recombination rate of 1e-8 on the DNA block is what rules out the instbot event.
         return with([](TParText& t) {
           t.numEvents = "1";
           t.events = {"500 0 0 0 0.5 0 0 instbot"};
           t.structures[0].second[0] = "DNA 100 1e-8 1e-7";
         });
       },
       "\nError: Instantaneous bottlenecks  are not allowed in presence of recombination. Please "
       "modify your input file\n\n"},
  };
  // Each case starts from a reset console format, quiet switches and fresh settings, so no state
  // carries between cases. The file must be refused and the error stream must equal message
  // exactly.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetConsoleFormat();
    TRunSwitches switches = quietSwitches();
    TSimSettings s(switches);
    std::string err;
    EXPECT_FALSE(readText(s, c.file(), &err));
    EXPECT_EQ(err, c.message);
  }
}

// A stream already in a failed state is refused with nothing written to either stream.
TEST(ParFileErrors, FailedStreamIsRefusedSilently) {
  resetConsoleFormat();
  TRunSwitches switches = quietSwitches();
  TSimSettings s(switches);
  std::istringstream in(TParText().text());
  in.setstate(std::ios::failbit);
  TCapture capture;
  EXPECT_FALSE(s.readInputFile(in, true, 0, false));
  EXPECT_EQ(capture.err.str(), "");
  EXPECT_EQ(capture.out.str(), "");
}

}  // namespace
