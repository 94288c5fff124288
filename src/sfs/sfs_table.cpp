#include "sfs/sfs_table.h"

void foldSpectrum(TSFSTable& s, int n) {
  const int h = n / 2;
  for (int k = 0; k < h; ++k) s[k] += s[n - k];
  if (n % 2 == 1) s[h] += s[h + 1];
  for (int k = h + 1; k <= n; ++k) s[k] = 0;
}

void foldJointSpectrum(TSFSTable& s, int nRow, int nCol) {
  // Twice the coordinate sums are compared with N, so odd N needs no rounding rule.
  const int total = nRow + nCol;
  for (int r = 0; r <= nRow; ++r)
    for (int c = 0; c <= nCol; ++c) {
      const int twice = 2 * (r + c);
      if (twice < total) {
        s(r, c) += s(nRow - r, nCol - c);
      } else if (twice == total && r * (nCol + 1) + c < (nRow - r) * (nCol + 1) + (nCol - c)) {
        // Each middle pair is averaged once, from its first cell in row-major order.
        const double mean = 0.5 * (s(r, c) + s(nRow - r, nCol - c));
        s(r, c) = s(nRow - r, nCol - c) = mean;
      }
    }
  for (int r = 0; r <= nRow; ++r)
    for (int c = 0; c <= nCol; ++c)
      if (2 * (r + c) > total) s(r, c) = 0;
}
