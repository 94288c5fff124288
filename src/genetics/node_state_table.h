// TNodeStateTable: the allelic states (16-bit) of every node of a genealogy at the
// polymorphic sites held in memory: one row per node (by node index), one column per
// site in site order, all rows in one flat array that grows in large steps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class TNodeStateTable {
 public:
  static constexpr int kInitialColumns = 1001;
  static constexpr int kInitialStep = 10000;
  // Below this the step is ignored in favour of a geometric growth, so that a small
  // (or zero) step never makes appending quadratic.
  static constexpr int kMinGrowth = 16;

  // Every row emptied, for a genealogy of numNodes nodes; storage is kept.
  void reset(int numNodes) {
    if (numNodes != rows) {
      rows = numNodes;
      if (stride == 0) stride = kInitialColumns;
      cells.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(stride), 0);
    }
    counts.assign(static_cast<std::size_t>(rows), 0);
  }
  // Every row emptied (the states were moved elsewhere); the layout is kept.
  void clear() { std::fill(counts.begin(), counts.end(), 0); }

  int numRows() const { return rows; }
  int size(int node) const { return counts[static_cast<std::size_t>(node)]; }
  bool empty(int node) const { return size(node) == 0; }
  const int16_t* row(int node) const { return cells.data() + offset(node); }
  int16_t at(int node, int k) const { return row(node)[k]; }
  int16_t back(int node) const { return row(node)[size(node) - 1]; }
  int16_t& back(int node) { return cells[offset(node) + static_cast<std::size_t>(size(node) - 1)]; }
  // A state of a row, 0 for a column the row does not hold.
  int16_t stateOr0(int node, int k) const { return k >= 0 && k < size(node) ? at(node, k) : 0; }

  void append(int node, int16_t s) {
    int& n = counts[static_cast<std::size_t>(node)];
    if (n == stride) grow();
    cells[offset(node) + static_cast<std::size_t>(n++)] = s;
  }

  int growthStep = kInitialStep;  // a hint: a full row always grows, by at least half

 private:
  std::size_t offset(int node) const {
    return static_cast<std::size_t>(node) * static_cast<std::size_t>(stride);
  }
  // Widens every row and lays the rows out again at the new stride.
  void grow() {
    const int newStride = stride + std::max({growthStep, stride / 2, kMinGrowth});
    std::vector<int16_t> wider(static_cast<std::size_t>(rows) * static_cast<std::size_t>(newStride),
                               0);
    for (int r = 0; r < rows; ++r)
      std::copy_n(cells.data() + offset(r), counts[static_cast<std::size_t>(r)],
                  wider.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(newStride));
    cells.swap(wider);
    stride = newStride;
  }

  std::vector<int16_t> cells;  // rows x stride states
  std::vector<int> counts;     // states held by each row
  int rows = 0;
  int stride = 0;
};
