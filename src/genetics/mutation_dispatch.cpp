// Mutations of a non-recombining chromosome: every block of its structure in turn,
// each by the model of its data type, on the chromosome's single genealogy.
#include <algorithm>
#include <iostream>

#include "genetics/batch_data.h"
#include "model/sim_settings.h"

namespace {

void reportMRCA(const TNode* root, int chrom, bool consoleOutput) {
  if (!consoleOutput) return;
#pragma omp critical
  {
    if (root != nullptr)
      std::cout << "MRCA time for non-recombining chromosome structure " << chrom << ": "
                << static_cast<int64_t>(root->time * TDemeCollection::CTTimeUnit) << "\n";
    else
      std::cout << "Simulations did not converge. No MRCA found!" << std::endl;
  }
}

}  // namespace

bool TBatchData::sprinkleMutationsNoRec(const TSimSettings& settings, int s, int c) {
  const TTree& tree = collection.tree;
  reportMRCA(tree.root, c, switches.consoleOutput);
  if (tree.root == nullptr) return false;
  std::fill(numMutOnBranch.begin(), numMutOnBranch.end(), 0);
  const MY_TArrayAsVector<TBlock>& blocks = settings.blocks[static_cast<std::size_t>(s)];
  for (int b = 0; b < blocks.GetItemsInContainer(); ++b) {
    const TBlock& block = blocks[b];
    int64_t numMuts = 0;
    bool ok = true;
    switch (block.dataType) {
      case DNA:
        ok = sprinkleDNAMutationsNoRec(block, numMuts);
        break;
      case MICROSAT:
        ok = sprinkleMicrosatMutationsNoRec(block, numMuts);
        break;
      case STANDARD:
        ok = sprinkleStandardMutationsNoRec(block, numMuts);
        break;
      default:  // RFLP carries no mutations; SNP and FREQ blocks never get here
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool TBatchData::sprinkleEverySiteNoRec(TSiteMutator perSite, const TBlock& block,
                                        int64_t& numMuts) {
  numMuts = 0;
  for (int64_t pos = block.firstPos; pos <= block.lastPos; ++pos) {
    int64_t m = 0;
    if (!(this->*perSite)(pos, block, m)) return false;
    numMuts += m;
    numMutsInSegment += m;
  }
  return true;
}

int64_t TBatchData::drawBranchMutations(const TNode* n, double mutRate) {
  const double length = (n->ancestor->time - n->time) * TDemeCollection::CTTimeUnit;
  int64_t& m = numMutOnBranch[static_cast<std::size_t>(n->nodeIndex)];
  m = static_cast<int64_t>(random().PoissonDistributionValue(length * mutRate));
  return m;
}
