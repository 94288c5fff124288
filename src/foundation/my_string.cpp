#include "foundation/my_string.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

constexpr int kEof = std::char_traits<char>::eof();

bool isBlank(int c) {
  return c == ' ' || c == '\t';
}
bool isCleanSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
// Ends a line: newline, NUL, byte 255 (end-of-file marker of old text files) or EOF.
bool endsLine(int c) {
  return c == '\n' || c == '\0' || c == 255 || c == kEof;
}

// Appends c unless the cap is reached: readers keep consuming input regardless.
void store(std::string& s, int c) {
  if (static_cast<int>(s.size()) < my_string::maxLength) s.push_back(static_cast<char>(c));
}

void skipBlanks(std::istream& in) {
  while (isBlank(in.peek())) in.get();
}

void readUntilLineEnd(std::istream& in, std::string& s) {
  for (;;) {
    int c = in.get();
    if (endsLine(c)) return;
    store(s, c);
  }
}

// The bytes of an 8-byte word below 0x21, the separators among them: 0x80 in each, byte k
// of the text in bits 8k to 8k + 7.
uint64_t lowBytes(const char* s) {
  uint64_t x = 0;
  std::memcpy(&x, s, sizeof x);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  x = __builtin_bswap64(x);
#endif
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = kOnes * 0x80;
  // With its top bit set, no byte borrows from the next one in the subtraction.
  return ~x & ~((x | kHigh) - kOnes * 0x21) & kHigh;
}

// A position before which no separator follows another: the text up to it is kept as
// it stands.  Long lines (a matrix row of thousands of rates) mostly have no repeated
// separator at all, so they are scanned eight bytes at a time for two low bytes in a row.
std::size_t noRepeatBefore(const std::string& text) {
  const char* s = text.data();
  std::size_t i = 0;
  uint64_t carry = 0;  // 0x80 when the byte before the word is low
  for (; i + 8 <= text.size(); i += 8) {
    const uint64_t low = lowBytes(s + i);
    if (low & ((low << 8) | carry)) break;
    carry = low >> 56;
  }
  return i;
}

void removeRepeatedSeparators(std::string& text) {
  std::size_t kept = noRepeatBefore(text);
  for (std::size_t i = kept; i < text.size(); ++i) {
    const char c = text[i];
    if (isCleanSeparator(c) && kept > 0 && isCleanSeparator(text[kept - 1])) continue;
    text[kept++] = c;
  }
  text.resize(kept);
}

void removeComments(std::string& text) {
  std::size_t pos = text.find("//");
  if (pos != std::string::npos) text.erase(pos);
  pos = text.find('#');
  if (pos != std::string::npos) text.erase(pos);
}

void removeTrailingBlanks(std::string& text) {
  while (!text.empty() && isBlank(text.back())) text.pop_back();
}

}  // namespace

my_string::my_string(const char* text) {
  if (text && std::strlen(text) <= static_cast<std::size_t>(maxLength)) text_ = text;
}

my_string::my_string(const std::string& text) {
  if (text.size() <= static_cast<std::size_t>(maxLength)) text_ = text;
}

my_string& my_string::operator=(const my_string& other) {
  if (this != &other) text_ = other.text_;
  return *this;
}

my_string& my_string::operator=(const char* text) {
  if (text && std::strlen(text) <= static_cast<std::size_t>(maxLength)) text_ = text;
  return *this;
}

my_string& my_string::operator+=(const my_string& other) {
  if (text_.size() + other.text_.size() <= static_cast<std::size_t>(maxLength))
    text_ += other.text_;
  return *this;
}

my_string& my_string::operator+=(const char* text) {
  if (text && text_.size() + std::strlen(text) <= static_cast<std::size_t>(maxLength))
    text_ += text;
  return *this;
}

my_string& my_string::operator+=(char c) {
  if (static_cast<int>(text_.size()) < maxLength) text_.push_back(c);
  return *this;
}

my_string operator+(const my_string& a, const my_string& b) {
  my_string r(a);
  r += b;
  return r;
}

my_string operator+(const my_string& a, const char* b) {
  my_string r(a);
  r += b;
  return r;
}

