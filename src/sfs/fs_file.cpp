/*
 * Reads and writes a site frequency spectrum in the .fs text layout, and works out its flat
 * indexing and conventional mask from the dimensions alone. readFsText walks the text with a part
 * counter (header, values, mask). It passes over blank and '#' lines and hands each other line to
 * readHeader, readNumbers or readMask, which fill the one TFsSpectrum and report a problem string
 * that readFsText prefixes with the file name and line. The mask is read or set to all-used before
 * checkValues runs, because masked entries are exempt. writeFsFile emits the three lines in the
 * order readFsText expects them.
 */
#include "sfs/fs_file.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/output_file.h"

// The product of the dimensions, 0 when there are none; dims {5, 3} give 15 entries.
int64_t TFsSpectrum::numEntries() const {
  int64_t n = dims.empty() ? 0 : 1;
  for (int d : dims) n *= d;
  return n;
}

// Peels dimensions off from the last, which varies fastest: with dims {5, 3}, index 7 gives 7 % 3
// = 1 for the second population, then 7 / 3 = 2 and 2 % 5 = 2 for the first, so {2, 1}.
std::vector<int> TFsSpectrum::countsAt(int64_t index) const {
  std::vector<int> counts(dims.size(), 0);
  for (std::size_t k = dims.size(); k-- > 0;) {
    counts[k] = static_cast<int>(index % dims[k]);
    index /= dims[k];
  }
  return counts;
}

// Dims {5, 3} give 4 + 2 = 6 copies.
int TFsSpectrum::totalCopies() const {
  int total = 0;
  for (int d : dims) total += d - 1;
  return total;
}

// Entry 0 is masked in both layouts. Folded, with dims {5, 3} and 6 copies: index 7 is {2, 1}, so
// 2 x 3 = 6 is not above 6 and the entry stays in use; index 8 is {2, 2}, so 8 > 6 and it is
// masked. Unfolded, only the last entry is masked besides 0.
bool TFsSpectrum::maskedByConvention(int64_t index) const {
  if (index == 0) return true;
  if (folded) {
    int derived = 0;
    for (int c : countsAt(index)) derived += c;
    return 2 * derived > totalCopies();
  }
  return index == numEntries() - 1;
}

// Replaces any mask read from a file; the mask is sized to numEntries before the loop fills it.
void TFsSpectrum::setConventionalMask() {
  mask.assign(static_cast<std::size_t>(numEntries()), false);
  for (int64_t i = 0; i < numEntries(); ++i)
    mask[static_cast<std::size_t>(i)] = maskedByConvention(i);
}

namespace {

// The shortest text that reads back as the same double ("12", "0.25", "1e-09").
std::string shortestText(double x) {
  char text[32];
  // Called without a precision, std::to_chars writes the shortest round-trip form, and such a form
  // of a double fits in the 32 bytes.
  const auto result = std::to_chars(text, text + sizeof text, x);
  return std::string(text, result.ptr);
}

std::string where(const std::string& fileName, int line) {
  return fileName + ", line " + std::to_string(line) + ": ";
}

// The header's fields: bare words, or names in double quotes (which may hold blanks).
bool headerFields(const std::string& line, std::vector<std::string>& words,
                  std::vector<std::string>& quoted, std::string& problem) {
  // Blanks separate fields, a double quote opens a name, and anything else is a bare word that
  // runs to the next blank. Once any quoted name has been seen, a bare word is an error, so the
  // names must come last.
  std::size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
    } else if (line[i] == '"') {
      // A name ends at the very next quote, so a name cannot itself hold a quote.
      const std::size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        problem = "a population name without its closing quote";
        return false;
      }
      quoted.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
      if (!quoted.empty()) {
        problem = "\"" + line.substr(i, end - i) + "\" after the population names";
        return false;
      }
      words.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

// Names go straight into fs.names. The leading all-digit words are dimensions; the first other
// word ends them and must be folded or unfolded. A word such as "-3" has a non-digit, so it ends
// the dimensions and is then rejected as neither.
bool readHeader(const std::string& line, int64_t maxEntries, TFsSpectrum& fs,
                std::string& problem) {
  std::vector<std::string> words;
  if (!headerFields(line, words, fs.names, problem)) return false;
  std::size_t k = 0;
  int64_t entries = 1;
  for (; k < words.size(); ++k) {
    const std::string& w = words[k];
    if (w.empty() || w.find_first_not_of("0123456789") != std::string::npos) break;
    // Words of more than 9 digits are refused before std::stoi, which keeps the value within int.
    // A dimension of 1 (a population without genes) is below 2 and is refused.
    if (w.size() > 9 || std::stoi(w) < 2) {
      problem = "dimension " + w + " (a population's sample size + 1, at least 2)";
      return false;
    }
    fs.dims.push_back(std::stoi(w));
    entries *= fs.dims.back();
    // The product is checked after each dimension: with maxEntries 1000, "10 10 11" passes at 10
    // and 100 and fails at 1100.
    if (entries > maxEntries) {
      problem = "a spectrum of more than " + std::to_string(maxEntries) + " entries";
      return false;
    }
  }
  if (fs.dims.empty()) {
    problem = "expected the dimensions of the spectrum, found \"" + line + "\"";
    return false;
  }
  // The word is optional; without it, folded keeps its false default.
  if (k < words.size() && (words[k] == "folded" || words[k] == "unfolded")) {
    fs.folded = words[k] == "folded";
    ++k;
  }
  if (k < words.size()) {
    problem = "\"" + words[k] + "\" is neither a dimension nor folded/unfolded";
    return false;
  }
  // Names are optional, but if any are given there must be one per dimension.
  if (!fs.names.empty() && fs.names.size() != fs.dims.size()) {
    problem = std::to_string(fs.names.size()) + " population names for " +
              std::to_string(fs.dims.size()) + " dimensions";
    return false;
  }
  return true;
}

// Each token must be consumed whole by strtod, so "1.5x" fails. "nan" and "inf" do parse and are
// left to checkValues. The count must match exactly: dims {5, 3} need 15 tokens.
bool readNumbers(const std::string& line, int64_t expected, const char* what,
                 std::vector<double>& numbers, std::string& problem) {
  std::istringstream in(line);
  std::string token;
  while (in >> token) {
    char* end = nullptr;
    const double x = std::strtod(token.c_str(), &end);
    if (end != token.c_str() + token.size()) {
      problem = std::string(what) + " \"" + token + "\" is not a number";
      return false;
    }
    numbers.push_back(x);
  }
  if (static_cast<int64_t>(numbers.size()) != expected) {
    problem = std::to_string(numbers.size()) + " " + what + "s for a spectrum of " +
              std::to_string(expected) + " entries";
    return false;
  }
  return true;
}

// Flags are parsed as numbers, so "1.0" counts as 1, while "0.5" is refused.
bool readMask(const std::string& line, TFsSpectrum& fs, std::string& problem) {
  std::vector<double> flags;
  if (!readNumbers(line, fs.numEntries(), "mask flag", flags, problem)) return false;
  fs.mask.assign(flags.size(), false);
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (flags[i] != 0 && flags[i] != 1) {
      problem = "mask flag " + shortestText(flags[i]) + " of entry " + std::to_string(i) +
                " (0: used, 1: masked)";
      return false;
    }
    fs.mask[i] = flags[i] == 1;
  }
  return true;
}

