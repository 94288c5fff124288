// The numbers of a cleaned line: every read (value, result, token, where the next read
// starts) as the standard stream extraction of a double gives it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/par_numbers.h"

namespace {

// The reading of a line by the stream itself: each number read with >> from the place
// where the blanks before it end, a failed read consumed as a blank-separated word and
// told apart by strtod.
class TStreamNumbers {
 public:
  explicit TStreamNumbers(const std::string& line) : in(line) {}

  TParNumbers::Result next(double& value) {
    in >> std::ws;
    lastToken.clear();
    if (in.peek() == std::char_traits<char>::eof()) return TParNumbers::kEnd;
    const std::streampos start = in.tellg();
    in >> lastToken;
    in.clear();
    in.seekg(start);
    double v = 0;
    if (in >> v) {
      value = v;
      return TParNumbers::kRead;
    }
    in.clear();
    in.seekg(start);
    in >> lastToken;
    const char* text = lastToken.c_str();
    char* end = nullptr;
    errno = 0;
    const double converted = std::strtod(text, &end);
    if (end == text || std::isnan(converted)) return TParNumbers::kNotANumber;
    return TParNumbers::kOutOfRange;
  }
  void skipWord() {
    std::string word;
    in >> word;
  }
  std::string nextWord() {
    std::string word;
    in >> word;
    return word;
  }
  std::string rest() {
    std::string left;
    std::getline(in, left, '\0');
    return left;
  }
  const std::string& token() const { return lastToken; }

 private:
  std::istringstream in;
  std::string lastToken;
};

uint64_t bitsOf(double v) {
  uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Runs `ops` on both readers (n: next, s: skipWord, w: nextWord, r: rest) and expects the
// same outcome of each.  A value a read does not set must stay as it was.
void expectSameReading(const std::string& line, const std::string& ops) {
  TParNumbers fast(line);
  TStreamNumbers reference(line);
  for (std::size_t k = 0; k < ops.size(); ++k) {
    const std::string where = "line \"" + line + "\", ops " + ops + ", step " + std::to_string(k);
    switch (ops[k]) {
      case 'n': {
        double got = -7.25, expected = -7.25;
        const TParNumbers::Result r = fast.next(got);
        ASSERT_EQ(r, reference.next(expected)) << where;
        ASSERT_EQ(bitsOf(got), bitsOf(expected)) << where << ": " << got << " " << expected;
        ASSERT_EQ(fast.token(), reference.token()) << where;
        break;
      }
      case 's':
        fast.skipWord();
        reference.skipWord();
        break;
      case 'w':
        ASSERT_EQ(fast.nextWord(), reference.nextWord()) << where;
        break;
      case 'r':
        ASSERT_EQ(fast.rest(), reference.rest()) << where;
        break;
    }
    ASSERT_EQ(fast.token(), reference.token()) << where;
  }
}

const char* const kOps[] = {"nnnnnnnn", "nrnnr", "snnr", "wnwrn", "nnrwn", "nsnsnn"};

TEST(ParNumbers, ReadsAsTheStreamExtraction) {
  const std::string lines[] = {
      "",
      "   ",
      "1000",
      "1000 2000",
      "1000,",
      "1000, sfspool=2",
      "1000,sfspool 2",
      "1e",
      "1e+",
      "1e5",
      "1E+5 1e-5 1.e5 .5e1",
      "1e-5x",
      "1e5e",
      "1.2.3",
      "inf -inf infinity nan NaN -nan",
      "0x10 0X1p3",
      "1e400 -1e400 1e-400 -1e-400",
      "4.9e-324 2.5e-324 2.4e-324 2.2250738585072014e-308",
      "1.7976931348623157e308 1.7976931348623158e308 1.7976931348623159e308",
      ". - + +5 +-5 -+5 ++5 -.5e-3 +.5 5. -0 +0 -0.0e-0",
      "00012 000.000 0e0",
      "12abc abc 1,5 3;4",
      "\t 3 \r 4 \v5\f6\n7",
      "3\r",
      "1e-7 1e-7 1e-7 0 1e-7",
      "1e-7 1e-7x 1e-7 1e-71e-7 1e-7",
      "0.001 0.0010 0.001 1e-3 0.001",
      "12345678 12345678 1234567 12345678",
      "123456789012345678901234567890 0.1000000000000000055511151231257827 1e0000000000000000005",
      "0.000000000000000000000000000000000000000000000000000000000000000001e-260",
      std::string("1\0 2", 4),
      std::string("1 \0 2 3", 7),
      std::string("1e-7 1e-7\0001e-7", 14),
  };
  for (const std::string& line : lines)
    for (const char* ops : kOps) expectSameReading(line, ops);
}

// Lines of random words built from the pieces numbers are made of, and numbers printed
// at every precision, read both ways.
TEST(ParNumbers, RandomLinesReadAsTheStreamExtraction) {
  std::mt19937_64 random(20261213);
  const std::vector<std::string> pieces = {"0", "1", "7", "9",   ".",   "e",    "E", "+",
                                           "-", "x", ",", "inf", "nan", "1e-7", "5", "00"};
  const std::vector<std::string> blanks = {" ", " ", " ", "\t", "\r", "  "};
  auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  auto printed = [&] {
    double v = 0;
    const uint64_t bits = random();
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v) || random() % 2)
      v = std::ldexp(double(random() % 100000), int(random() % 80) - 60);
    char text[64];
    const int precision = int(random() % 25) + 1;
    std::snprintf(text, sizeof text, random() % 2 ? "%.*g" : "%.*e", precision, v);
    return std::string(text);
  };
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    const int words = int(random() % 6);
    std::string last;
    for (int w = 0; w < words; ++w) {
      if (w > 0 || random() % 4 == 0) line += pick(blanks);
      std::string word;
      switch (random() % 4) {
        case 0:
          word = printed();
          break;
        case 1:
          word = last.empty() ? printed() : last;  // rows repeat their rates
          break;
        default:
          for (int p = int(random() % 5) + 1; p > 0; --p) word += pick(pieces);
      }
      line += word;
      last = word;
    }
    if (random() % 4 == 0) line += pick(blanks);
    for (const char* ops : kOps) {
      expectSameReading(line, ops);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
