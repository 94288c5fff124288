#include "model/par_numbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <system_error>

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads [b, e) when it is a plain decimal: an optional sign, digits with an optional
// point (a digit at least), an optional exponent with digits, and nothing else.  For
// such a word the stream extraction converts the whole word with the correctly rounded
// strtod, which from_chars matches; any other word (and a value out of range) is left to
// the stream, false.
bool readPlainDecimal(const char* b, const char* e, double& value) {
  const char* p = b;
  if (p != e && (*p == '+' || *p == '-')) ++p;
  const char* digits = p;
  int mantissaDigits = 0;
  for (; p != e && isDigit(*p); ++p) ++mantissaDigits;
  if (p != e && *p == '.')
    for (++p; p != e && isDigit(*p); ++p) ++mantissaDigits;
  if (mantissaDigits == 0) return false;
  if (p != e && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != e && (*p == '+' || *p == '-')) ++p;
    if (p == e || !isDigit(*p)) return false;
    while (p != e && isDigit(*p)) ++p;
  }
  if (p != e) return false;
  // from_chars takes a minus sign but no plus sign.
  const char* start = *b == '+' ? digits : b;
  double v = 0;
  const std::from_chars_result r = std::from_chars(start, e, v);
  if (r.ec != std::errc() || r.ptr != e) return false;
  value = v;
  return true;
}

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

std::size_t TParNumbers::wordEnd() const {
  std::size_t end = pos;
  while (end < text.size() && !isBlank(text[end])) ++end;
  return end;
}

TParNumbers::Result TParNumbers::readWord(double& value) {
  if (pos == text.size()) {
    lastToken.clear();
    lastIsDecimal = false;
    return kEnd;
  }
  const std::size_t start = pos;
  pos = wordEnd();
  lastToken.assign(text, start, pos - start);
  lastIsDecimal =
      readPlainDecimal(lastToken.data(), lastToken.data() + lastToken.size(), lastValue);
  lastMask = 0;
  if (!lastIsDecimal) return readByStream(value, start);
  const std::size_t length = lastToken.size();
  if (length < 8) {
    char word[8] = {}, mask[8] = {};
    std::memcpy(word, lastToken.data(), length);
    word[length] = ' ';
    std::memset(mask, 0xFF, length + 1);
    std::memcpy(&lastWord, word, sizeof word);
    std::memcpy(&lastMask, mask, sizeof mask);
  }
  value = lastValue;
  return kRead;
}

// The extraction cannot pass a blank, so it reads the word alone as it would read the
// line; where it stops inside the word, the next read starts.
TParNumbers::Result TParNumbers::readByStream(double& value, std::size_t tokenStart) {
  std::istringstream in(lastToken);
  double v = 0;
  if (in >> v) {
    value = v;
    if (!in.eof()) pos = tokenStart + static_cast<std::size_t>(in.tellg());
    return kRead;
  }
  return failureOf(lastToken);  // the bad word is consumed
}

void TParNumbers::skipWord() {
  skipBlanks();
  pos = wordEnd();
}

std::string TParNumbers::nextWord() {
  skipBlanks();
  const std::size_t start = pos;
  pos = wordEnd();
  return text.substr(start, pos - start);
}

std::string TParNumbers::rest() {
  const std::size_t start = pos;
  const std::size_t nul = text.find('\0', start);
  if (nul == std::string::npos) {
    pos = text.size();
    return text.substr(start);
  }
  pos = nul + 1;
  return text.substr(start, nul - start);
}

bool startsWithNumber(const std::string& line) {
  double v = 0;
  return TParNumbers(line).next(v) == TParNumbers::kRead;
}
