// Spectrum pools: the dimensions of every spectrum (groups of sampled demes), their
// sample sizes, and the number each pool carries in spectrum file names.
#pragma once

#include <vector>

class TDemeCollection;

// Sample size of every pool (sizes[p], one entry per pool), from the demes with a
// sample and a pool.  False, with a message, when a pool number is skipped (pools 0
// and 2 without 1).  Demes without a pool (-1) count nowhere.
bool getSFSPoolSizes(const TDemeCollection& c, std::vector<int>& sizes);

// The number of pool p in file names: p itself when the parameter file gave pools
// (sfspool), otherwise the index of the deme that forms the pool.
std::vector<int> sfsFileIndices(const TDemeCollection& c);
