// TMigr2Sink: one entry of a deme's emigration list (destination and rate); a list is
// kept in ascending rate order, equal rates in insertion (ascending deme) order
// (insertSink).
#pragma once

#include <cstdint>
#include <vector>

class TMigr2Sink {
 public:
  double rate = 0;   // migration rate per time unit from the owning deme to the sink
  int16_t sink = 0;  // destination deme
};

using TEmigrationList = std::vector<TMigr2Sink>;

// Inserts after every entry whose rate is not greater, so equal rates keep their order.
inline void insertSink(TEmigrationList& list, TMigr2Sink entry) {
  auto pos = list.end();
  while (pos != list.begin() && entry.rate < (pos - 1)->rate) --pos;
  list.insert(pos, entry);
}
