// Recombination points on a genealogy: uniform on its total branch length.
#include <algorithm>

#include "coalescent/deme_collection.h"
#include "coalescent/engine_message.h"

void TTree::locateRecombinationsOnTreeC(int k, double L, TDemeCollection& c) {
  recLocations.clear();
  numRecs = 0;
  if (k <= 0 || root == nullptr) return;
  recDraws.resize(static_cast<std::size_t>(k));
  for (double& x : recDraws) x = c.uniform() * L;
  std::sort(recDraws.begin(), recDraws.end());
  // One record per node: the replay tells which node stands for each branch.
  c.nodeRecords.resize(static_cast<std::size_t>(numNodes));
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
      const double time = n->time + recDraws[next] - (sum - length);
      if (time < 0) {
        writeEngineLine("findRecTimes(): Adding recombination at negative time");
        return false;
      }
      recLocations.push_back(TRecLocation{time, n->time, n->nodeIndex});
      ++next;
    }
    return next < recDraws.size();
  });
  std::sort(recLocations.begin(), recLocations.end(),
            [](const TRecLocation& a, const TRecLocation& b) { return a.time < b.time; });
  numRecs = static_cast<int>(recLocations.size());
}
