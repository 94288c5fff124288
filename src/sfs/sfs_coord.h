// TSFSCoord: a coordinate into a multidimensional spectrum (one count per pool) with the
// multipliers that turn it into a flat index (last pool fastest, as in C arrays).
#pragma once

#include <vector>

class TSFSCoord {
 public:
  // One dimension per pool of `sizes` (the pool sizes of the spectrum indexed), counts
  // zeroed, M_{K-1} = 1, M_k = M_{k+1} x (sizes[k+1] + 1).
  void initDadiLikePooledSFS(const std::vector<int>& sizes);
  int index() const {
    int x = 0;
    for (int k = 0; k < numDims; ++k)
      x += coord[static_cast<std::size_t>(k)] * posMult[static_cast<std::size_t>(k)];
    return x;
  }
  void zero() { coord.assign(coord.size(), 0); }

  std::vector<int> coord;    // one count per pool
  std::vector<int> posMult;  // M_k
  int numDims = 0;
};
