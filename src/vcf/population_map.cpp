/*
 * Parses a population map line by line into a TPopulationMap, checking each line before it records
 * the sample, and turns deme texts back into indices and labels. A deme name becomes an index by
 * its place in --pops, or by its first appearance when --pops is not given; numeric demes are used
 * as they stand. numDemes ends as one more than the largest index seen, and never below the number
 * of names.
 */
#include "vcf/population_map.h"

#include <algorithm>
#include <sstream>

namespace {

// Deme indices go up to this (a model has far fewer demes); the spectra hold one entry
// per index.
constexpr int kMaxDemeIndex = 99999;

// Only digits are accepted, so "+3", "-1" and "" are not indices.
bool isIndex(const std::string& s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

bool isNegativeNumber(const std::string& s) {
  // A lone "-" is not a negative number, so it goes on to be treated as a name.
  return s.size() > 1 && s[0] == '-' && isIndex(s.substr(1));
}

std::string where(const std::string& fileName, int line) {
  return fileName + ", line " + std::to_string(line) + ": ";
}

}  // namespace

int TPopulationMap::demeIndex(const std::string& text) const {
  if (demeNames.empty()) {
    // The five-digit cap keeps stoi within int range. "000001" is refused even though its value is
    // 1.
    if (!isIndex(text) || text.size() > 5) return -1;
    const int d = std::stoi(text);
    // An index is valid only below numDemes, so an index above the largest sampled one gives -1.
    return d < numDemes ? d : -1;
  }
  for (std::size_t d = 0; d < demeNames.size(); ++d)
    if (demeNames[d] == text) return static_cast<int>(d);
  return -1;
}

std::string TPopulationMap::demeLabel(int deme) const {
  std::string label = "deme " + std::to_string(deme);
  if (deme >= 0 && deme < static_cast<int>(demeNames.size()))
    label += " (" + demeNames[static_cast<std::size_t>(deme)] + ")";
  return label;
}

bool readPopulationMap(const std::string& fileName, const std::string& text, int maxDemes,
                       const std::vector<std::string>& order, TPopulationMap& map,
                       std::string& error) {
  // The map is reset so that nothing from an earlier call remains.
  map = TPopulationMap();
  map.demeNames = order;
  std::map<std::string, int> lineOfSample;
  // A UTF-8 byte-order mark, as some editors write, is no part of the first name.
  const std::string bom = "\xEF\xBB\xBF";
  // The mark is dropped only at the very start of text.
  std::istringstream in(text.compare(0, bom.size(), bom) == 0 ? text.substr(bom.size()) : text);
  std::string line;
  int lineNumber = 0;
  int firstKindLine = 0;  // the line that decided between indices and names
  bool byName = false;
  while (std::getline(in, line)) {
    ++lineNumber;
    // Stripping the carriage return of a CRLF line end keeps it out of the deme field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::string sample, deme, extra;
    if (!(fields >> sample) || sample[0] == '#') continue;
    // If extracting extra succeeds, the line has a third field, and that is refused.
    if (!(fields >> deme) || (fields >> extra)) {
      error = where(fileName, lineNumber) + "expected two fields (sample name, deme), found \"" +
              line + "\"";
      return false;
    }
    if (isNegativeNumber(deme)) {
      error = where(fileName, lineNumber) + "negative deme index " + deme;
      return false;
    }
    // The size is checked before stoi, so a long digit string cannot overflow it.
    if (isIndex(deme) && (deme.size() > 5 || std::stoi(deme) > kMaxDemeIndex)) {
      error = where(fileName, lineNumber) + "deme index " + deme + " is beyond " +
              std::to_string(kMaxDemeIndex);
      return false;
    }
    const bool named = !isIndex(deme);
    if (!named && !order.empty()) {
      error = where(fileName, lineNumber) + "deme " + deme +
              " is an index, which is its place in the order: --pops orders deme names";
      return false;
    }
    // firstKindLine 0 means no sample line has been seen yet, since line numbers start at 1.
    if (firstKindLine == 0) {
      firstKindLine = lineNumber;
      byName = named;
    } else if (named != byName) {
      error = where(fileName, lineNumber) + "deme \"" + deme + "\" is " +
              (named ? "a name" : "an index") + " but line " + std::to_string(firstKindLine) +
              " gave " + (byName ? "a name" : "an index") + ": use indices or names throughout";
      return false;
    }
    if (const auto seen = lineOfSample.find(sample); seen != lineOfSample.end()) {
      error = where(fileName, lineNumber) + "sample \"" + sample + "\" is already on line " +
              std::to_string(seen->second);
      return false;
    }
    int d = 0;
    if (named) {
      // d starts at the next free index and is lowered if the name was seen before. With --pops
      // every allowed name is already present, so a new name is refused.
      d = static_cast<int>(map.demeNames.size());
      for (std::size_t k = 0; k < map.demeNames.size(); ++k)
        if (map.demeNames[k] == deme) d = static_cast<int>(k);
      if (d == static_cast<int>(map.demeNames.size()) && !order.empty()) {
        error = where(fileName, lineNumber) + "deme \"" + deme + "\" is not in --pops";
        return false;
      }
      if (d == static_cast<int>(map.demeNames.size())) map.demeNames.push_back(deme);
    } else {
      d = std::stoi(deme);
    }
    if (maxDemes > 0 && d >= maxDemes) {
      error = where(fileName, lineNumber) + "deme " + deme + " is beyond the " +
              std::to_string(maxDemes) + " demes of the model (indices 0 to " +
              std::to_string(maxDemes - 1) + ")";
      return false;
    }
    lineOfSample[sample] = lineNumber;
    map.demeOfSample[sample] = d;
    map.samples.push_back(sample);
    map.sampleLines.push_back(lineNumber);
    if (d + 1 > map.numDemes) map.numDemes = d + 1;
  }
  if (map.samples.empty()) {
    error = fileName + ": no sample in the population map";
    return false;
  }
  // Names from --pops without a sample still count: --pops A,B,C with samples only in A gives
  // numDemes 3.
  map.numDemes = std::max(map.numDemes, static_cast<int>(map.demeNames.size()));
  if (maxDemes > 0 && map.numDemes > maxDemes) {
    error = "--pops names " + std::to_string(map.numDemes) + " demes, more than the " +
            std::to_string(maxDemes) + " of the model";
    return false;
  }
  return true;
}
