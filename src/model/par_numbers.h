// Helpers of the parameter-file reader for numbers read from cleaned lines: the reading
// of one number after another with the reason a read failed, the range checks before a
// value is truncated to an integer field (fitsInt, fitsInt64 of the utilities), and
// tokens for messages.
#pragma once

#include <sstream>
#include <string>

#include "foundation/my_string.h"
#include "foundation/utilities.h"

// True when v truncates to an int of at least `minimum`: the test of the file's counts
// and indices.
inline bool isCountAtLeast(double v, int minimum) {
  return fitsInt(v) && static_cast<int>(v) >= minimum;
}

// The first blank-separated token of a cleaned line (the value a message quotes).
inline std::string firstToken(const std::string& s) {
  return s.substr(0, s.find_first_of(" \t\r"));
}
inline std::string firstToken(const my_string& line) {
  return firstToken(line.str());
}

// The numbers of a cleaned line, read one after the other by the standard stream
// extraction: a number ends where the extraction stops ("1000," reads 1000), and a
// read that finds no number says why.
class TParNumbers {
 public:
  enum Result {
    kRead,        // a finite number
    kEnd,         // nothing left on the line
    kNotANumber,  // a word, or nan
    kOutOfRange   // inf, or beyond the largest double
  };
  explicit TParNumbers(const std::string& line) : in(line) {}

  Result next(double& value);
  // Skips the next blank-separated word (the type word of a block line).
  void skipWord();
  // The next blank-separated word ("" at the end of the line).
  std::string nextWord();
  // What is left of the line, as it stands.
  std::string rest();
  // The blank-separated text of the value last looked at, for messages.
  const std::string& token() const { return lastToken; }

 private:
  std::istringstream in;
  std::string lastToken;
};

// True when the cleaned line starts with a number: a data line of the format.
bool startsWithNumber(const std::string& line);
