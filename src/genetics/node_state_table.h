// TNodeStateTable: the allelic states (16-bit) of every node of a genealogy at the
// polymorphic sites held in memory, in one flat array indexed by site and node.  Sites
// are columns stored one after the other, so that placing a site's mutations writes
// one contiguous column and a new site never moves the states already held.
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
  // (or zero) step never makes adding sites quadratic.
  static constexpr int kMinGrowth = 16;

  // No site, for a genealogy of numNodes nodes; storage is kept.
  void reset(int numNodes) {
    if (numNodes != rows) {
      rows = numNodes;
      capacity = kInitialColumns;
      cells.assign(cellIndex(0, capacity), 0);
    }
    columns = 0;
  }
  // No site (the states were moved elsewhere); the layout is kept.
  void clear() { columns = 0; }

  int numRows() const { return rows; }
  int numColumns() const { return columns; }

  // A new site, every node's state 0 in it; returns its column.
  int openColumn() {
    if (columns == capacity) grow();
    std::fill_n(column(columns), rows, int16_t{0});
    return columns++;
  }
  int16_t* column(int k) { return cells.data() + cellIndex(0, k); }
  const int16_t* column(int k) const { return cells.data() + cellIndex(0, k); }
  // The column of the site opened last.
  int16_t* lastColumn() { return column(columns - 1); }

  int16_t at(int node, int k) const { return cells[cellIndex(node, k)]; }
  int16_t& at(int node, int k) { return cells[cellIndex(node, k)]; }
  // A node's state at site k, 0 for a site the table does not hold.
  int16_t stateOr0(int node, int k) const { return k >= 0 && k < columns ? at(node, k) : 0; }

  int growthStep = kInitialStep;  // a hint: a full table always grows, by at least half

 private:
  std::size_t cellIndex(int node, int k) const {
    return static_cast<std::size_t>(k) * static_cast<std::size_t>(rows) +
           static_cast<std::size_t>(node);
  }
  void grow() {
    capacity += std::max({growthStep, capacity / 2, kMinGrowth});
    cells.resize(cellIndex(0, capacity), 0);
  }

  std::vector<int16_t> cells;  // capacity columns of rows states
  int rows = 0;
  int columns = 0;   // sites held
  int capacity = 0;  // columns allocated
};
