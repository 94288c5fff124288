// TFsSpectrum: a site frequency spectrum in the plain-text .fs layout that the common
// spectrum-fitting tools exchange (a line of dimensions with "folded"/"unfolded" and the
// population names, a line of values, a line of mask flags), with its writer and reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TFsSpectrum {
  std::vector<int> dims;              // sample size + 1 of each population
  bool folded = false;                // minor-allele classes (else derived-allele)
  std::vector<std::string> names;     // one per population, or none
  std::vector<std::string> comments;  // lines written after "# " before the header
  std::vector<double> values;         // flattened, the last population fastest
  std::vector<bool> mask;             // true: an entry not to be used

  int64_t numEntries() const;
  // Copies of each population (dims - 1) at flat entry `index`.
  std::vector<int> countsAt(int64_t index) const;
  // Total sample (the sum of dims - 1).
  int totalCopies() const;
  // Whether entry `index` is masked by the usual convention: the two corners of an
  // unfolded spectrum; in a folded one the all-zero corner and every entry of more than
  // half the total sample (folded out), the half itself staying in use.
  bool maskedByConvention(int64_t index) const;
  // Sets `mask` to the convention.
  void setConventionalMask();
};

// Writes the spectrum to `fileName`; false with a message naming the file when it
// cannot be written.  Values are written in their shortest exact form.
bool writeFsFile(const std::string& fileName, const TFsSpectrum& fs);

// Reads `text` (the content of `fileName`): comment lines ("#") and blank lines are
// passed over; then the header line, the values line and an optional mask line (no
// mask: every entry used).  False with `error` naming the file and line on a header
// without dimensions, a dimension below 2, a word other than folded/unfolded, names not
// one per population, values or mask flags of the wrong count, a value that is not a
// finite non-negative number (nan and inf are taken only in masked entries), a mask
// flag other than 0 or 1, a spectrum beyond `maxEntries`, or more lines after the mask.
bool readFsText(const std::string& fileName, const std::string& text, int64_t maxEntries,
                TFsSpectrum& fs, std::string& error);
