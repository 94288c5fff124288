// TNodeStateTable: the allelic states (16-bit) of every node of a genealogy at the
// polymorphic sites held in memory, in one flat array indexed by site and node.  Sites
// are columns stored one after the other, so that placing a site's mutations writes
// one contiguous column and a new site never moves the states already held.
//
// Storage follows the sites used, not the genealogy's size: a new genealogy costs
// nothing, a column is written (zeroed) only when its site opens, and the buffer grows
// geometrically, copying the columns in use alone.  The buffer is kept from genealogy
// to genealogy, so its size is the most sites any genealogy of a batch held at once,
// until the batch releases it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class TNodeStateTable {
 public:
  // Columns of the first allocation for a genealogy.
  static constexpr int kMinGrowth = 16;

  // No site, for a genealogy of numNodes nodes; storage is kept and nothing is written.
  void reset(int numNodes) {
    rows = std::max(numNodes, 0);
    columns = 0;
  }
  // No site (the states were moved elsewhere); the layout is kept.
  void clear() { columns = 0; }
  // No site and no storage: a batch whose chromosomes are done holds no table while the
  // others run.
  void release() {
    cells.reset();
    allocated = 0;
    columns = 0;
  }

  int numRows() const { return rows; }
  int numColumns() const { return columns; }

  // A new site, every node's state 0 in it; returns its column.
  int openColumn() {
    if (cellIndex(0, columns + 1) > allocated) grow();
    std::fill_n(column(columns), rows, int16_t{0});
    return columns++;
  }
  int16_t* column(int k) { return cells.get() + cellIndex(0, k); }
  const int16_t* column(int k) const { return cells.get() + cellIndex(0, k); }
  // The column of the site opened last.
  int16_t* lastColumn() { return column(columns - 1); }

  int16_t at(int node, int k) const { return cells[cellIndex(node, k)]; }
  int16_t& at(int node, int k) { return cells[cellIndex(node, k)]; }
  // A node's state at site k, 0 for a site the table does not hold.
  int16_t stateOr0(int node, int k) const { return k >= 0 && k < columns ? at(node, k) : 0; }

 private:
  std::size_t cellIndex(int node, int k) const {
    return static_cast<std::size_t>(k) * static_cast<std::size_t>(rows) +
           static_cast<std::size_t>(node);
  }
  // Room for at least twice the columns in use (kMinGrowth at first); the columns in
  // use are copied, the rest is left unwritten until a site opens there.
  void grow() {
    const int wanted = std::max(2 * columns, kMinGrowth);
    const std::size_t size = std::max(cellIndex(0, wanted), 2 * allocated);
    std::unique_ptr<int16_t[]> bigger(new int16_t[size]);
    if (columns > 0)
      std::memcpy(bigger.get(), cells.get(), cellIndex(0, columns) * sizeof(int16_t));
    cells = std::move(bigger);
    allocated = size;
  }

  std::unique_ptr<int16_t[]> cells;  // `allocated` states: columns of rows states
  std::size_t allocated = 0;
  int rows = 0;
  int columns = 0;  // sites held
};
