// Recombination points on a genealogy: uniform on its total branch length.
#include <algorithm>

#include "coalescent/deme_collection.h"
#include "coalescent/engine_message.h"

bool TTree::drawRecombinationPoints(int k, double L, TDemeCollection& c) {
  recLocations.clear();
  numRecs = 0;
  if (k <= 0 || root == nullptr) return false;
  recDraws.resize(static_cast<std::size_t>(k));
  for (double& x : recDraws) x = c.uniform() * L;
  std::sort(recDraws.begin(), recDraws.end());
  // One record per node: the replay tells which node stands for each branch.
  c.nodeRecords.resize(static_cast<std::size_t>(numNodes));
  return true;
}

bool TTree::addRecombinationPoint(const TNode* n, double time) {
  if (time < 0) {
    writeEngineLine("findRecTimes(): Adding recombination at negative time");
    return false;
  }
  recLocations.push_back(TRecLocation{time, n->time, n->nodeIndex});
  return true;
}

void TTree::sortRecombinationPoints() {
  std::sort(recLocations.begin(), recLocations.end(),
            [](const TRecLocation& a, const TRecLocation& b) { return a.time < b.time; });
  numRecs = static_cast<int>(recLocations.size());
}

void TTree::locateRecombinationsOnTreeC(int k, double L, TDemeCollection& c) {
  if (!drawRecombinationPoints(k, L, c)) return;
  // Walk the branches children first, summing their lengths: a draw falls on the
  // branch whose own length brings the sum above it.  The walk stops once every draw
  // is placed.
  double sum = 0;
  std::size_t next = 0;
  forEachNodeBelow(root, [&](TNode* n) {
    if (n == root) return false;
    const double length = n->ancestor->time - n->time;
    sum += length;
    while (next < recDraws.size() && recDraws[next] < sum) {
      if (!addRecombinationPoint(n, n->time + recDraws[next] - (sum - length))) return false;
      ++next;
    }
    return next < recDraws.size();
  });
  sortRecombinationPoints();
}

void TTree::locateRecombinationsOnWalk(int k, const std::vector<TNode*>& walk,
                                       const std::vector<double>& sums, TDemeCollection& c) {
  const auto m = static_cast<std::ptrdiff_t>(walk.size());
  // A lone root has no branch: nothing is drawn, and the points of the previous
  // genealogy are cleared all the same.
  const int draws = m < 2 ? 0 : k;
  if (!drawRecombinationPoints(draws, draws > 0 ? sums.back() : 0, c)) return;
  for (double x : recDraws) {
    // The first branch whose running sum passes the draw; a draw at the very end (by
    // rounding) stays on the last branch walked.
    std::ptrdiff_t i = std::upper_bound(sums.begin() + 1, sums.end(), x) - sums.begin();
    if (i >= m) i = m - 1;
    const TNode* n = walk[static_cast<std::size_t>(i)];
    const double time =
        std::min(n->time + x - sums[static_cast<std::size_t>(i - 1)], n->ancestor->time);
    if (!addRecombinationPoint(n, time)) break;
  }
  sortRecombinationPoints();
}
