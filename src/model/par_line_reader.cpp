#include "model/par_line_reader.h"

#include <cctype>
#include <exception>
#include <iostream>
#include <iterator>
#include <sstream>

#include "model/par_numbers.h"

namespace {

bool isBlankLine(const my_string& line) {
  for (char c : line.str())
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

TParLineReader::TParLineReader(std::istream& in, const my_string& fileLabel) : label(fileLabel) {
  // A file stream opened on a directory throws on its first read.
  try {
    text.str(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  } catch (const std::exception&) {
    readable = false;
  }
}

void TParLineReader::skipLine() {
  // Counted even at the end of the input, so that a missing data line is reported
  // at the line number where it belongs.
  ++lineNo;
  if (atEnd()) return;
  my_string line;
  line.read_to_delim(text);
}

bool TParLineReader::atEnd() {
  return text.peek() == std::char_traits<char>::eof();
}

bool TParLineReader::cleanLine(my_string& line, const std::string& what) {
  if (atEnd()) {
    missing(what);
    line = "";
    return false;
  }
  line.read_line_and_remove_comments(text);
  ++lineNo;
  return true;
}

bool TParLineReader::countLine(my_string& line, const std::string& what, int minimum, int& count) {
  if (!cleanLine(line, what)) return false;
  std::istringstream is(line.str());
  double value = 0;
  is >> value;
  if (!isCountAtLeast(value, minimum)) {
    const std::string bound = minimum == 0 ? "0 or more" : "at least " + std::to_string(minimum);
    error(what + " must be " + bound + ", read " + quoted(firstToken(line)));
    return false;
  }
  count = static_cast<int>(value);
  return true;
}

bool TParLineReader::firstNonBlankLine(my_string& line, const std::string& what) {
  for (;;) {
    if (atEnd()) {
      missing(what);
      return false;
    }
    line.read_line(text);
    ++lineNo;
    if (!isBlankLine(line)) return true;
  }
}

int64_t TParLineReader::remainingBytes() const {
  std::streamsize n = text.rdbuf()->in_avail();
  return n > 0 ? static_cast<int64_t>(n) : 0;
}

void TParLineReader::error(const std::string& what) const {
  errorAt(lineNo, what);
}

void TParLineReader::errorAt(int line, const std::string& what) const {
  std::cerr << "ERROR in file \"" << label << "\", line " << line << ": " << what << std::endl;
}

void TParLineReader::missing(const std::string& what) const {
  errorAt(lineNo + 1, "the file ends where " + what + " was expected");
}

std::string quoted(const std::string& value) {
  return "\"" + value + "\"";
}
std::string quoted(const my_string& value) {
  return quoted(value.str());
}
