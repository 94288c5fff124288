// TSFSTable: one spectrum of a container: a pool's classes (one column) or a pair's
// joint matrix (rows = counts in the higher pool, columns = counts in the lower one).
#pragma once

#include <vector>

struct TSFSTable {
  TSFSTable() = default;
  TSFSTable(int numRows, int numCols)
      : rows(numRows), cols(numCols), v(static_cast<std::size_t>(numRows) * numCols, 0.0) {}

  double& operator()(int r, int c) { return v[static_cast<std::size_t>(r * cols + c)]; }
  double operator()(int r, int c) const { return v[static_cast<std::size_t>(r * cols + c)]; }
  // Flat access; for a pool's spectrum, class k.
  double& operator[](int k) { return v[static_cast<std::size_t>(k)]; }
  double operator[](int k) const { return v[static_cast<std::size_t>(k)]; }
  int size() const { return static_cast<int>(v.size()); }

  double sum() const {
    double s = 0;
    for (double x : v) s += x;
    return s;
  }
  void zero() { v.assign(v.size(), 0.0); }

  int rows = 0;  // size of the (higher) pool + 1
  int cols = 0;  // size of the lower pool + 1; 1 for a pool's own spectrum
  std::vector<double> v;
};

// In-place folding into minor-allele classes (the folded classes keep the mass).
// One pool of n genes: class k receives class n - k for k < n / 2, zeros above.
void foldSpectrum(TSFSTable& s, int n);
// Pair of sizes (nRow, nCol), N = nRow + nCol: a cell with r + c < N / 2 receives its
// complement (nRow - r, nCol - c); for even N the cells with r + c = N / 2 are averaged
// with their complement; cells with r + c > N / 2 end at 0.
void foldJointSpectrum(TSFSTable& s, int nRow, int nCol);