std::ostream& operator<<(std::ostream& out, const my_string& s) {
  return out.write(s.text_.data(), static_cast<std::streamsize>(s.text_.size()));
}

std::istream& operator>>(std::istream& in, my_string& s) {
  s.text_.clear();
  skipBlanks(in);
  for (;;) {
    int c = in.peek();
    if (c == kEof) {
      in.get();  // sets eof like a normal extraction at the end of input
      break;
    }
    if (c == '\n') break;  // left in the stream for the next read
    in.get();
    if (isBlank(c) || c == 255) break;
    store(s.text_, c);
  }
  if (!s.text_.empty()) in.clear(in.rdstate() & ~std::ios::failbit);
  return in;
}

void my_string::read_line(std::istream& in) {
  text_.clear();
  skipBlanks(in);
  readUntilLineEnd(in, text_);
}

void my_string::read_to_delim(std::istream& in) {
  text_.clear();
  readUntilLineEnd(in, text_);
}

void my_string::read_to_separator(std::istream& in, bool skipBlanksFirst) {
  text_.clear();
  if (skipBlanksFirst) skipBlanks(in);
  for (;;) {
    int c = in.get();
    if (c == kEof || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0' || c == 255)
      return;
    store(text_, c);
  }
}

void my_string::read_line_and_remove_comments(std::istream& in) {
  read_line(in);
  remove_repeated_seperators();
  remove_comments();
  remove_trailing_blanks();
}

bool my_string::contains(const char* text) const {
  if (!text || !*text) return false;
  return text_.find(text) != std::string::npos;
}

bool my_string::contains(char c) const {
  return text_.find(c) != std::string::npos;
}

int my_string::rfind(const my_string& text) const {
  if (text.empty()) return -1;
  std::size_t pos = text_.find(text.text_);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

void my_string::to_lower() {
  for (char& c : text_)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void my_string::to_upper() {
  for (char& c : text_)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void my_string::remove(int start, int n) {
  if (start < 0 || n <= 0 || start >= length()) return;
  text_.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(n));
}

void my_string::remove_blanks() {
  std::string kept;
  for (char c : text_)
    if (!isCleanSeparator(c)) kept.push_back(c);
  text_.swap(kept);
}

void my_string::remove_repeated_seperators() {
  removeRepeatedSeparators(text_);
}

void my_string::remove_comments() {
  removeComments(text_);
}

void my_string::remove_trailing_blanks() {
  removeTrailingBlanks(text_);
}

void my_string::remove_path() {
  std::size_t pos = text_.find_last_of("/\\");
  if (pos != std::string::npos) text_.erase(0, pos + 1);
}

void my_string::remove_extension() {
  std::size_t dot = text_.rfind('.');
  if (dot == std::string::npos) return;
  // The text is cut where the extension first occurs: a.par.b.par gives a.
  std::size_t first = text_.find(text_.substr(dot));
  text_.erase(first);
}

void readLineText(std::istream& in, std::string& line) {
  line.clear();
  skipBlanks(in);
  for (;;) {
    int c = in.get();
    if (endsLine(c)) return;
    line.push_back(static_cast<char>(c));
  }
}

void cleanLineText(std::string& line) {
  removeRepeatedSeparators(line);
  removeComments(line);
  removeTrailingBlanks(line);
}

my_string my_string::extract_after(char ch) const {
  std::size_t pos = text_.find(ch);
  if (pos == std::string::npos) return *this;
  return my_string(text_.substr(pos + 1));
}

my_string my_string::extract_before(char ch) const {
  std::size_t pos = text_.find(ch);
  if (pos == std::string::npos) return *this;
  return my_string(text_.substr(0, pos));
}

my_string my_string::extract_before(int n) const {
  if (n <= 0) return my_string();
  return my_string(text_.substr(0, static_cast<std::size_t>(n)));
}

my_string my_string::extract_between(int i, int j) const {
  if (i < 0) i = 0;
  if (j <= i || i >= length()) return my_string();
  return my_string(text_.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(j - i)));
}

my_string my_string::extract_before_doubleSlash() const {
  std::size_t pos = text_.find("//");
  if (pos == std::string::npos) return *this;
  return my_string(text_.substr(0, pos));
}
