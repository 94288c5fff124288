// Where a replay starts.  Below the lowest recombination point a replay has no
// recombinant lineage: it draws nothing and makes again, event for event, the history
// the log records, with the same lists, the same nodes and the same log entries.  So
// the replay starts at that point instead: from the last mark of the lists at or below
// it, it moves the lists through the few coalescences in between, and takes the nodes
// and the log up to there as they stand.
#include "coalescent/deme_collection.h"
#include "coalescent/engine_message.h"

void TDemeCollection::noteCheckpoint(const TTinyEvent& e) {
  TReplayCheckpoints& cp = checkpoints;
  if (e.eventType != TTinyEvent::kCoalescence) {
    cp.open = false;
    cp.firstOther = static_cast<int>(eventLog.size());
    return;
  }
  TReplayCheckpoints::TMark m;
  m.logPos = static_cast<int>(eventLog.size());
  m.lineages = numRemainingLineages;
  m.nodes = cp.nodes.size();
  m.sizes = cp.sizes.size();
  // The log addresses the lists of the genealogy it records: VNL while the first
  // genealogy is built, VNLR during a replay.
  for (const TDeme& d : demes) {
    const TNodeArray& list = replaying ? d.VNLR : d.VNL;
    cp.sizes.push_back(list.size());
    for (int k = 0; k < list.size(); ++k) cp.nodes.push_back(list[k]->nodeIndex);
  }
  cp.marks.push_back(m);
  cp.nextLevel = numRemainingLineages / 2;
}

bool TDemeCollection::canSkipUntouchedHistory() const {
  return stepHook == nullptr && !printChromAdmOrigins && !hasInbreeding && numDormantTips == 0 &&
         numGrowingDemes == 0;
}

bool TDemeCollection::skipUntouchedHistory(int end) {
  TReplayCheckpoints& cp = checkpoints;
  cp.truncate(end, tree.numTips);
  int start = 0;
  if (!cp.marks.empty()) {
    // The lists of the mark replace the tips that startGenealogy listed.
    const TReplayCheckpoints::TMark& m = cp.marks.back();
    start = m.logPos;
    const int made = tree.numTips + start;  // nodes that exist at the mark
    std::size_t at = m.nodes;
    numRemainingLineages = 0;
    for (TDeme& d : demes) {
      const int size = cp.sizes[m.sizes + static_cast<std::size_t>(d.demeId)];
      d.VNL.clear();
      d.VNLR.clear();
      for (int k = 0; k < size; ++k) {
        const int index = cp.nodes[at++];
        if (index < 0 || index >= made) {
          failBrokenState(messageText("a mark of the replay lists node ", index, " of ", made));
          return false;
        }
        TNode* n = tree.node(index);
        d.placeInVNL(n);
        d.appendVNLR(n);
      }
      d.numLineages = size;
      numRemainingLineages += size;
    }
  }
  // The coalescences between the mark and the point: their nodes are in place already.
  for (int k = start; k < end; ++k) {
    const TTinyEvent& e = eventLog[static_cast<std::size_t>(k)];
    const int i = e.pick1, j = e.pick2;
    TDeme* d =
        e.deme >= 0 && e.deme < numDemes ? &demes[static_cast<std::size_t>(e.deme)] : nullptr;
    if (d == nullptr || i < 0 || j < 0 || i == j || i >= d->VNL.size() || j >= d->VNL.size() ||
        e.nodeIndex != tree.numTips + k) {
      failBrokenState(messageText("recorded coalescence ", k, " does not match the replay lists"));
      return false;
    }
    TNode* anc = tree.node(e.nodeIndex);
    d->VNL[i] = anc;
    anc->posInVNL = i;
    d->vacateVNL(j);
    d->VNLR[i] = anc;
    anc->posInVNLR = i;
    d->vacateVNLR(j);
    --d->numLineages;
    --numRemainingLineages;
  }
  tree.numCoalescences = end;
  // startGenealogy cut the tips from their ancestors; the nodes above them stand.
  for (int k = 0; k < end; ++k) {
    TNode* n = tree.node(tree.numTips + k);
    n->desc1->ancestor = n;
    n->desc2->ancestor = n;
  }
  // The lineages at the point follow their own recorded branches; the branches above
  // get their nodes as the replay reaches them.  The records of the branches below
  // are never read: every point lies on a branch that reaches above the first one.
  for (std::size_t k = static_cast<std::size_t>(tree.numTips + end); k < nodeRecords.size(); ++k)
    nodeRecords[k].node = nullptr;
  for (TDeme& d : demes)
    for (int k = 0; k < d.VNL.size(); ++k) {
      TNode* n = d.VNL[k];
      n->ancestor = nullptr;
      n->deme = d.demeId;
      n->isRecombinant = false;
      n->isDiscarded = false;
      n->admixSource = -1;
      standFor(n, n->nodeIndex);
    }
  // The log keeps the events below the point; those above it are replayed.
  prevEventLog.assign(eventLog.begin() + end, eventLog.end());
  eventLog.resize(static_cast<std::size_t>(end));
  return true;
}
