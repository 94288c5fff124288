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
  c.nodeRecords.resize(static_cast<std::size_t>(numNodes));
  // Walk the branches children first, summing their lengths: a draw falls on the
  // branch whose own length brings the sum above it.
  double sum = 0;
  std::size_t next = 0;
  bool negative = false;
  forEachNodeBelow(root, [&](TNode* n) {
    TNodeRecord& record = c.nodeRecords[static_cast<std::size_t>(n->nodeIndex)];
    record.node = n;
    record.nodeIndex = n->nodeIndex;
    record.timeKey = n != root && !(n->time > 0) ? TDemeCollection::kNoCandidate : n->time;
    if (n == root || negative) return;
    const double length = n->ancestor->time - n->time;
    sum += length;
    while (next < recDraws.size() && recDraws[next] < sum) {
      const double time = n->time + recDraws[next] - (sum - length);
      if (time < 0) {
        writeEngineLine("findRecTimes(): Adding recombination at negative time");
        negative = true;
        return;
      }
      recLocations.push_back(TRecLocation{time, n->time, n->nodeIndex});
      ++next;
    }
  });
  std::sort(recLocations.begin(), recLocations.end(),
            [](const TRecLocation& a, const TRecLocation& b) { return a.time < b.time; });
  numRecs = static_cast<int>(recLocations.size());
}
