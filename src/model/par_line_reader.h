// TParLineReader: positional line reader of a parameter file that counts lines,
// knows how much input is left and reports errors and warnings with the file name and
// line number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "foundation/my_string.h"

// A count read from the file, kept to name it when the lines it announces do not match.
struct TParCount {
  std::string what;  // "the number of demes"
  int line = 0;      // line of the file that gave it
  int64_t value = 0;
};

class TParLineReader {
 public:
  // Reads the rest of `in`.  A stream that can tell its size (a file, a string stream) is
  // read in blocks as the lines are asked for, so a file of any size takes no copy of its
  // text; any other (a named pipe) is taken whole at once.  Either way the reader knows
  // how much input is left, so counts read from it can be checked against what the rest
  // of the file could hold before anything is sized.
  TParLineReader(std::istream& in, const my_string& fileLabel);
  // Reads `text`, which must outlive the reader.
  TParLineReader(const std::string& text, const my_string& fileLabel);
  TParLineReader(const TParLineReader&) = delete;
  TParLineReader& operator=(const TParLineReader&) = delete;

  // Consumes one line whatever it holds (the comment lines of the format).
  void skipLine();
  // Consumes the comment line that follows the lines announced by `series`.  A line
  // there that belongs to that series (by default: one starting with a number) shows
  // that the count is smaller than the lines given: reported, false.
  bool commentAfter(bool (*belongsToSeries)(const std::string&) = nullptr);
  // Reads the next line cleaned of repeated blanks, comments and trailing blanks, of any
  // length.  At the end of the input it reports that `what` is missing and returns false.
  bool cleanLine(std::string& line, const std::string& what);
  // cleanLine for a line of the series announced by `series`, which must hold `what`: a
  // comment line there shows that the count is larger than the lines given, and an
  // empty line holds nothing; both are reported, false.
  bool seriesLine(std::string& line, const std::string& what);
  // Reads the next cleaned line and takes its first number as `count`, which must be
  // at least `minimum` and fit an int; otherwise reports "<what> must be 0 or more" (or
  // "at least <minimum>"), "<what> is too large", "<what> is not a number" or "<what>
  // is missing" with the line's first token, and returns false.
  bool countLine(std::string& line, const std::string& what, int minimum, int& count);
  // Reads raw lines until one holds something other than blanks.
  bool firstNonBlankLine(std::string& line, const std::string& what);

  bool atEnd();
  int64_t remainingBytes() const;
  int lineNumber() const { return lineNo; }  // number of the last line read, from 1

  // "ERROR in file "<name>", line <n>: <what>" and a line end on the error stream.
  void error(const std::string& what) const;
  void errorAt(int line, const std::string& what) const;
  // Reports that the input ended before the line holding `what`.
  void missing(const std::string& what) const;
  // "WARNING in file "<name>", line <n>: <what>" and a line end on the error stream.
  void warning(const std::string& what) const;
  // Warns that `word` of the last line is no keyword of `lineKind` (a deme line, ...)
  // and is ignored, listing the keywords such a line may carry.  Only a warning: files
  // written for other versions may carry words this one does not know.
  void unknownWord(const std::string& word, const std::string& lineKind,
                   const std::string& keywords) const;

  bool readable = true;  // false when the input could not be read at all
  my_string label;
  int lineNo = 0;
  std::string rawLine;  // the last line read, as it stands in the file
  TParCount series;     // the count of the lines being read (demes, events, blocks)

 private:
  void readRawLine();
  // True when a byte is at hand, reading the next block of the input if needed.
  bool available() { return at < size || nextBlock(); }
  bool nextBlock();

  std::istream* source = nullptr;  // read in blocks into `owned`; null once all is at hand
  std::string owned;               // the block being read, or the whole input of a pipe
  const char* bytes = nullptr;     // the input at hand: [bytes, bytes + size)
  std::size_t size = 0;
  std::size_t at = 0;       // the next byte to read
  int64_t total = 0;        // bytes of the input from where the reader started
  int64_t passedBytes = 0;  // bytes of the blocks read before the one at hand
};

// Quotes a value for a message: at most its first 60 bytes, non-printable bytes
// escaped as \xNN, "..." when it goes on.
std::string quoted(const my_string& value);
std::string quoted(const std::string& value);
