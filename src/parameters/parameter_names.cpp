/*
 * Finds parameter names inside other text by looking up substrings rather than comparing every
 * name with every other. TNameTable groups the indices of the non-empty names by their text and
 * records the distinct lengths. forEachOccurrence then tries every window of each length against
 * that map. namesContainingOthers runs the table over each name to collect containing pairs.
 * scanTemplateNames runs it over each whitespace-separated word of a template outside "//"
 * comments, and sorts each hit into a standalone use or a name joined to a longer word.
 */
#include "parameters/parameter_names.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>

namespace {

// Names by text, each with the indices that carry it, and the lengths that occur.
struct TNameTable {
  explicit TNameTable(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Empty names are never indexed, so they can never be found in a text.
      if (names[i].empty()) continue;
      // Duplicate names share one key, so a match reports every index that carries that text.
      indices[names[i]].push_back(i);
      lengths.insert(names[i].size());
    }
  }
  // Calls found(index, start, length) for every name occurring in `text`.
  template <class F>
  void forEachOccurrence(std::string_view text, F found) const {
    for (std::size_t length : lengths) {
      // Lengths ascend, so once one exceeds the text no later one can fit: lengths {3, 5} against
      // "ab" stop at 3.
      if (length > text.size()) break;
      for (std::size_t start = 0; start + length <= text.size(); ++start) {
        // Each window is copied into a string for the lookup, so a text of size m costs at most m
        // lookups per distinct length.
        const auto hit = indices.find(std::string(text.substr(start, length)));
        if (hit == indices.end()) continue;
        for (std::size_t index : hit->second) found(index, start, length);
      }
    }
  }

  std::unordered_map<std::string, std::vector<std::size_t>> indices;
  // The ordering is what lets forEachOccurrence stop at the first length that is too long.
  std::set<std::size_t> lengths;  // ascending
};

bool isWordChar(char c) {
  // The cast to unsigned char is needed because std::isalnum is undefined for negative values
  // other than EOF.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> namesContainingOthers(
    const std::vector<std::string>& names) {
  const TNameTable table(names);
  std::set<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    // Scanning a name finds the name itself (j == i), every name it contains, and any equal
    // duplicates.
    table.forEachOccurrence(names[i], [&](std::size_t j, std::size_t, std::size_t) {
      // Storing (smaller, larger) in a set records each pair once, even when equal names find each
      // other from both sides, and the set's order gives the increasing result.
      if (j != i) pairs.emplace(std::min(i, j), std::max(i, j));
    });
  }
  return {pairs.begin(), pairs.end()};
}

TTemplateNameUse scanTemplateNames(const std::string& text, const std::vector<std::string>& names) {
  const TNameTable table(names);
  TTemplateNameUse use;
  use.used.assign(names.size(), false);
  std::istringstream in(text);
  std::string line;
  for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
    // Text from the first "//" on is dropped, so names in comments neither count as used nor raise
    // faults; with no "//", find gives npos and the whole line is kept.
    const std::string_view content = std::string_view(line).substr(0, line.find("//"));
    std::size_t pos = 0;
    while (pos < content.size()) {
      // Only spaces, tabs and carriage returns split words, so punctuation stays inside a word. In
      // "(EXP+1)", EXP is found at position 1 between '(' and '+', neither a word character, so it
      // counts as used.
      const std::size_t start = content.find_first_not_of(" \t\r", pos);
      if (start == std::string_view::npos) break;
      std::size_t end = content.find_first_of(" \t\r", start);
      if (end == std::string_view::npos) end = content.size();
      const std::string_view word = content.substr(start, end - start);
      table.forEachOccurrence(word, [&](std::size_t i, std::size_t at, std::size_t length) {
        // In "OUTEXP", EXP is found at 3 with 'T' before it, so it is joined.
        const bool joined = (at > 0 && isWordChar(word[at - 1])) ||
                            (at + length < word.size() && isWordChar(word[at + length]));
        if (!joined) {
          use.used[i] = true;
          // This return ends only the current occurrence; later occurrences in the same word are
          // still checked.
          return;
        }
        // Each joined occurrence adds its own text, so a word holding a name twice gives two
        // entries.
        use.insideWords.push_back("line " + std::to_string(lineNumber) + ": the parameter " +
                                  names[i] + " is part of \"" + std::string(word) + "\"");
      });
      pos = end;
    }
  }
  return use;
}
