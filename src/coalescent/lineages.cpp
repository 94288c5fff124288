// Tips of a genealogy without recombination: the sampled gene copies, handed out
// deme after deme, in sample order.
#include "coalescent/deme_collection.h"
#include "coalescent/engine_message.h"

bool TDemeCollection::create_lineagesNoRec(const MY_TArrayAsVector<int>& sampleSizes,
                                           int64_t sites) {
  numSites = sites;
  // A sample-size array that does not match the deme count is rejected without a message.
  if (sampleSizes.GetItemsInContainer() != numDemes) return false;
  int total = 0;
  for (int i = 0; i < numDemes; ++i) {
    if (sampleSizes[i] < 0) {
      writeEngineLine("TDemeCollection::create_lineagesNoRec() : negative sample size (",
                      sampleSizes[i], ") in deme ", i);
      return false;
    }
    total += sampleSizes[i];
  }
  // Sizes are checked and summed before anything is allocated, so a rejected sample leaves the
  // tree as it was.
  if (total == 0) {
    writeEngineLine("TDemeCollection::create_lineagesNoRec() : Tree is empty ");
    return false;
  }
  tree.allocate_tree(total);
  calcInvNChoose2(total);  // a no-op once the model is set up: the table only grows
  activeDemes.assign(static_cast<std::size_t>(numDemes), -1);
  numActiveDemes = 0;
  // Tips are numbered across demes in the order of demes: with sizes 2 and 3, the first deme gets
  // tips 0 and 1 and the second gets tips 2 to 4.
  int nextTip = 0;
  for (TDeme& d : demes) {
    d.sampleSize = sampleSizes[d.demeId];
    d.activeListPos = -1;
    d.sampledNodes.clear();
    d.sampledNodes.reserve(d.sampleSize);
    // A dated sample starts its tips at its age in time units; any other sample starts at 0.
    const double tipTime = d.hasSampleAge ? d.sampleAge / CTTimeUnit : 0.0;
    for (int k = 0; k < d.sampleSize; ++k) {
      TNode* tip = tree.node(nextTip++);
      *tip = TNode{};
      tip->nodeIndex = nextTip - 1;
      tip->samplingDeme = tip->deme = d.demeId;
      tip->sfsPool = d.sfsPool;
      tip->time = tipTime;
      d.sampledNodes.Add(tip);
    }
    d.reset();
  }
  tree.numCoalescences = 0;
  tree.root = nullptr;
  numRemainingLineages = total;
  // Every tip of a deme with a sample age counts as dormant: demes of 3 and 4 dated tips give 7.
  numDormantTips = 0;
  for (const TDeme& d : demes)
    if (d.hasSampleAge) numDormantTips += d.sampleSize;
  return true;
}
