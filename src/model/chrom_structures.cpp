// Creation, reset and look-up of the chromosome structures of a settings object.
#include "model/sim_settings.h"

// A negative count is taken as zero, and every per-structure vector is resized to n and emptied.
void TSimSettings::createNewChromStructures(int n) {
  if (n < 0) n = 0;
  const auto size = static_cast<std::size_t>(n);
  numChromStructures = n;
  blockLengths.assign(size, MY_TArrayAsVector<int64_t>(10, 10));
  blocks.assign(size, MY_TArrayAsVector<TBlock>(10, 10));
  numBlocks.assign(size, 0);
  totNumSites.assign(size, 0);
  totRecRate.assign(size, 0.0);
  totMutRate.assign(size, 0.0);
  hasMixedDataTypes.assign(size, false);
  blockReadValues = TBlock();
}

// The number of structures is kept; each structure's blocks and totals are emptied.
bool TSimSettings::resetChromStructures() {
  for (std::size_t s = 0; s < blocks.size(); ++s) {
    blockLengths[s].Flush();
    blocks[s].Flush();
    totNumSites[s] = 0;
    totRecRate[s] = 0;
    totMutRate[s] = 0;
    hasMixedDataTypes[s] = false;
  }
  blockReadValues = TBlock();
  return true;
}

// Block lengths are summed until they pass pos: with lengths 5 and 3, positions 0 .. 4 fall in
// block 0, 5 .. 7 in block 1, and 8 onward give STANDARD.
DataType TSimSettings::getDataType(int64_t pos, int chromosome) const {
  // Unless structures differ by chromosome, every chromosome uses structure 0.
  const int s = differentChromStructures ? chromosome : 0;
  if (s < 0 || s >= static_cast<int>(blocks.size())) return STANDARD;
  const MY_TArrayAsVector<int64_t>& lengths = blockLengths[static_cast<std::size_t>(s)];
  int64_t end = 0;
  for (int k = 0; k < lengths.GetItemsInContainer(); ++k) {
    end += lengths[k];
    if (end > pos) return blocks[static_cast<std::size_t>(s)][k].dataType;
  }
  return STANDARD;
}

// The type of the first block of structure 0, or STANDARD when there is no such block.
DataType TSimSettings::firstDataType() const {
  if (numChromStructures < 1 || blocks.empty() || blocks[0].GetItemsInContainer() < 1)
    return STANDARD;
  return blocks[0][0].dataType;
}
