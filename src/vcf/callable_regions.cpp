/*
 * Parses BED text into per-chromosome lists of half-open intervals, sorts and merges each list
 * once reading is done, and then answers membership with one binary search and counts sites by
 * summing lengths. read must run before the queries, and each call replaces the intervals of any
 * earlier read.
 */
#include "vcf/callable_regions.h"

#include <algorithm>
#include <limits>
#include <sstream>

bool TCallableRegions::read(const std::string& fileName, const std::string& text,
                            std::string& error) {
  regions.clear();
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    std::istringstream fields(line);
    std::string chrom;
    // A successful extraction leaves chrom non-empty, so chrom[0] is in range.
    if (!(fields >> chrom) || chrom[0] == '#' || chrom == "track" || chrom == "browser") continue;
    int64_t start = 0, end = 0;
    // An end equal to its start would be an empty interval, so it is refused too.
    if (!(fields >> start >> end) || start < 0 || end <= start) {
      error = fileName + ", line " + std::to_string(lineNumber) +
              ": expected a chromosome, a start and a larger end, found \"" + line + "\"";
      return false;
    }
    regions[chrom].emplace_back(start, end);
  }
  // Sorted and merged, so a site is found by one binary search.
  for (auto& [chrom, list] : regions) {
    std::sort(list.begin(), list.end());
    std::vector<std::pair<int64_t, int64_t>> merged;
    for (const auto& r : list) {
      // Touching intervals also merge, because the test is <=: [0,5) and [5,8) give [0,8).
      if (!merged.empty() && r.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, r.second);
      else
        merged.push_back(r);
    }
    list.swap(merged);
  }
  return true;
}

bool TCallableRegions::contains(const std::string& chrom, int64_t position) const {
  const auto found = regions.find(chrom);
  if (found == regions.end()) return false;
  const auto& list = found->second;
  // The first region starting beyond the position; the one before may hold it.
  auto after =
      std::upper_bound(list.begin(), list.end(), position,
                       [](int64_t p, const std::pair<int64_t, int64_t>& r) { return p < r.first; });
  // With regions [10,20) and [30,40), position 25 finds [30,40) as after; the one before ends at
  // 20, not beyond 25, so the result is false. Position 10 finds the same after, and 10 < 20 gives
  // true.
  return after != list.begin() && position < std::prev(after)->second;
}

int64_t TCallableRegions::numSites() const {
  // Saturates: regions of many chromosomes may together exceed the integer range.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t n = 0;
  for (const auto& [chrom, list] : regions)
    for (const auto& r : list) {
      const int64_t length = r.second - r.first;
      // Comparing with kMax - n instead of adding first keeps the sum from ever overflowing.
      n = length > kMax - n ? kMax : n + length;
    }
  return n;
}

std::vector<std::string> TCallableRegions::chromosomes() const {
  std::vector<std::string> names;
  for (const auto& entry : regions) names.push_back(entry.first);
  return names;
}
