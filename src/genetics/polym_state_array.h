// TPolymStateArray: a genealogy node's allelic states (16-bit) at the polymorphic sites
// held in memory, one per site in site order, in storage that grows in large steps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class TPolymStateArray {
 public:
  static constexpr int kInitialCapacity = 1001;
  static constexpr int kInitialStep = 10000;
  // Below this the step is ignored in favour of a geometric growth, so that a small
  // (or zero) step never makes appending quadratic.
  static constexpr std::size_t kMinGrowth = 16;

  int size() const { return static_cast<int>(states.size()); }
  bool empty() const { return states.empty(); }
  int capacity() const { return static_cast<int>(states.capacity()); }
  int16_t operator[](int k) const { return states[static_cast<std::size_t>(k)]; }
  int16_t& operator[](int k) { return states[static_cast<std::size_t>(k)]; }
  int16_t back() const { return states.back(); }
  int16_t& back() { return states.back(); }
  const int16_t* data() const { return states.data(); }

  void append(int16_t s) {
    if (states.size() == states.capacity()) grow();
    states.push_back(s);
  }
  // Empties the array; a node that never held states gets its first storage here.
  void reset() {
    states.clear();
    if (states.capacity() == 0) {
      states.reserve(kInitialCapacity);
      growthStep = kInitialStep;
    }
  }
  void clear() { states.clear(); }

  std::vector<int16_t> states;
  int growthStep = kInitialStep;  // a hint: a full array always grows, by at least half

 private:
  void grow() {
    const std::size_t cap = states.capacity();
    const std::size_t step = growthStep > 0 ? static_cast<std::size_t>(growthStep) : 0;
    states.reserve(cap + std::max({step, cap / 2, kMinGrowth}));
  }
};
