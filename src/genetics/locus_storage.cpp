// The states of the genealogy nodes at the polymorphic sites held in memory, and their
// capture into per-deme locus matrices once a chromosome is finished.
#include <algorithm>
#include <utility>

#include "genetics/batch_data.h"

void TBatchData::resetNodePolymSites() {
  const int numNodes = static_cast<int>(collection.tree.nodes.size());
  polymSites.reset(numNodes);
  numMutOnBranch.assign(static_cast<std::size_t>(numNodes), 0);
}

void TBatchData::resetStepPolymSites(int step) {
  polymSites.growthStep = std::max(step, 0);
}

void TBatchData::printHaplotypesToDataArray(int d) {
  const TDeme& deme = collection.demes[static_cast<std::size_t>(d)];
  const TNodeArray& genes = deme.sampledNodes;
  const int sampleSize = deme.sampleSize;
  const int numLoci = sampleSize > 0 && genes.size() > 0 ? polymSites.numColumns() : 0;
  TLocusAsShortIntArray matrix(sampleSize, numLoci);
  // Genes the deme lacks a node for keep the ancestral state 0.
  for (int g = 0; numLoci > 0 && g < sampleSize && g < genes.size(); ++g) {
    const int node = genes[g]->nodeIndex;
    int16_t* row = matrix.row(g);
    for (int k = 0; k < numLoci; ++k) row[k] = polymSites.at(node, k);
  }
  loci[static_cast<std::size_t>(d)].Add(std::move(matrix));
}

void TBatchData::ReserveLoci(int n) {
  loci.resize(collection.demes.size());
  for (std::size_t d = 0; d < loci.size(); ++d) {
    if (collection.demes[d].sampleSize == 0) continue;
    loci[d].FlushFast();
    loci[d].items.reserve(static_cast<std::size_t>(std::max(n, 0)));
  }
}

void TBatchData::writeLocusDataToArrayNew() {
  for (std::size_t d = 0; d < collection.demes.size(); ++d)
    if (collection.demes[d].sampleSize != 0) printHaplotypesToDataArray(static_cast<int>(d));
}

void TBatchData::flushLoci() {
  for (TLocusList& list : loci) list.FlushFast();
}
