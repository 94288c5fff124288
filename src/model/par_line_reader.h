// TParLineReader: positional line reader of a parameter file that counts lines,
// knows how much input is left and reports errors with the file name and line number.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <sstream>
#include <string>

#include "foundation/my_string.h"

class TParLineReader {
 public:
  // Takes the whole remaining input of `in`, so that counts read from the file can
  // be checked against what the rest of the file could hold before anything is sized.
  TParLineReader(std::istream& in, const my_string& fileLabel);

  // Consumes one line whatever it holds (the comment lines of the format).
  void skipLine();
  // Reads the next line cleaned of repeated blanks, comments and trailing blanks.
  // At the end of the input it reports that `what` is missing and returns false.
  bool cleanLine(my_string& line, const std::string& what);
  // Reads the next cleaned line and takes its first number as `count`, which must be
  // at least `minimum` (isCountAtLeast); otherwise reports "<what> must be 0 or more"
  // (or "at least <minimum>") with the line's first token, and returns false.
  bool countLine(my_string& line, const std::string& what, int minimum, int& count);
  // Reads raw lines until one holds something other than blanks.
  bool firstNonBlankLine(my_string& line, const std::string& what);

  bool atEnd();
  int64_t remainingBytes() const;
  int lineNumber() const { return lineNo; }  // number of the last line read, from 1

  // "ERROR in file "<name>", line <n>: <what>" and a line end on the error stream.
  void error(const std::string& what) const;
  void errorAt(int line, const std::string& what) const;
  // Reports that the input ended before the line holding `what`.
  void missing(const std::string& what) const;

  bool readable = true;  // false when the input could not be read at all
  std::istringstream text;
  my_string label;
  int lineNo = 0;
};

// Quotes a value for an error message.
std::string quoted(const my_string& value);
std::string quoted(const std::string& value);
