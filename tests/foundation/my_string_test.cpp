// Tokenising and line-cleaning rules of my_string: they define every input format.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "foundation/my_string.h"

namespace {

// One row of the read_line table: the text fed through an istringstream, the text the my_string
// holds afterwards, and the unread rest of the stream.
struct ReadCase {
  const char* name;
  std::string input;
  std::string expected;   // stored text
  std::string remaining;  // what the stream still holds afterwards
};

// Flags are cleared first because a read that reached the end of input leaves eofbit or failbit
// set. A failed stream would yield no characters here. After the clear, every unread character is
// copied, so "" means the read consumed everything.
std::string rest(std::istream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MyStringRead, ReadLine) {
  // The rows show that read_line drops leading spaces and tabs and ends at a newline, NUL or byte
  // 255, consuming the terminator ("ab\0cd" stores "ab" and leaves "cd"), but keeps '\r'. "ab\xff"
  // and "cd" are separate literals because a hex escape would otherwise swallow the following c
  // and d.
  const ReadCase cases[] = {
      {"leading blanks dropped", "   10 20\nnext", "10 20", "next"},
      {"tabs dropped", "\t 5\n", "5", ""},
      {"stops at NUL", std::string("ab\0cd", 5), "ab", "cd"},
      {"stops at 255",
       "ab\xff"
       "cd",
       "ab", "cd"},
      {"end of input", "xyz", "xyz", ""},
      {"keeps carriage return", "a\r\n", "a\r", ""},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    // Each case starts from "old", so an expected "ab" shows that read_line replaces the old text
    // rather than appending to it.
    my_string s("old");
    s.read_line(in);
    EXPECT_EQ(s.str(), c.expected) << c.name;
    EXPECT_EQ(rest(in), c.remaining) << c.name;
  }
}

// Unlike read_line, read_to_delim keeps the three leading blanks.
TEST(MyStringRead, ReadToDelimKeepsLeadingBlanks) {
  std::istringstream in("   10 20\n");
  my_string s;
  s.read_to_delim(in);
  EXPECT_EQ(s.str(), "   10 20");
}

// Without skip, a leading space ends the token at once: the token is empty and only that space is
// consumed (" 12 x" leaves "12 x"). With skip, "  12 x" yields "12" and consumes the space after
// it. '\r' and '\n' also end a token.
TEST(MyStringRead, ReadToSeparator) {
  const struct {
    const char* name;
    std::string input;
    bool skip;
    std::string expected, remaining;
  } cases[] = {
      {"leading space gives empty token", " 12 x", false, "", "12 x"},
      {"skip blanks first", "  12 x", true, "12", "x"},
      {"carriage return separates", "ab\rcd", false, "ab", "cd"},
      {"newline separates", "ab\ncd", false, "ab", "cd"},
      {"end of input", "ab", false, "ab", ""},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    my_string s;
    s.read_to_separator(in, c.skip);
    EXPECT_EQ(s.str(), c.expected) << c.name;
    EXPECT_EQ(rest(in), c.remaining) << c.name;
  }
}

// After dropping the leading space and tab, >> stops before the newline and leaves it unread (peek
// sees it). The caller has to consume it with get() before the next token; the last token "ghi"
// ends at the end of input.
TEST(MyStringRead, ExtractionOperatorPutsNewlineBack) {
  std::istringstream in(" \tabc\ndef ghi");
  my_string s;
  in >> s;
  EXPECT_EQ(s.str(), "abc");
  EXPECT_EQ(in.peek(), '\n');
  in.get();
  in >> s;
  EXPECT_EQ(s.str(), "def");
  in >> s;
  EXPECT_EQ(s.str(), "ghi");
}

// Several steps apply in one call. Leading blanks go, the comment from "//" onward goes, the
// space-tab-space run shrinks to one space and the trailing blank is trimmed, which leaves "3 4".
TEST(MyStringRead, ReadLineAndRemoveComments) {
  std::istringstream in("  3 \t 4   // five # six\n");
  my_string s;
  s.read_line_and_remove_comments(in);
  EXPECT_EQ(s.str(), "3 4");
}

// The line is 50 characters over the cap. Only maxLength of them are stored, yet the whole line
// and its newline are consumed, so the next read starts at "next".
TEST(MyStringRead, LengthCapStopsStoringButConsumes) {
  std::string longLine(my_string::maxLength + 50, 'x');
  std::istringstream in(longLine + "\nnext");
  my_string s;
  s.read_line(in);
  EXPECT_EQ(s.length(), my_string::maxLength);
  EXPECT_EQ(rest(in), "next");
}

TEST(MyStringEdit, CleaningTable) {
  // op is a pointer to a no-argument member function, so one table covers every cleaning step. The
  // rows show that "3 // 3 # x" keeps the space before the comment, that "a.par.b.par" loses
  // everything from its first dot, that remove_trailing_blanks keeps '\r', and that to_upper
  // leaves byte 0xE9 alone.
  const struct {
    const char* name;
    void (my_string::*op)();
    const char* input;
    const char* expected;
  } cases[] = {
      {"comments", &my_string::remove_comments, "3 // 3 # x", "3 "},
      {"hash only", &my_string::remove_comments, "abc#def", "abc"},
      {"repeated separators", &my_string::remove_repeated_seperators, "a \t b", "a b"},
      {"single separators kept", &my_string::remove_repeated_seperators, "a\tb c", "a\tb c"},
      {"trailing blanks", &my_string::remove_trailing_blanks, "ab \t ", "ab"},
      {"trailing CR kept", &my_string::remove_trailing_blanks, "ab\r", "ab\r"},
      {"blanks", &my_string::remove_blanks, " a\tb\rc ", "abc"},
      {"path slash", &my_string::remove_path, "dir/sub/run.par", "run.par"},
      {"path backslash", &my_string::remove_path, "c:\\dir\\run.par", "run.par"},
      {"extension", &my_string::remove_extension, "run.par", "run"},
      {"extension with dir", &my_string::remove_extension, "dir/run.par", "dir/run"},
      {"repeated extension", &my_string::remove_extension, "a.par.b.par", "a"},
      {"no extension", &my_string::remove_extension, "plain", "plain"},
      {"lower", &my_string::to_lower, "DnA 1E-8", "dna 1e-8"},
      {"upper", &my_string::to_upper, "dna 1e-8\xe9", "DNA 1E-8\xe9"},
  };
  for (const auto& c : cases) {
    my_string s(c.input);
    (s.*c.op)();
    EXPECT_EQ(s.str(), c.expected) << c.name;
  }
}

// Long lines are scanned eight bytes at a time: runs of separators anywhere in them, next
// to other low bytes and to bytes that differ from a separator in the top bit only, are
// cut as a byte-by-byte pass cuts them.
TEST(MyStringEdit, RepeatedSeparatorsInLongLines) {
  // A fixed seed makes each of the 5000 random lines, 0 to 39 characters long, repeat from run to
  // run.
  std::mt19937 random(11);
  // '\n', '\v' and the other non-separator bytes sit beside the separators so that the check also
  // covers characters that must never be cut.
  const char alphabet[] = {' ', '\t', '\r', '\n', '\v', '\x01', '\xA0', '\x89', '\x8D', 'a', '0'};
  for (int n = 0; n < 5000; ++n) {
    std::string text;
    for (int k = static_cast<int>(random() % 40); k > 0; --k)
      text += alphabet[random() % sizeof alphabet];
    // Reference pass: a separator is dropped when the last kept character is already a separator.
    // So "a \t\rb" keeps only the space and becomes "a b".
    std::string expected;
    for (char c : text) {
      const bool separator = c == ' ' || c == '\t' || c == '\r';
      const bool afterSeparator =
          !expected.empty() &&
          (expected.back() == ' ' || expected.back() == '\t' || expected.back() == '\r');
      if (!(separator && afterSeparator)) expected += c;
    }
    my_string s(text);
    s.remove_repeated_seperators();
    // ASSERT stops at the first mismatch and prints the input with its control bytes escaped.
    ASSERT_EQ(s.str(), expected) << testing::PrintToString(text);
  }
}

// contains is case-sensitive and false for "". rfind returns the index of the last match ("1" sits
// at 6 in "model_1.par") or -1. extract_after a missing character returns the whole text.
// extract_between(a, b) takes indices a to b-1, clamps b to the length ((8, 100) gives "par") and
// gives "" when a equals b.
TEST(MyStringEdit, SearchAndExtract) {
  my_string s("model_1.par");
  EXPECT_TRUE(s.contains(".par"));
  EXPECT_FALSE(s.contains(""));
  EXPECT_FALSE(s.contains("PAR"));
  EXPECT_TRUE(s.contains('_'));
  EXPECT_EQ(s.rfind(my_string("1")), 6);
  EXPECT_EQ(s.rfind(my_string("zz")), -1);
  EXPECT_EQ(s.extract_after('_').str(), "1.par");
  EXPECT_EQ(s.extract_after('#').str(), "model_1.par");
  EXPECT_EQ(s.extract_before('.').str(), "model_1");
  EXPECT_EQ(s.extract_before(3).str(), "mod");
  EXPECT_EQ(s.extract_between(2, 5).str(), "del");
  EXPECT_EQ(s.extract_between(8, 100).str(), "par");
  EXPECT_EQ(s.extract_between(5, 5).str(), "");
  EXPECT_EQ(my_string("a//b").extract_before_doubleSlash().str(), "a");

  // A negative start or a zero count leaves the text unchanged. remove(1, 2) deletes "bc", so
  // "abcdef" becomes "adef".
  my_string r("abcdef");
  r.remove(-1, 2);
  r.remove(1, 0);
  EXPECT_EQ(r.str(), "abcdef");
  r.remove(1, 2);
  EXPECT_EQ(r.str(), "adef");
}

// An assignment one character over the cap is refused whole and "keep" survives. Exactly maxLength
// is accepted, and appending past the cap leaves the length at maxLength.
TEST(MyStringEdit, CapRefusesLongAssignmentsAndAppends) {
  std::string big(my_string::maxLength, 'y');
  my_string s("keep");
  s = (big + "z").c_str();
  EXPECT_EQ(s.str(), "keep");
  s = big.c_str();
  EXPECT_EQ(s.length(), my_string::maxLength);
  s += "z";
  EXPECT_EQ(s.length(), my_string::maxLength);
  EXPECT_EQ((my_string("ab") + "cd" + my_string("e")).str(), "abcde");
}

}  // namespace
