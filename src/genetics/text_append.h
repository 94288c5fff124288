// Pieces of text shared by the output writers, which build each line in a std::string
// and hand it to the stream in one write.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include "genetics/polym_site_info.h"

// Decimal text of v, unaffected by any formatting flags left on the output stream.
inline void appendInt(std::string& line, int64_t v) {
  char digits[24];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
  line.append(digits, r.ptr);
}

// Letter of a DNA state; a state or row outside the nucleotide table (never made by
// the mutation models) is written as missing data rather than read out of bounds.
inline char dnaLetterOrMissing(int nucleotideSet, int state) {
  if (nucleotideSet < 0 || nucleotideSet > 7 || state < 0 || state > 3) return '?';
  return nucleotideLetter(nucleotideSet, state);
}
