// Mutations of a non-recombining chromosome: every block of its structure in turn,
// each by the model of its data type, on the chromosome's single genealogy.
#include <algorithm>
#include <iostream>

#include "genetics/mutation_placer.h"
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

// Total branch length (time units) of a finished genealogy without recombination. Its
// nodes are the tips and then the common ancestors in order of creation, the root
// last, so one pass over the node array sums every branch; the walk of the tree,
// which chases pointers from node to node, took a fifth of the time of a chromosome of
// 100 genes. A genealogy of any other shape is walked.
double genealogyLength(const TTree& tree) {
  const int used = tree.numTips + tree.numCoalescences;
  if (tree.numCoalescences != tree.numTips - 1 || used < 1 ||
      tree.root != &tree.nodes[static_cast<std::size_t>(used - 1)])
    return tree.root->calcTreeSizeC();
  double total = 0;
  for (int i = 0; i + 1 < used; ++i) {
    const TNode& n = tree.nodes[static_cast<std::size_t>(i)];
    if (n.ancestor) total += n.ancestor->time - n.time;
  }
  return total;
}

// Mutations a block may expect on one genealogy: beyond this the positions and states
// alone fill gigabytes and the placement runs for minutes.
constexpr double kMaxMutationsPerBlock = 1e8;
// DNA sites hit this many times on average carry no signal any more: their states are
// saturated noise.
constexpr double kMaxDNAHitsPerSite = 100;

// False, with a message, when the block expects more mutations on this genealogy than
// it can sensibly hold (treeLength in generations).
bool checkSaturation(const TBlock& block, int blockIndex, int chrom, double treeLength) {
  const double sites = static_cast<double>(block.numSites);
  const double expected = block.mutRate * treeLength * sites;
  const bool dnaSaturated = block.dataType == DNA && expected > kMaxDNAHitsPerSite * sites;
  if (!(expected > kMaxMutationsPerBlock) && !dnaSaturated) return true;
#pragma omp critical
  std::cerr << "Mutation saturation on chromosome " << chrom + 1 << ": block " << blockIndex + 1
            << " (" << block.numSites << " sites, mutation rate " << block.mutRate << ") expects "
            << expected << " mutations on a genealogy of total length " << treeLength
            << " generations, more than "
            << (dnaSaturated ? "its sites can hold (at most 100 hits per DNA site)"
                             : "one genealogy can carry (at most 1e+08 mutations per block)")
            << ": the model cannot be simulated" << std::endl;
  return false;
}

}  // namespace

bool TMutationPlacer::sprinkleMutationsNoRec(const TSimSettings& settings, int s, int c) {
  const TTree& tree = collection.tree;
  reportMRCA(tree.root, c, switches.consoleOutput);
  if (tree.root == nullptr) return false;
  std::fill(numMutOnBranch.begin(), numMutOnBranch.end(), 0);
  const MY_TArrayAsVector<TBlock>& blocks = settings.blocks[static_cast<std::size_t>(s)];
  // One walk of the genealogy gives its length to every block.
  curTreeLength = genealogyLength(tree);
  const double treeLength = curTreeLength * TDemeCollection::CTTimeUnit;
  for (int b = 0; b < blocks.GetItemsInContainer(); ++b) {
    const TBlock& block = blocks[b];
    const bool mutates =
        block.dataType == DNA || block.dataType == MICROSAT || block.dataType == STANDARD;
    if (mutates && !checkSaturation(block, b, c, treeLength)) return false;
    int64_t numMuts = 0;
    bool ok = true;
    switch (block.dataType) {
      case DNA:
        ok = sprinkleDNAMutationsNoRec(block.firstPos, block.lastPos + 1, block.mutRate,
                                       block.transitionRate, curTreeLength, numMuts);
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
