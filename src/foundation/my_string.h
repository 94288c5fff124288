// my_string: the text type of every module, and the tokenising and line-cleaning
// rules that define how all of Orvenna's input files are read.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

class my_string {
 public:
  // No text is ever longer than this; longer assignments and appends are ignored.
  static constexpr int maxLength = 210000;

  my_string() = default;
  my_string(const char* text);  // NOLINT: implicit, as C texts are used everywhere
  my_string(const std::string& text);
  my_string(const my_string&) = default;
  my_string(my_string&&) = default;

  my_string& operator=(const my_string& other);
  my_string& operator=(my_string&&) = default;
  my_string& operator=(const char* text);
  my_string& operator+=(const my_string& other);
  my_string& operator+=(const char* text);
  my_string& operator+=(char c);

  const char* c_str() const { return text_.c_str(); }
  const std::string& str() const { return text_; }
  int length() const { return static_cast<int>(text_.size()); }
  bool empty() const { return text_.empty(); }
  char operator[](int i) const { return text_[static_cast<std::size_t>(i)]; }
  char& operator[](int i) { return text_[static_cast<std::size_t>(i)]; }

  bool operator==(const my_string& o) const { return text_ == o.text_; }
  bool operator!=(const my_string& o) const { return text_ != o.text_; }
  bool operator==(const char* o) const { return text_ == o; }
  bool operator!=(const char* o) const { return text_ != o; }

  // Reading. Every reader empties the string first, keeps consuming input past
  // the length cap but stops storing characters there.
  void read_line(std::istream& in);      // skips leading blanks, stops at newline/NUL/255/EOF
  void read_to_delim(std::istream& in);  // as read_line, leading blanks kept
  void read_to_separator(std::istream& in, bool skipBlanks);
  void read_line_and_remove_comments(std::istream& in);
  friend std::istream& operator>>(std::istream& in, my_string& s);
  friend std::ostream& operator<<(std::ostream& out, const my_string& s);

  // Searching; an empty needle is never contained.
  bool contains(const char* text) const;
  bool contains(const my_string& text) const { return contains(text.c_str()); }
  bool contains(char c) const;
  int rfind(const my_string& text) const;  // first occurrence, or -1

  // In-place editing.
  void to_lower();
  void Lower() { to_lower(); }
  void to_upper();
  void remove(int start, int n);
  void remove_blanks();
  void remove_repeated_seperators();
  void remove_comments();
  void remove_trailing_blanks();
  void remove_path();
  void remove_extension();

  // Extraction into new strings.
  my_string extract_after(char ch) const;
  my_string extract_before(char ch) const;
  my_string extract_before(int n) const;
  my_string extract_between(int i, int j) const;
  my_string extract_before_doubleSlash() const;

 private:
  std::string text_;
};

my_string operator+(const my_string& a, const my_string& b);
my_string operator+(const my_string& a, const char* b);

// The same line rules on a std::string, without the length cap: for readers whose lines
// may be longer than a my_string holds (a migration-matrix row of thousands of rates).
// readLineText reads as read_line does; cleanLineText applies remove_repeated_seperators,
// remove_comments and remove_trailing_blanks, in this order.
void readLineText(std::istream& in, std::string& line);
void cleanLineText(std::string& line);
