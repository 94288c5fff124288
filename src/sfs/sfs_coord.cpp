/*
 * Sets up the flat-index multipliers of a multidimensional spectrum coordinate, with the last pool
 * varying fastest; sizes {4, 6} give multipliers {7, 1}.
 */
#include "sfs/sfs_coord.h"

void TSFSCoord::initDadiLikePooledSFS(const std::vector<int>& sizes) {
  numDims = static_cast<int>(sizes.size());
  coord.assign(static_cast<std::size_t>(numDims), 0);
  posMult.assign(static_cast<std::size_t>(numDims), 1);
  for (int k = numDims - 2; k >= 0; --k)
    posMult[static_cast<std::size_t>(k)] =
        posMult[static_cast<std::size_t>(k + 1)] * (sizes[static_cast<std::size_t>(k + 1)] + 1);
}