// Every value of an unmasked entry is a finite count or mass, never negative.
bool checkValues(const TFsSpectrum& fs, std::string& problem) {
  // Relies on the mask being as long as values, which readFsText ensures before the call. A masked
  // entry may hold nan, inf or a negative value.
  for (std::size_t i = 0; i < fs.values.size(); ++i) {
    const double x = fs.values[i];
    if (fs.mask[i] || (std::isfinite(x) && x >= 0)) continue;
    problem = "value " + shortestText(x) + " of entry " + std::to_string(i) +
              " (unmasked entries are finite and not negative)";
    return false;
  }
  return true;
}

}  // namespace

bool writeFsFile(const std::string& fileName, const TFsSpectrum& fs) {
  std::ofstream out(fileName, std::ios::trunc);
  // The "# " prefix makes readFsText pass over these lines.
  for (const std::string& c : fs.comments) out << "# " << c << "\n";
  for (std::size_t k = 0; k < fs.dims.size(); ++k) out << (k ? " " : "") << fs.dims[k];
  out << (fs.folded ? " folded" : " unfolded");
  for (const std::string& name : fs.names) out << " \"" << name << "\"";
  out << "\n";
  for (std::size_t i = 0; i < fs.values.size(); ++i)
    out << (i ? " " : "") << shortestText(fs.values[i]);
  out << "\n";
  // An empty mask gives a blank line, which readFsText passes over and so reads as every entry
  // used.
  for (std::size_t i = 0; i < fs.mask.size(); ++i) out << (i ? " " : "") << (fs.mask[i] ? 1 : 0);
  out << "\n";
  return closeOutputFile(out, fileName);
}

bool readFsText(const std::string& fileName, const std::string& text, int64_t maxEntries,
                TFsSpectrum& fs, std::string& error) {
  // The reset is needed because names and values are appended to, not assigned.
  fs = TFsSpectrum();
  std::istringstream in(text);
  std::string line, problem;
  int lineNumber = 0, part = 0;  // part: 0 header, 1 values, 2 mask, 3 done
  while (std::getline(in, line)) {
    ++lineNumber;
    // Drops the carriage return of CRLF files, which would otherwise end the last token.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    // Comment lines may stand anywhere, even between the values and the mask.
    if (first == std::string::npos || line[first] == '#') continue;
    bool ok = true;
    if (part == 0)
      ok = readHeader(line, maxEntries, fs, problem);
    else if (part == 1)
      ok = readNumbers(line, fs.numEntries(), "value", fs.values, problem);
    else if (part == 2)
      ok = readMask(line, fs, problem);
    else
      problem = "unexpected line after the mask: \"" + line + "\"";
    // After the mask no reader runs; ok stays true, and part < 3 is what turns it into the error
    // set just above.
    ok = ok && part < 3;
    if (!ok) {
      error = where(fileName, lineNumber) + problem;
      return false;
    }
    ++part;
  }
  // The values line is required, while the mask line is not.
  if (part < 2) {
    error = fileName + ": " + (part == 0 ? "no header line" : "no line of values") +
            " (an .fs file holds a header line, a line of values and a mask line)";
    return false;
  }
  // Part 2 means no mask line was found, so every entry is used.
  if (part == 2) fs.mask.assign(fs.values.size(), false);
  if (!checkValues(fs, problem)) {
    error = fileName + ": " + problem;
    return false;
  }
  return true;
}
