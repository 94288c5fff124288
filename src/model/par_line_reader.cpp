/*
 * Serves the lines of a parameter file from one of three sources: a seekable stream read in blocks
 * of 256 KiB into `owned`, the whole rest of an unseekable stream copied into `owned`, or a
 * caller's string that must outlive the reader. Only readRawLine turns bytes into rawLine and
 * advances lineNo; skipLine, cleanLine, seriesLine, countLine, firstNonBlankLine and commentAfter
 * all go through it after testing atEnd. remainingBytes combines total, passedBytes and at, so a
 * count can be checked against the input still left. Errors and warnings go to std::cerr with the
 * label and a line number.
 */
#include "model/par_line_reader.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <iterator>
#include <streambuf>

#include "foundation/utilities.h"
#include "model/par_numbers.h"

namespace {

// The cast to unsigned char keeps bytes above 127 in the range isspace accepts.
bool isBlankLine(const std::string& line) {
  for (char c : line)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

constexpr std::size_t kExcerptLength = 60;

// The size of the blocks a file is read in.
constexpr std::size_t kBlockSize = 1 << 18;

// The end of the line starting at `begin`: the first newline, NUL or byte 255 (the line
// ends of readLineText), or `end`.
const char* lineEnd(const char* begin, const char* end) {
  // Each search is bounded by the end found before it, so the nearest terminator wins: in
  // "ab\0c\n" the newline at 4 narrows the range, and the NUL at 2 becomes the end.
  const void* newline = std::memchr(begin, '\n', static_cast<std::size_t>(end - begin));
  if (newline) end = static_cast<const char*>(newline);
  const void* nul = std::memchr(begin, '\0', static_cast<std::size_t>(end - begin));
  if (nul) end = static_cast<const char*>(nul);
  const void* ff = std::memchr(begin, 0xFF, static_cast<std::size_t>(end - begin));
  if (ff) end = static_cast<const char*>(ff);
  return end;
}

}  // namespace

TParLineReader::TParLineReader(std::istream& in, const my_string& fileLabel) : label(fileLabel) {
  std::streambuf* buffer = in.rdbuf();
  // pubseekoff returns -1 on a stream that cannot seek, such as a pipe; then the end is not asked
  // for.
  const std::streampos start = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
  const std::streampos end =
      start == std::streampos(-1) ? start : buffer->pubseekoff(0, std::ios::end, std::ios::in);
  // Block reading is used only when the stream can also be put back where it started.
  if (end != std::streampos(-1) && buffer->pubseekpos(start, std::ios::in) == start) {
    source = &in;
    // The size counts from the current position, so input already consumed by the caller is
    // excluded.
    total = static_cast<int64_t>(end - start);
    // A file stream opened on a directory fails at its first read.
    nextBlock();
    if (in.bad()) readable = false;
    return;
  }
  // A stream that cannot be read throws here.
  try {
    // Without a known size, the rest is copied whole.
    owned.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    readable = false;
  }
  // `bytes` points into `owned`, which is never resized afterwards because source stays null and
  // nextBlock returns at once.
  bytes = owned.data();
  size = owned.size();
  total = static_cast<int64_t>(size);
}

TParLineReader::TParLineReader(const std::string& text, const my_string& fileLabel)
    : label(fileLabel), bytes(text.data()), size(text.size()), total(static_cast<int64_t>(size)) {}

bool TParLineReader::nextBlock() {
  if (source == nullptr) return false;
  // The block being dropped is added to passedBytes; at the first call size is still 0, so nothing
  // is added.
  passedBytes += static_cast<int64_t>(size);
  owned.resize(kBlockSize);
  source->read(&owned[0], static_cast<std::streamsize>(kBlockSize));
  bytes = owned.data();
  size = static_cast<std::size_t>(source->gcount());
  at = 0;
  // A read of zero bytes ends block mode, so available() stops trying to read.
  if (size == 0) source = nullptr;
  return size > 0;
}

void TParLineReader::readRawLine() {
  // As readLineText reads a line: leading blanks dropped, and the end of the input ends
  // the last line.
  rawLine.clear();
  while (available() && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
  // A line crossing a block boundary is appended piece by piece: when `at` reaches size,
  // available() loads the next block and the loop goes on.
  while (available()) {
    const char* begin = bytes + at;
    const char* end = lineEnd(begin, bytes + size);
    rawLine.append(begin, end);
    at = static_cast<std::size_t>(end - bytes);
    // A terminator was found inside the block and is skipped; only a single byte is dropped, so
    // the '\r' of a CRLF line end stays in rawLine.
    if (at < size) {
      ++at;
      break;
    }
  }
  ++lineNo;
}

void TParLineReader::skipLine() {
  // Counted even at the end of the input, so that a missing data line is reported
  // at the line number where it belongs.
  if (atEnd()) {
    ++lineNo;
    rawLine.clear();
    return;
  }
  readRawLine();
}

namespace {

std::string mismatch(const TParCount& count) {
  return count.what + " on line " + std::to_string(count.line) + " (" +
         std::to_string(count.value) + ") does not match the lines that follow it";
}

}  // namespace

bool TParLineReader::commentAfter(bool (*belongsToSeries)(const std::string&)) {
  skipLine();
  // The copy is cleaned so that rawLine stays as in the file for the message.
  std::string line = rawLine;
  cleanLineText(line);
  if (!(belongsToSeries ? belongsToSeries : startsWithNumber)(line)) return true;
  error(quoted(rawLine) + " stands where a comment line belongs: " + mismatch(series));
  return false;
}

bool TParLineReader::atEnd() {
  return !available();
}

bool TParLineReader::cleanLine(std::string& line, const std::string& what) {
  if (atEnd()) {
    missing(what);
    line.clear();
    return false;
  }
  readRawLine();
  line = rawLine;
  cleanLineText(line);
  return true;
}

bool TParLineReader::seriesLine(std::string& line, const std::string& what) {
  if (!cleanLine(line, what)) return false;
  if (!line.empty()) return true;
  // A cleaned line can be empty either because the line held only blanks or because it was all
  // comment.
  if (isBlankLine(rawLine))
    error(what + " is missing: the line is empty");
  else
    error("a comment line stands where " + what + " belongs: " + mismatch(series));
  return false;
}

bool TParLineReader::countLine(std::string& line, const std::string& what, int minimum,
                               int& count) {
  if (!cleanLine(line, what)) return false;
  double value = 0;
  const TParNumbers::Result read = TParNumbers(line).next(value);
  // Taken before the checks so that each message quotes the same token, at most 60 bytes of it.
  const std::string token = quoted(firstToken(line));
  if (read == TParNumbers::kEnd) {
    error(what + " is missing, read " + quoted(rawLine));
    return false;
  }
  if (read == TParNumbers::kNotANumber) {
    error(what + " is not a number, read " + token);
    return false;
  }
  // A finite value too large for an int is reported like an infinite or overflowing one.
  if (read == TParNumbers::kOutOfRange || (read == TParNumbers::kRead && value >= kIntMax + 1)) {
    error(what + " is too large, read " + token + " (at most " + std::to_string(INT32_MAX) + ")");
    return false;
  }
  if (!isCountAtLeast(value, minimum)) {
    const std::string bound = minimum == 0 ? "0 or more" : "at least " + std::to_string(minimum);
    error(what + " must be " + bound + ", read " + token);
    return false;
  }
  // The value is truncated: "3.9" with minimum 1 gives a count of 3.
  count = static_cast<int>(value);
  return true;
}

bool TParLineReader::firstNonBlankLine(std::string& line, const std::string& what) {
  for (;;) {
    if (atEnd()) {
      missing(what);
      return false;
    }
    readRawLine();
    // Blank lines are skipped but still counted in lineNo; the line returned is raw, not cleaned.
    if (!isBlankLine(rawLine)) {
      line = rawLine;
      return true;
    }
  }
}

int64_t TParLineReader::remainingBytes() const {
  // With total 300000, after the second block is loaded passedBytes is 262144, and at 10 leaves
  // 37846 bytes; the result is never negative.
  const int64_t n = total - passedBytes - static_cast<int64_t>(at);
  return n > 0 ? n : 0;
}

void TParLineReader::error(const std::string& what) const {
  errorAt(lineNo, what);
}

void TParLineReader::errorAt(int line, const std::string& what) const {
  std::cerr << "ERROR in file \"" << label << "\", line " << line << ": " << what << std::endl;
}

void TParLineReader::missing(const std::string& what) const {
  // The expected line would have been the one after the last line read.
  errorAt(lineNo + 1, "the file ends where " + what + " was expected");
}

void TParLineReader::warning(const std::string& what) const {
  std::cerr << "WARNING in file \"" << label << "\", line " << lineNo << ": " << what << std::endl;
}

void TParLineReader::unknownWord(const std::string& word, const std::string& lineKind,
                                 const std::string& keywords) const {
  warning(quoted(word) + " is not a keyword of " + lineKind +
          " and is ignored (keywords: " + keywords + ")");
}

std::string quoted(const std::string& value) {
  std::string shown = "\"";
  for (std::size_t k = 0; k < value.size() && k < kExcerptLength; ++k) {
    const unsigned char c = static_cast<unsigned char>(value[k]);
    // Only printable ASCII is kept as is; a tab is shown as \x09, and the 8-byte buffer holds the
    // four characters and the NUL.
    if (c >= 0x20 && c < 0x7f) {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  if (value.size() > kExcerptLength) shown += "...";
  return shown + "\"";
}
std::string quoted(const my_string& value) {
  return quoted(value.str());
}
