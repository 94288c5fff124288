/*
 * Reads spectrum text files token by token. The reader keeps the current line, a position within
 * it and the line number. Each read returns a value or prints an error naming the file and line
 * and returns false. open must come first, and readLeadingInteger then consumes the header line.
 * After that, counts are read line by line with readCountsOnLine, or entry by entry across lines
 * with readEntry.
 */
#include "sfs/sfs_text_reader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>

// The whole token must be a finite, non-negative number: "1e3" is accepted, while "-1", "nan" and
// "3x" are rejected.
bool parseCount(const std::string& token, double& value) {
  if (token.empty()) return false;
  char* end = nullptr;
  value = std::strtod(token.c_str(), &end);
  return end == token.c_str() + token.size() && std::isfinite(value) && value >= 0;
}

bool TSFSTextReader::open(const std::string& fileName) {
  name = fileName;
  lineNo = 0;
  line.clear();
  pos = 0;
  in.open(fileName);
  return in.is_open();
}

long long TSFSTextReader::readLeadingInteger() {
  if (!nextLine("the number of observations")) return kNoCount;
  std::string token;
  long long n = 0;
  char* end = nullptr;
  // end stays null when the line holds no token, so a blank line and a non-numeric first word both
  // fail below.
  if (nextToken(token)) n = std::strtoll(token.c_str(), &end, 10);
  if (end == nullptr || end == token.c_str()) {
    fail("the first line must give the number of observations (\"1 observation\"), read \"" + line +
         "\": the header line is missing");
    return kNoCount;
  }
  // The rest of the header, such as "observations", is passed over.
  skipRestOfLine();
  return n;
}

// Consumes the file to its end, counting lines that hold anything but blanks, and leaves the
// reader with an empty current line.
long long TSFSTextReader::countDataLinesLeft() {
  long long count = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.find_first_not_of(" \t\r") != std::string::npos) ++count;
  }
  line.clear();
  pos = 0;
  return count;
}

bool TSFSTextReader::nextLine(const std::string& what) {
  if (!std::getline(in, line)) {
    line.clear();
    pos = 0;
    std::cerr << "\nError! in file \"" << name << "\": the file ends after line " << lineNo
              << ", before " << what << "\n";
    return false;
  }
  ++lineNo;
  pos = 0;
  return true;
}

bool TSFSTextReader::nextToken(std::string& token) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (pos < line.size() && blank(line[pos])) ++pos;
  if (pos >= line.size()) return false;
  const std::size_t start = pos;
  while (pos < line.size() && !blank(line[pos])) ++pos;
  token = line.substr(start, pos - start);
  return true;
}

bool TSFSTextReader::fail(const std::string& text) const {
  std::cerr << "\nError! in file \"" << name << "\", line " << lineNo << ": " << text << "\n";
  return false;
}

bool TSFSTextReader::badValue(const std::string& token, const std::string& what) const {
  return fail("\"" + token + "\" is not a valid count (" + what + ")");
}

bool TSFSTextReader::readCountsOnLine(int count, std::vector<double>& values,
                                      const std::string& what) {
  values.clear();
  values.reserve(static_cast<std::size_t>(count));
  std::string token;
  double value = 0;
  // Words after the values (a note) are passed over; one more number is one more class.
  while (nextToken(token)) {
    if (!parseCount(token, value)) {
      // With count 3, "1 2 3 note" passes the note, "1 2 x" is an error, and "1 2 3 4" fails with
      // 4 classes.
      if (values.size() >= static_cast<std::size_t>(count)) break;
      return badValue(token, what);
    }
    values.push_back(value);
  }
  skipRestOfLine();
  if (values.size() == static_cast<std::size_t>(count)) return true;
  return fail(what + " has " + std::to_string(values.size()) + " classes where the model's " +
              "samples give " + std::to_string(count));
}

bool TSFSTextReader::readEntry(double& value, int index, int total) {
  // The description is built only for a message: spectra hold up to millions of entries.
  auto what = [&] {
    return "entry " + std::to_string(index) + " of the " + std::to_string(total) +
           " of the spectrum";
  };
  std::string token;
  // An entry may sit on a later line; blank lines are skipped until a token appears or the file
  // ends.
  while (!nextToken(token))
    if (!nextLine(what())) return false;
  return parseCount(token, value) || badValue(token, what());
}

bool TSFSTextReader::readDimension(long long& value, const std::string& what) {
  std::string token;
  if (!nextToken(token)) return fail("missing " + what);
  char* end = nullptr;
  value = std::strtoll(token.c_str(), &end, 10);
  // A token with trailing characters or a negative value is rejected; an empty-looking number such
  // as "-" also fails because end does not reach the token's end.
  if (end != token.c_str() + token.size() || value < 0)
    return fail("\"" + token + "\" is not a valid " + what);
  return true;
}
