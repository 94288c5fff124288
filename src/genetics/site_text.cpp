// Writing and reading back the text of one site's state.
#include "genetics/site_text.h"

#include <charconv>

#include "genetics/text_append.h"
#include "model/block.h"

// For example, MICROSAT state 3 gives " 503 ", a DNA state gives one character with no separator,
// and SNP states 1, 0, 1 in a row give " 101".
void TSiteText::site(std::string& line, const TPolymSiteInfo& info, int state) {
  const bool isSNP = info.dataType == SNP;
  switch (info.dataType) {
    case MICROSAT:
      line += ' ';
      appendInt(line, state + 500);
      line += ' ';
      break;
    case DNA:
      if (dnaAsDigits)
        appendInt(line, state);
      else
        line += dnaLetterOrMissing(info.nucleotideSet, state);
      break;
    case SNP:
      // Only the first SNP of a run carries a leading space.
      if (!inSNPRun) line += ' ';
      appendInt(line, state);
      break;
    default:  // RFLP, STANDARD
      line += ' ';
      appendInt(line, state);
      line += ' ';
  }
  // Any site of another type ends the run, so the next SNP opens with a space again.
  inSNPRun = isSNP;
}

void TSiteText::placeholders(std::string& line, const char* text, int64_t count) {
  if (count <= 0) return;
  // A one-character text is appended count times in a single call.
  if (text[1] == '\0')
    line.append(static_cast<std::size_t>(count), text[0]);
  else
    for (int64_t i = 0; i < count; ++i) line += text;
  // Placeholders break a run of SNP sites, so the SNP after them starts with a space.
  inSNPRun = false;
}

namespace {

// Reads the " number " form with both spaces required and removes the offset, so " 503 " with
// offset 500 gives 3; a value outside int16_t fails, and on success p ends past the closing space.
bool readSpacedNumber(const char*& p, const char* end, int offset, int16_t& state) {
  if (p == end || *p != ' ') return false;
  int value = 0;
  const std::from_chars_result r = std::from_chars(p + 1, end, value);
  if (r.ec != std::errc() || r.ptr == end || *r.ptr != ' ') return false;
  value -= offset;
  if (value < INT16_MIN || value > INT16_MAX) return false;
  state = static_cast<int16_t>(value);
  p = r.ptr + 1;
  return true;
}

// DNA states written as numbers, and SNP states, are single digits with no separator.
bool readDigit(const char*& p, const char* end, int16_t& state) {
  if (p == end || *p < '0' || *p > '9') return false;
  state = static_cast<int16_t>(*p++ - '0');
  return true;
}

bool readNucleotide(const char*& p, const char* end, int nucleotideSet, int16_t& state) {
  if (p == end) return false;
  // The missing-data letter reads as -1 whatever the nucleotide set.
  if (*p == '?') {
    state = -1;
    ++p;
    return true;
  }
  // Outside sets 0 .. 7 no letter is looked up; otherwise the character must match one of the
  // set's four states.
  if (nucleotideSet < 0 || nucleotideSet > 7) return false;
  for (int s = 0; s < 4; ++s) {
    if (nucleotideLetter(nucleotideSet, s) == *p) {
      state = static_cast<int16_t>(s);
      ++p;
      return true;
    }
  }
  return false;
}

}  // namespace

bool readSiteItem(const char*& p, const char* end, const TPolymSiteInfo& info, bool dnaAsDigits,
                  int16_t& state) {
  switch (info.dataType) {
    case MICROSAT:
      return readSpacedNumber(p, end, 500, state);
    case DNA:
      return dnaAsDigits ? readDigit(p, end, state)
                         : readNucleotide(p, end, info.nucleotideSet, state);
    case SNP:
      // The leading space is optional because site() writes it only at the start of a SNP run.
      if (p != end && *p == ' ') ++p;
      return readDigit(p, end, state);
    default:
      return readSpacedNumber(p, end, 0, state);
  }
}
