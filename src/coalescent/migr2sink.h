// TMigr2Sink: one entry of a deme's emigration list (destination and rate); a list is
// kept in ascending rate order, equal rates in ascending deme order
// (sortEmigrationList).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class TMigr2Sink {
 public:
  double rate = 0;   // migration rate per time unit from the owning deme to the sink
  int16_t sink = 0;  // destination deme
};

using TEmigrationList = std::vector<TMigr2Sink>;

// Ascending rate order for a list filled in ascending deme order: a stable sort keeps
// equal rates in deme order (one sort rather than an insertion per entry, which made
// the lists of thousands of demes quadratic to build).
inline void sortEmigrationList(TEmigrationList& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const TMigr2Sink& a, const TMigr2Sink& b) { return a.rate < b.rate; });
}
