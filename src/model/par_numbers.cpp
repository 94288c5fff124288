#include "model/par_numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Why the stream extraction found no number in `token`: the C conversion tells a word
// (nothing converted, or nan) from a value too large for a double.
TParNumbers::Result failureOf(const std::string& token) {
  const char* start = token.c_str();
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(start, &end);
  if (end == start || std::isnan(v)) return TParNumbers::kNotANumber;
  return TParNumbers::kOutOfRange;
}

}  // namespace

TParNumbers::Result TParNumbers::next(double& value) {
  in >> std::ws;
  lastToken.clear();
  if (in.peek() == std::char_traits<char>::eof()) return kEnd;
  const std::streampos start = in.tellg();
  in >> lastToken;
  in.clear();
  in.seekg(start);
  double v = 0;
  if (in >> v) {
    value = v;
    return kRead;
  }
  in.clear();
  in.seekg(start);
  in >> lastToken;  // the reading stops at the bad value, consumed
  return failureOf(lastToken);
}

void TParNumbers::skipWord() {
  std::string word;
  in >> word;
}

std::string TParNumbers::nextWord() {
  std::string word;
  in >> word;
  return word;
}

std::string TParNumbers::rest() {
  std::string left;
  std::getline(in, left, '\0');
  return left;
}

bool startsWithNumber(const std::string& line) {
  double v = 0;
  return TParNumbers(line).next(v) == TParNumbers::kRead;
}
