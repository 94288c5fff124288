// Draws shared by the mutation models (coin flips, 64-bit site indices) and the
// storage of a state in the 16-bit arrays of the genealogy nodes.
#pragma once

#include <cstdint>
#include <limits>

#include "foundation/global_random.h"

// A fair coin from the generator's raw output, outside the uniform batches.
inline bool randomBit(GlobalRandom& r) {
  return r.nextRaw() >= 0x7FFFFFFFFFFFFFFFULL;
}

// Index in 0 .. n - 1 for a uniform deviate u, which may be exactly 1 (n >= 1).
inline int64_t randomIndex64(double u, int64_t n) {
  const double x = u * static_cast<double>(n);
  if (!(x >= 1.0)) return 0;
  if (x >= static_cast<double>(n)) return n - 1;
  const auto k = static_cast<int64_t>(x);
  return k < n ? k : n - 1;
}

// A state as stored: values beyond the 16-bit range stay at its ends rather than wrap.
inline int16_t toStoredState(int64_t v) {
  if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(v);
}
