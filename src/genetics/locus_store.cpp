// The capture of a finished chromosome's node states into per-deme locus matrices, and
// the move of a batch's matrices into the main data at the merge.
#include "genetics/locus_store.h"

#include <algorithm>
#include <utility>

void TLocusStore::printHaplotypesToDataArray(int d) {
  const TDeme& deme = collection.demes[static_cast<std::size_t>(d)];
  const TNodeArray& genes = deme.sampledNodes;
  const int sampleSize = deme.sampleSize;
  const int numLoci = sampleSize > 0 && genes.size() > 0 ? polymSites.numColumns() : 0;
  TLocusAsShortIntArray matrix(sampleSize, numLoci, TLocusAsShortIntArray::TUnfilled{});
  // The table holds a site's states node after node, the matrix a gene's states site
  // after site: it is filled by blocks of sites, whose columns stay in cache while
  // every gene takes its part of them.  Genes the deme lacks a node for keep the
  // ancestral state 0.
  constexpr int kSitesPerBlock = 32;
  for (int first = 0; first < numLoci; first += kSitesPerBlock) {
    const int end = std::min(numLoci, first + kSitesPerBlock);
    for (int g = 0; g < sampleSize; ++g) {
      int16_t* row = matrix.row(g);
      if (g >= genes.size()) {
        std::fill(row + first, row + end, int16_t{0});
        continue;
      }
      const int node = genes[g]->nodeIndex;
      for (int k = first; k < end; ++k) row[k] = polymSites.at(node, k);
    }
  }
  loci[static_cast<std::size_t>(d)].Add(std::move(matrix));
}

void TLocusStore::ReserveLoci(int n) {
  loci.resize(collection.demes.size());
  for (std::size_t d = 0; d < loci.size(); ++d) {
    if (collection.demes[d].sampleSize == 0) continue;
    loci[d].FlushFast();
    loci[d].items.reserve(static_cast<std::size_t>(std::max(n, 0)));
  }
}

void TLocusStore::writeLocusDataToArrayNew() {
  for (std::size_t d = 0; d < collection.demes.size(); ++d)
    if (collection.demes[d].sampleSize != 0) printHaplotypesToDataArray(static_cast<int>(d));
}

void TLocusStore::flushLoci() {
  for (TLocusList& list : loci) list.FlushFast();
}

void TLocusStore::takeLoci(TLocusStore& batch) {
  for (std::size_t d = 0; d < loci.size(); ++d) {
    if (collection.demes[d].sampleSize == 0) continue;
    for (auto& matrix : batch.loci[d].items) loci[d].Add(std::move(matrix));
    batch.loci[d].FlushFast();
  }
}
