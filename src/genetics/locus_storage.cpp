// The states of the genealogy nodes at the polymorphic sites held in memory, and their
// capture into per-deme locus matrices once a chromosome is finished.
#include <algorithm>
#include <memory>

#include "coalescent/deme_collection.h"

void TTree::resetNodePolymSites() {
  for (TNode& n : nodes) {
    n.polymSites.reset();
    n.numMutOnBranch = 0;
  }
}

void TTree::resetStepPolymSites(int step) {
  for (TNode& n : nodes) n.polymSites.growthStep = std::max(step, 0);
}

void TTree::flushPolymSites() {
  for (TNode& n : nodes) n.polymSites.clear();
}

void TDeme::printHaplotypesToDataArray() {
  const int numLoci =
      sampleSize > 0 && sampledNodes.size() > 0 ? sampledNodes[0]->polymSites.size() : 0;
  auto matrix = std::make_unique<TLocusAsShortIntArray>(sampleSize, numLoci);
  if (numLoci > 0) {
    for (int g = 0; g < sampleSize && g < sampledNodes.size(); ++g) {
      const TPolymStateArray& states = sampledNodes[g]->polymSites;
      if (states.empty()) continue;
      std::vector<int16_t>& row = matrix->rows[static_cast<std::size_t>(g)];
      // Every node holds one state per site; should one hold fewer, the row is still
      // numLoci long so that readers can index every column.
      const int n = std::min(states.size(), numLoci);
      row.assign(states.data(), states.data() + n);
      row.resize(static_cast<std::size_t>(numLoci), 0);
    }
  }
  loci.Add(std::move(matrix));
}

void TDemeCollection::ReserveLoci(int n) {
  for (TDeme& d : demes) {
    if (d.sampleSize == 0) continue;
    d.loci.FlushFast();
    d.loci.items.reserve(static_cast<std::size_t>(std::max(n, 0)));
  }
}

void TDemeCollection::writeLocusDataToArrayNew() {
  for (TDeme& d : demes)
    if (d.sampleSize != 0) d.printHaplotypesToDataArray();
}

void TDemeCollection::flushLoci() {
  for (TDeme& d : demes) d.loci.FlushFast();
}
