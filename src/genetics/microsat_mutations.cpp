// Microsatellite mutations: stepwise (one repeat per mutation) or generalised stepwise
// (geometric step sizes), optionally kept within a range of allele sizes.
#include <algorithm>
#include <cmath>

#include "genetics/mutation_draws.h"
#include "genetics/mutation_placer.h"

namespace {

// A geometric parameter below this (or 1 and above) gives a fixed step of one repeat.
constexpr double kMinGeomParam = 1e-10;

// Step size of the generalised stepwise model: g - 1 is geometric, P(g - 1 >= j) = p^j.
int geometricStep(double p, GlobalRandom& r) {
  if (p < kMinGeomParam || p >= 1.0) return 1;
  const double u = r.NormalizedFlatDistributionValue();
  if (u <= 0.0) return 1;
  const double g = std::floor(std::log(u) / std::log(p)) + 1.0;
  return g < 1e9 ? static_cast<int>(g) : 1000000000;
}

struct TMicrosatModel {
  double geomParam;
  bool hasRange;
  int minState;
  int maxState;

  // With a geometric step, a range forces the direction upward at the minimum and downward at the
  // maximum, and the result is clamped into the range. Single steps are reflected at the bounds
  // instead.
  int step(int state, GlobalRandom& r) const {
    if (geomParam > 0) {
      const int g = geometricStep(geomParam, r);
      if (!hasRange) return randomBit(r) ? state - g : state + g;
      const bool up = state == minState || (state != maxState && randomBit(r));
      const int next = up ? state + g : state - g;
      return std::clamp(next, minState, maxState);
    }
    if (hasRange) {
      if (state <= minState) return state + 1;
      if (state >= maxState) return state - 1;
    }
    return randomBit(r) ? state + 1 : state - 1;
  }
};

}  // namespace

// A range of r sizes is laid around 0: r = 5 gives -2 to 2, and r = 4 gives -1 to 2. Returns
// whether a range applies.
bool TMutationPlacer::setMicrosatBounds(int rangeConstraint) {
  const int r = rangeConstraint;
  if (r <= 1) {
    // 0 means no constraint; a range of one allele size is read as none too.
    minMicrosatState = maxMicrosatState = 0;
    return false;
  }
  if (r % 2 == 1) {
    minMicrosatState = (1 - r) / 2;
    maxMicrosatState = (r - 1) / 2;
  } else {
    maxMicrosatState = r / 2;
    minMicrosatState = 1 - r / 2;
  }
  return true;
}

int64_t TMutationPlacer::newAddMicrosatMutation(TNode* top, double mutRate, double geomParam,
                                                bool hasRange) {
  GlobalRandom& r = random();
  const TMicrosatModel model{geomParam, hasRange, minMicrosatState, maxMicrosatState};
  int16_t* states = polymSites.lastColumn();
  int64_t total = 0;
  // Nodes are visited top down, so each ancestor's state is already set when its descendant reads
  // it; the top keeps its own state.
  forEachNodeTopDown(top, [&](TNode* n) {
    if (n == top) return;
    const int64_t m = drawBranchMutations(n, mutRate);
    total += m;
    int state = states[n->ancestor->nodeIndex];
    for (int64_t k = 0; k < m; ++k) state = model.step(state, r);
    states[n->nodeIndex] = toStoredState(state);
  });
  return total;
}

bool TMutationPlacer::sprinkleMicrosatMutationsRec(int64_t pos, const TBlock& block,
                                                   int64_t& numMuts) {
  numMuts = 0;
  // The bounds are set from this block before the site is opened and mutated.
  const bool hasRange = setMicrosatBounds(block.rangeConstraint);
  if (!openPolymSite(pos, MICROSAT)) return false;
  numMuts = newAddMicrosatMutation(collection.tree.root, block.mutRate, block.geomParam, hasRange);
  return true;
}

bool TMutationPlacer::sprinkleMicrosatMutationsNoRec(const TBlock& block, int64_t& numMuts) {
  return sprinkleEverySiteNoRec(&TMutationPlacer::sprinkleMicrosatMutationsRec, block, numMuts);
}
