// DNA mutations: Poisson hits spread over a stretch of sites, finite sites with
// multiple hits (or one site per hit under the infinite-site model), transition bias.
#include <algorithm>
#include <iostream>

#include "genetics/mutation_draws.h"
#include "genetics/mutation_placer.h"
#include "model/sim_settings.h"

namespace {

// 0 <-> 1 and 2 <-> 3 are the transitions; a transversion jumps to the other pair.
int16_t mutateNucleotide(int16_t state, double transitionRate, GlobalRandom& r) {
  if (r.NormalizedFlatDistributionValue() <= transitionRate) return static_cast<int16_t>(state ^ 1);
  const int16_t bit = randomBit(r) ? 1 : 0;
  return state < 2 ? static_cast<int16_t>(2 + bit) : bit;
}

}  // namespace

void TMutationPlacer::buildWalkOrder(TNode* top) {
  walkNodes.clear();
  walkIndex.clear();
  walkSums.clear();
  double sum = 0;  // time units, as the tree length
  forEachNodeTopDown(top, [&](TNode* n) {
    if (n != top) sum += n->ancestor->time - n->time;
    walkNodes.push_back(n);
    walkIndex.push_back(n->nodeIndex);
    walkSums.push_back(sum);
  });
  // A subtree is its node, then desc1's subtree, then desc2's, which starts where
  // desc1's ends: filled from the last position back.
  const int m = static_cast<int>(walkNodes.size());
  walkEnds.resize(static_cast<std::size_t>(m));
  for (int i = m - 1; i >= 0; --i) {
    const auto k = static_cast<std::size_t>(i);
    walkEnds[k] = walksIntoDescendants(walkNodes[k])
                      ? walkEnds[static_cast<std::size_t>(walkEnds[k + 1])]
                      : i + 1;
  }
}

int64_t TMutationPlacer::applyDNAHits(const double* hits, int numHits, double transitionRate,
                                      bool freshColumn) {
  const int m = static_cast<int>(walkNodes.size());
  // The site's column: the top holds its state already, every other node takes it
  // (they hold it already when the column is fresh and the top ancestral).
  int16_t* states = polymSites.lastColumn();
  const int* node = walkIndex.data();
  const int16_t topState = states[node[0]];
  if (!freshColumn || topState != 0)
    for (int i = 1; i < m; ++i) states[node[i]] = topState;
  if (m < 2) return 0;  // no branch to carry a hit
  // A branch takes the hit points not above the running sum once its own length is
  // added: the first walk position whose sum reaches the point.  Points beyond the
  // final sum only by rounding (the tree length was summed in another order) go on
  // the last branch walked, a leaf's.  Sorted points come in walk order, so a subtree
  // is overwritten before any hit inside it is applied.
  const double* sums = walkSums.data();
  for (int h = 0; h < numHits; ++h) {
    int i = static_cast<int>(std::lower_bound(sums + 1, sums + m, hits[h]) - sums);
    if (i >= m) i = m - 1;
    const int hit = node[i];
    const int16_t s = mutateNucleotide(states[hit], transitionRate, random());
    ++numMutOnBranch[static_cast<std::size_t>(hit)];
    for (int j = i; j < walkEnds[static_cast<std::size_t>(i)]; ++j) states[node[j]] = s;
  }
  return numHits;
}

int64_t TMutationPlacer::newAddMultipleDNAMutations(TNode* top, const double* hits, int numHits,
                                                    double transitionRate) {
  buildWalkOrder(top);
  return applyDNAHits(hits, numHits, transitionRate);
}

bool TMutationPlacer::sprinkleDNAMutationsNoRec(int64_t first, int64_t end, double mutRate,
                                                double transitionRate, double treeLength,
                                                int64_t& numMuts, bool walkLaidOut) {
  numMuts = 0;
  const int64_t n = end - first;
  if (n <= 0) return true;
  const double mean = mutRate * TDemeCollection::CTTimeUnit * treeLength * static_cast<double>(n);
  const auto k = static_cast<int64_t>(random().PoissonDistributionValue(mean));
  if (k == 0) return true;
  mutPositions.resize(static_cast<std::size_t>(k));
  for (int64_t& p : mutPositions)
    p = first + randomIndex64(random().NormalizedFlatDistributionValue(), n);
  std::sort(mutPositions.begin(), mutPositions.end());
  if (!walkLaidOut && collection.tree.root != nullptr) buildWalkOrder(collection.tree.root);

  const bool oneSitePerHit = switches.useInfiniteSiteModel != 0;
  std::size_t i = 0;
  while (i < mutPositions.size()) {
    std::size_t j = i + 1;
    if (!oneSitePerHit)
      while (j < mutPositions.size() && mutPositions[j] == mutPositions[i]) ++j;
    const int numHits = static_cast<int>(j - i);
    hitPoints.resize(static_cast<std::size_t>(numHits));
    for (double& h : hitPoints) h = random().NormalizedFlatDistributionValue() * treeLength;
    if (numHits > 1) std::sort(hitPoints.begin(), hitPoints.end());
    if (!openPolymSite(mutPositions[i], DNA)) return false;
    applyDNAHits(hitPoints.data(), numHits, transitionRate, true);
    i = j;
  }
  numMuts = k;
  numMutsInSegment += k;
  return true;
}

bool TMutationPlacer::sprinkleDNAMutationsNoRec(const TBlock& block, int64_t& numMuts) {
  numMuts = 0;
  const TTree& tree = collection.tree;
  if (tree.root == nullptr) {
#pragma omp critical
    std::cerr << "TBatchData::sprinkleDNAMutationsNoRec(): no genealogy for chromosome "
              << curChrom + 1 << std::endl;
    return false;
  }
  curTreeLength = tree.root->calcTreeSizeC();
  return sprinkleDNAMutationsNoRec(block.firstPos, block.lastPos + 1, block.mutRate,
                                   block.transitionRate, curTreeLength, numMuts);
}
