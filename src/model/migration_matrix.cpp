#include "model/migration_matrix.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <locale>
#include <new>
#include <sstream>
#include <string>

bool TMigrationMatrix::allocate_matrix() {
  rows.clear();
  if (size <= 0) return true;
  try {
    const auto n = static_cast<std::size_t>(size);
    rows.assign(n, std::vector<double>(n, 0.0));
  } catch (const std::bad_alloc&) {
    rows.clear();
    rows.shrink_to_fit();
    std::cerr << "TMigrationMatrix::allocate_matrix(): memory error !" << std::endl;
    return false;
  }
  return true;
}

bool TMigrationMatrix::de_allocate_matrix() {
  rows.clear();
  rows.shrink_to_fit();
  size = 0;
  return true;
}

namespace {

constexpr int kWidth = 10;
constexpr int kDecimals = 7;
// The longest entry: the largest double has 309 digits before the point, then a sign, the
// point, the decimals and the space after the entry.
constexpr std::size_t kMaxEntry = 309 + 1 + 1 + kDecimals + 1;
constexpr std::size_t kShortEntry = 16;

// Sets the format of the entries; it stays on the stream, as the echo that follows a
// matrix is written in it on purpose.
void setEntryFormat(std::ostream& out) {
  out.setf(std::ios::fixed, std::ios::floatfield);
  out.precision(kDecimals);
  out.setf(std::ios::showpoint);
}

// True when the stream writes an entry as printf's "%10.7f" does: right-aligned with
// spaces, no plus sign, in the C locale.  Then entries can be formatted with to_chars,
// which gives the same digits (both round the exact binary value), and written in blocks.
bool writesPlainEntries(const std::ostream& out) {
  const std::ios::fmtflags adjust = out.flags() & std::ios::adjustfield;
  return out.fill() == ' ' && (adjust == std::ios::right || adjust == std::ios::fmtflags()) &&
         !(out.flags() & std::ios::showpos) && out.getloc() == std::locale::classic();
}

// Formats rows into a block written at once, remembering the text of the last value: a
// matrix row mostly repeats one rate.
class TRowWriter {
 public:
  explicit TRowWriter(std::ostream& stream) : out(stream) {}
  ~TRowWriter() { flush(); }

  void add(const std::vector<double>& row) {
    // The loop works on locals: stores into the block could otherwise change members.
    char* at = block + used;
    const char* const last = block + sizeof block - kMaxEntry - 1;
    std::uint64_t textBits = bits;
    std::size_t textLength = length;
    for (double v : row) {
      if (at > last) {
        used = static_cast<std::size_t>(at - block);
        flush();
        at = block;
      }
      std::uint64_t vBits = 0;
      std::memcpy(&vBits, &v, sizeof vBits);
      if (textLength == 0 || vBits != textBits) {
        textBits = vBits;
        textLength = format(v, text);
      }
      // Most entries take 11 bytes: a copy of a fixed size is one move.
      if (textLength <= kShortEntry)
        std::memcpy(at, text, kShortEntry);
      else
        std::memcpy(at, text, textLength);
      at += textLength;
    }
    *at++ = '\n';
    used = static_cast<std::size_t>(at - block);
    bits = textBits;
    length = textLength;
  }

 private:
  void flush() {
    if (used > 0) out.write(block, static_cast<std::streamsize>(used));
    used = 0;
  }
  static std::size_t format(double v, char* text) {
    if (!std::isfinite(v)) {
      // inf and nan, as the stream spells them.
      std::ostringstream s;
      setEntryFormat(s);
      s << std::setw(kWidth) << v << " ";
      const std::string t = s.str();
      std::memcpy(text, t.data(), t.size());
      return t.size();
    }
    char digits[kMaxEntry];
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, kDecimals);
    const auto length = static_cast<std::size_t>(r.ptr - digits);
    const std::size_t pad = length < kWidth ? kWidth - length : 0;
    std::memset(text, ' ', pad);
    std::memcpy(text + pad, digits, length);
    text[pad + length] = ' ';
    return pad + length + 1;
  }

  std::ostream& out;
  char block[1 << 16];
  std::size_t used = 0;
  // The text of the value of bits (length 0: none yet).
  char text[kMaxEntry];
  std::uint64_t bits = 0;
  std::size_t length = 0;
};

}  // namespace

void TMigrationMatrix::display_matrix(std::ostream& out) const {
  if (!hasRows()) {
    out << "Matrix contains no data"
        << "\n";
    return;
  }
  setEntryFormat(out);
  if (!writesPlainEntries(out)) {
    for (const std::vector<double>& row : rows) {
      for (double rate : row) out << std::setw(kWidth) << rate << " ";
      out << "\n";
    }
    return;
  }
  out.width(0);
  TRowWriter writer(out);
  for (const std::vector<double>& row : rows) writer.add(row);
}

std::ostream& operator<<(std::ostream& out, const TMigrationMatrix& m) {
  m.display_matrix(out);
  return out << "\n";
}
