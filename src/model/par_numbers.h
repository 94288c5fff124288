// Helpers of the parameter-file reader for numbers read from cleaned lines: the reading
// of one number after another with the reason a read failed, the range checks before a
// value is truncated to an integer field (fitsInt, fitsInt64 of the utilities), and
// tokens for messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The numbers of a cleaned line, read one after the other as the standard stream
// extraction of a double reads them: a number ends where the extraction stops ("1000,"
// reads 1000 and leaves ","), and a read that finds no number says why.  Words are
// separated by the blanks of the C locale (space, \t, \n, \v, \f, \r).
//
// The line is not copied: it must outlive the reader.
class TParNumbers {
 public:
  enum Result {
    kRead,        // a finite number
    kEnd,         // nothing left on the line
    kNotANumber,  // a word, or nan
    kOutOfRange   // inf, or beyond the largest double
  };
  explicit TParNumbers(const std::string& line) : text(line) {}
  TParNumbers(std::string&&) = delete;

  // On kRead sets value; otherwise leaves it as it was.
  Result next(double& value) {
    skipBlanks();
    if (lastIsDecimal && atLastToken()) {
      pos += lastToken.size();
      value = lastValue;
      return kRead;
    }
    return readWord(value);
  }
  // Skips the next blank-separated word (the type word of a block line).
  void skipWord();
  // The next blank-separated word ("" at the end of the line).
  std::string nextWord();
  // What is left of the line, as it stands (up to a NUL byte, which is consumed).
  std::string rest();
  // The blank-separated text of the value last looked at, for messages.
  const std::string& token() const { return lastToken; }

 private:
  // The blanks of the C locale, which end a word of the stream extraction.
  static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  // Moves past blanks; then [pos, wordEnd()) is the next word.
  void skipBlanks() {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
  }
  std::size_t wordEnd() const;
  // True when the next word is lastToken.  A short token followed by a space is compared
  // as one 8-byte word; otherwise byte by byte (the words are short).
  bool atLastToken() const {
    if (lastMask != 0 && text.size() - pos >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + pos, sizeof word);
      if (((word ^ lastWord) & lastMask) == 0) return true;
    }
    const std::size_t length = lastToken.size();
    if (text.size() - pos < length) return false;
    const char* at = text.data() + pos;
    const char* last = lastToken.data();
    for (std::size_t k = 0; k < length; ++k)
      if (at[k] != last[k]) return false;
    return pos + length == text.size() || isBlank(at[length]);
  }
  Result readWord(double& value);
  // The stream extraction of a double applied to lastToken, for the tokens the plain
  // decimal reading leaves aside.
  Result readByStream(double& value, std::size_t tokenStart);

  const std::string& text;
  std::size_t pos = 0;
  std::string lastToken;
  // lastToken is a plain decimal whose value is lastValue: a matrix row repeats one rate
  // many times, and comparing its text is cheaper than converting it again.
  bool lastIsDecimal = false;
  double lastValue = 0;
  // A decimal lastToken of at most 7 bytes and a space after it, and the mask of their
  // bytes in an 8-byte word (0 for a longer token).
  std::uint64_t lastWord = 0;
  std::uint64_t lastMask = 0;
};

// True when the cleaned line starts with a number: a data line of the format.
bool startsWithNumber(const std::string& line);
