// Genealogies along a recombining chromosome.  The first genealogy is the ordinary
// coalescent with its history written into an event log.  Each later genealogy replays
// the previous log backwards in time while recombination points cut lineages: the
// history the points do not touch is reproduced exactly, and only the lineages cut
// off (recombinants) draw new coalescences and migrations.  A recombinant may re-join
// any lineage of the previous genealogy present at the time, the discarded upper part
// of a cut lineage (its own included): the sequentially Markov coalescent with
// re-joining.  Where the model allows it, a replay starts at its first point: the
// events below it stay in the log as they are, and only those above it are moved to
// prevEventLog and replayed (replay_checkpoints.cpp).
#include <algorithm>
#include <cmath>
#include <limits>

#include "coalescent/deme_collection.h"
#include "coalescent/engine_message.h"

int TDemeCollection::buildFirstTreeForRecCT(int chrom, bool consoleOutput) {
  eventLog.clear();
  numRecombinantLineages = 0;
  tree.numPlaceholders = 0;
  recordEvents = true;
  replaying = false;
  checkpoints.restart(tree.numTips);
  const int result = buildGenealogy(false);
  recordEvents = false;
  if (result != kMRCAFound) return result;
  // Later genealogies may reach older times: they meet the events this one did not.
  const auto reached = std::count_if(eventLog.begin(), eventLog.end(), [](const TTinyEvent& e) {
    return e.eventType == TTinyEvent::kHistorical;
  });
  for (int k = static_cast<int>(reached); k < numEvents; ++k)
    eventLog.push_back(TTinyEvent{TTinyEvent::kHistorical,
                                  events[static_cast<std::size_t>(k)].timeCT, -1, -1, -1, -1, k,
                                  false, -1});
  if (consoleOutput)
    writeConsoleMessage(messageText("Chrom struct. : ", chrom, "\nMRCA time on tree at locus 0: ",
                                    static_cast<int64_t>(tree.root->time * CTTimeUnit),
                                    "\t(0 recs)\n"));
  return result;
}

TNode* TDemeCollection::recordedNode(int index) const {
  if (index < 0 || index >= static_cast<int>(nodeRecords.size())) return nullptr;
  TNode* n = nodeRecords[static_cast<std::size_t>(index)].node;
  return n != nullptr && n->vecNodeSlot == index ? n : nullptr;
}

void TDemeCollection::standFor(TNode* n, int index) {
  if (index < 0 || index >= static_cast<int>(nodeRecords.size())) return;
  n->vecNodeSlot = index;
  nodeRecords[static_cast<std::size_t>(index)].node = n;
}

int TDemeCollection::implementRecombEvent(TNode* node, double t) {
  if (node->posInVNLR < 0)
    writeEngineLine("TDemeCollection::implementRecombEvent: error: recNode->posInVNLR ==",
                    node->posInVNLR);
  TDeme& d = demes[static_cast<std::size_t>(node->deme)];
  if (!d.holdsLineage(node)) {
    failBrokenState(messageText("recombination on node ", node->nodeIndex,
                                ", which is no lineage of deme ", node->deme));
    return -1;
  }
  TNode* placeholder = tree.newPlaceholder();
  if (placeholder == nullptr) {
    failModel(messageText("Too many new nodes created (", TTree::kMaxPlaceholders,
                          "). Cannot proceed with simulations."));
    return -1;
  }
  placeholder->time = node->time;
  placeholder->deme = node->deme;
  placeholder->nodeIndex = node->nodeIndex;
  placeholder->posInVNL = node->posInVNL;
  placeholder->isDiscarded = true;
  d.VNL[node->posInVNL] = placeholder;
  node->posInVNL = -1;
  // The branch above the cut is discarded: the placeholder stands for it now.
  standFor(placeholder, node->vecNodeSlot);
  node->vecNodeSlot = -1;
  node->isRecombinant = true;
  d.recombinantPool.Add(node);
  ++numRecombinantLineages;
  (void)t;
  return node->posInVNLR;
}

int TDemeCollection::transferLineageToRecombinantPool(TNode* node) {
  if (node == nullptr) {
    writeEngineLine(
        "transferLineageTorecombinantPool(TNode * curNode): unhandled recombination event");
    return -1;
  }
  TDeme& d = demes[static_cast<std::size_t>(node->deme)];
  d.vacateVNL(node->posInVNL);
  node->posInVNL = -1;
  node->vecNodeSlot = -1;
  node->isRecombinant = true;
  d.recombinantPool.Add(node);
  ++numRecombinantLineages;
  return node->posInVNLR;
}

int TDemeCollection::untouchedEvents(int lastCoalescence) {
  TReplayCheckpoints& cp = checkpoints;
  if (!canSkipUntouchedHistory()) {
    // Nothing is noted while the replays go through every event: the next replay that
    // may skip starts from the tips, and notes again from there.
    cp.restart(tree.numTips);
    cp.open = false;
    cp.firstOther = 0;
    return 0;
  }
  // The log runs in time order; before its first other event it holds coalescences
  // only.  An event at the very time of the first point is replayed as usual.
  const auto first = eventLog.begin();
  const auto last = first + std::min(lastCoalescence < 0 ? 0 : lastCoalescence, cp.firstOther);
  const double tFirst = tree.recLocations.front().time;
  const int end = static_cast<int>(
      std::partition_point(first, last, [tFirst](const TTinyEvent& e) { return e.time < tFirst; }) -
      first);
  if (end == 0) cp.truncate(0, tree.numTips);
  return end;
}

int TDemeCollection::replayCoalEventCT(const TTinyEvent& e, bool lastEvent) {
  TDeme& d = demes[static_cast<std::size_t>(e.deme)];
  const int i = e.pick1, j = e.pick2;
  const int n = d.VNL.size();
  if (i < 0 || j < 0 || i >= n || j >= n || i == j || d.VNL[i]->posInVNL != i ||
      d.VNL[j]->posInVNL != j) {
    writeEngineLine(
        "replayCoalEventCT: Conflict between desc1 and desc2 positions in VNL! "
        "(desc1->posInVNL!=pick1)");
    return -1;
  }
  TNode* a = d.VNL[i];
  TNode* b = d.VNL[j];
  const bool aLive = !a->isDiscarded, bLive = !b->isDiscarded;
  TNode* record = nullptr;  // what stands for the recorded node from now on
  if (aLive && bLive) {
    if (a->posInVNLR == b->posInVNLR)
      writeEngineLine(
          "replayCoalEventCT: Conflict between desc1 and desc2 positions in VNLR! "
          "(desc1->posInVNLR==desc2->posInVNLR) at time ",
          e.time);
    if (!tree.hasFreeNode()) {
      failBrokenState("no free node left in the replayed genealogy");
      return -1;
    }
    TNode* anc = tree.createAncestor(a, b, e.time, d.demeId);
    logEvent(TTinyEvent{TTinyEvent::kCoalescence, e.time, a->posInVNLR, b->posInVNLR, d.demeId, -1,
                        -1, false, anc->nodeIndex});
    d.VNL[i] = anc;
    anc->posInVNL = i;
    d.vacateVNL(j);
    d.VNLR[a->posInVNLR] = anc;
    anc->posInVNLR = a->posInVNLR;
    d.vacateVNLR(b->posInVNLR);
    --d.numLineages;
    --numRemainingLineages;
    record = anc;
  } else if (aLive || bLive) {
    // One side was cut off below: in the new genealogy the live side just goes on.
    TNode* live = aLive ? a : b;
    d.VNL[i] = live;
    live->posInVNL = i;
    d.vacateVNL(j);
    record = live;
  } else if (!lastEvent) {
    d.vacateVNL(j);  // two discarded branches merge into one
    record = a;
  } else {
    d.vacateVNL(std::max(i, j));
    d.vacateVNL(std::min(i, j));
  }
  if (record != nullptr) standFor(record, e.nodeIndex);
  // Past the previous genealogy's root nothing is recorded any more: the lineage left
  // must be able to move and meet the recombinants like one of them.
  if (lastEvent && record != nullptr && !record->isDiscarded && numRecombinantLineages > 0)
    transferLineageToRecombinantPool(record);
  return 1;
}

int TDemeCollection::replayMigrEventCT(const TTinyEvent& e) {
  TDeme& source = demes[static_cast<std::size_t>(e.deme)];
  TDeme& sink = demes[static_cast<std::size_t>(e.sinkDeme)];
  const int k = e.pick1;
  if (k < 0 || k >= source.VNL.size() || &source == &sink) {
    failBrokenState(messageText("replayed migration of position ", k, " from deme ", e.deme,
                                ", which lists ", source.VNL.size(), " lineages, to deme ",
                                e.sinkDeme));
    return -1;
  }
  TNode* moved = source.VNL[k];
  source.vacateVNL(k);
  sink.placeInVNL(moved);
  moved->deme = sink.demeId;
  if (moved->isDiscarded) return 1;
  logEvent(TTinyEvent{TTinyEvent::kMigration, e.time, moved->posInVNLR, -1, source.demeId,
                      sink.demeId, -1, e.isAdmixture, -1});
  source.vacateVNLR(moved->posInVNLR);
  sink.appendVNLR(moved);
  if (--source.numLineages == 0) source.removeDemeFromActiveList(*this);
  if (sink.numLineages++ == 0) sink.addDemeToActiveList(*this);
  if (e.isAdmixture) {
    moved->admixSource = sink.demeId;
    propagateAdmSource(moved);
  }
  return 1;
}

int TDemeCollection::replayHistEventCT(const TTinyEvent& e) {
  if (e.histEventIndex < 0 || e.histEventIndex >= numEvents) {
    failBrokenState(messageText("replay of historical event ", e.histEventIndex));
    return -1;
  }
  // The sizes are brought up to the event's time even when none grows, so that growth
  // started by the event counts from here.
  adjustDemeSizesCT(e.time);
  implementEventCT(e.histEventIndex, e.time);
  if (isMigration) isMigration = computeMigrProbaPerActiveDeme();
  return stopped() ? -1 : 1;
}

void TDemeCollection::applyMigrantsRec(const THistoricalEvent& e, TDeme& source, TDeme& sink,
                                       double t) {
  if (!sink.isAlive) {
    failModel(messageText("\nError: the historical event at generation ", e.time,
                          " sends migrants to deme ", sink.demeId,
                          ", whose size has shrunk to 0 under growth"));
    return;
  }
  if (!e.movesAllLineages()) {
    source.implementMigrEventToSinkRecCT(sink, *this, t, e.migrants, e.recordAdmixOrigin);
    return;
  }
  // Every list moves whole, in order, so that later positions stay what they were.
  for (int k = 0; k < source.VNL.size(); ++k) {
    TNode* n = source.VNL[k];
    n->deme = sink.demeId;
    sink.placeInVNL(n);
  }
  for (int k = 0; k < source.VNLR.size(); ++k) {
    TNode* n = source.VNLR[k];
    n->deme = sink.demeId;
    sink.appendVNLR(n);
    if (e.recordAdmixOrigin) {
      n->admixSource = sink.demeId;
      propagateAdmSource(n);
    }
  }
  for (int k = 0; k < source.recombinantPool.size(); ++k)
    sink.recombinantPool.Add(source.recombinantPool[k]);
  if (source.numLineages > 0) {
    source.removeDemeFromActiveList(*this);
    if (sink.numLineages == 0) sink.addDemeToActiveList(*this);
  }
  sink.numLineages += source.numLineages;
  source.numLineages = 0;
  source.VNL.clear();
  source.VNLR.clear();
  source.recombinantPool.clear();
}

double TDemeCollection::recombinantMigrationRate() const {
  if (!isMigration) return 0;
  double rate = 0;
  for (int k = 0; k < numActiveDemes; ++k) {
    const TDeme& d = demes[static_cast<std::size_t>(activeDemes[static_cast<std::size_t>(k)])];
    if (d.isAlive && d.migrProbaCT > 0) rate += d.numRecombinants() * d.migrProbaCT;
  }
  return rate;
}

bool TDemeCollection::drawRecombinantEvent(double t, double& when, TDeme*& coalDeme,
                                           bool& migration) {
  double w = kNoCandidate;
  coalDeme = nullptr;
  migration = false;
  bool possible = false;
  const double m = recombinantMigrationRate();
  if (m > 0) {
    w = exponential() / m;
    migration = true;
    possible = true;
  }
  for (int k = 0; k < numActiveDemes; ++k) {
    TDeme& d = demes[static_cast<std::size_t>(activeDemes[static_cast<std::size_t>(k)])];
    const int r = d.numRecombinants();
    if (r == 0 || !d.isAlive) continue;
    const double pairs = r * static_cast<double>(d.VNL.size()) + 0.5 * r * (r - 1.0);
    if (!(pairs > 0)) continue;
    possible = true;
    // The growth formula is the exact one of the coalescent loop, with these pairs.
    const double wd =
        d.noGrowth ? exponential() * d.sizeCT / pairs : growingWaitingTime(d, t, 1.0 / pairs);
    if (wd < w) {
      w = wd;
      coalDeme = &d;
      migration = false;
    }
  }
  when = t + w;
  // A deme growing backwards in time may draw no coalescence in one step and one in
  // the next: an event is still possible.
  return possible;
}

bool TDemeCollection::performRecombinantMigration(double t) {
  const double u = uniform() * recombinantMigrationRate();
  double sum = 0;
  TDeme* emitter = nullptr;
  for (int k = 0; k < numActiveDemes; ++k) {
    TDeme& d = demes[static_cast<std::size_t>(activeDemes[static_cast<std::size_t>(k)])];
    if (!d.isAlive || !(d.migrProbaCT > 0) || d.numRecombinants() == 0) continue;
    sum += d.numRecombinants() * d.migrProbaCT;
    emitter = &d;
    if (sum > u) break;
  }
  return emitter != nullptr && emitter->implementMigrEventRecCT(*this, t) >= 0;
}

TNode* TDemeCollection::lastLineage() const {
  for (int k = 0; k < numActiveDemes; ++k) {
    const TDeme& d = demes[static_cast<std::size_t>(activeDemes[static_cast<std::size_t>(k)])];
    if (d.VNLR.size() > 0) return d.VNLR[0];
  }
  return nullptr;
}

int TDemeCollection::replayBuildTreeWithRecs(int64_t pos, int chrom, bool consoleOutput) {
  if (tree.numRecs == 0) {
    writeEngineLine("TDemeCollection::replayBuildTreeWithRecs: No recombination on  tree ", pos + 1,
                    "/", numSites);
    return kMRCAFound;
  }
  extinctionError = false;
  brokenState = false;
  auto stopCode = [this] { return brokenState ? kBrokenState : kDemeExtinct; };
  replaying = true;
  recordEvents = true;
  struct TReplayEnd {
    TDemeCollection& c;
    ~TReplayEnd() { c.replaying = c.recordEvents = false; }
  } replayEnd{*this};
  tree.numPlaceholders = 0;
  if (!startGenealogy()) return stopCode();
  numRecombinantLineages = 0;
  for (TDeme& d : demes)
    for (int k = 0; k < d.VNL.size(); ++k) d.appendVNLR(d.VNL[k]);
  int lastCoalescence = -1;
  for (int k = static_cast<int>(eventLog.size()) - 1; k >= 0 && lastCoalescence < 0; --k)
    if (eventLog[static_cast<std::size_t>(k)].eventType == TTinyEvent::kCoalescence)
      lastCoalescence = k;
  const int skipped = untouchedEvents(lastCoalescence);
  if (skipped > 0) {
    if (!skipUntouchedHistory(skipped)) return stopCode();
    lastCoalescence -= skipped;
  } else {
    std::swap(eventLog, prevEventLog);
    eventLog.clear();
    // The tips stand for themselves; every other branch of the previous genealogy
    // gets its node when its recorded coalescence is replayed.
    for (TNodeRecord& r : nodeRecords) r.node = nullptr;
    for (int k = 0; k < tree.numTips; ++k) standFor(tree.node(k), k);
  }

  const std::vector<TTinyEvent>& log = prevEventLog;
  const double never = std::numeric_limits<double>::infinity();
  double t = skipped > 0 ? eventLog.back().time : 0;
  std::size_t next = 0;     // next recorded event
  int point = 0;            // next recombination point
  int64_t steps = skipped;  // the steps of the events skipped
  for (;;) {
    // The loop of a genealogy without recombination calls the hook at the same points:
    // before every step, and once more on the state it ends with.
    if (stepHook) stepHook(*this, stepHookContext);
    if (numRemainingLineages <= 1 ||
        (next >= log.size() && point >= tree.numRecs && numRecombinantLineages <= 0))
      break;
    if (++steps > maxSteps) {
      reportNonConvergence(steps, t, static_cast<int>(next), true,
                           messageText("the step guard stopped this genealogy after its limit of ",
                                       maxSteps, " steps"));
      return kNotConverged;
    }
    const double tRecorded = next < log.size() ? log[next].time : never;
    const double tPoint =
        point < tree.numRecs ? tree.recLocations[static_cast<std::size_t>(point)].time : never;
    double tNew = never;
    TDeme* coalDeme = nullptr;
    bool migration = false;
    const bool possible =
        numRecombinantLineages > 0 && drawRecombinantEvent(t, tNew, coalDeme, migration);
    if ((migration || coalDeme != nullptr) && tNew < tRecorded && tNew < tPoint) {
      t = tNew;
      if (numGrowingDemes > 0) adjustDemeSizesCT(t);
      if (migration)
        performRecombinantMigration(t);
      else
        coalDeme->implementCoalEventRecCT(*this, t);
    } else if (next < log.size() && tRecorded <= tPoint) {
      const TTinyEvent& e = log[next];
      t = e.time;
      if (e.eventType != TTinyEvent::kHistorical && numGrowingDemes > 0) adjustDemeSizesCT(t);
      switch (e.eventType) {
        case TTinyEvent::kCoalescence:
          replayCoalEventCT(e, static_cast<int>(next) == lastCoalescence);
          break;
        case TTinyEvent::kMigration:
          replayMigrEventCT(e);
          break;
        case TTinyEvent::kHistorical:
          replayHistEventCT(e);
          break;
        default:
          writeEngineLine(
              "TDemeCollection::replayBuildTreeWithRecs: Unhandled tiny Event type ...");
      }
      ++next;
    } else if (point < tree.numRecs) {
      const TRecLocation& p = tree.recLocations[static_cast<std::size_t>(point++)];
      t = p.time;
      // A point on a branch already cut (its placeholder or a recombinant stands for
      // it) is ignored.
      TNode* cut = recordedNode(p.bottomNode);
      if (cut != nullptr && !cut->isDiscarded && !cut->isRecombinant) {
        const int position = implementRecombEvent(cut, t);
        if (position < 0)
          writeEngineLine("TDemeCollection::replayBuildTreeWithRecs: posRecNodeInVNLR = ",
                          position);
      }
    } else if (!possible) {
      // Recombinant lineages are left that can neither meet nor move.
      reportNonConvergence(steps, t, static_cast<int>(next), true,
                           "recombinant lineages can no longer meet the other lineages");
      return kNotConverged;
    }
    if (stopped()) return stopCode();
  }
  // The events this genealogy did not reach stay in its log for the next one.
  for (; next < log.size(); ++next)
    if (log[next].eventType == TTinyEvent::kHistorical) eventLog.push_back(log[next]);

  TNode* root = numRemainingLineages == 1 ? lastLineage() : nullptr;
  if (root == nullptr || tree.numCoalescences != tree.numTips - 1) {
    writeEngineLine(
        "TDemeCollection::replayBuildTreeWithRecs: Coalescent process did not converge: ",
        numRemainingLineages, " lineages remaining");
    return kNotConverged;
  }
  root->ancestor = nullptr;
  tree.root = root;
  if (consoleOutput)
    writeConsoleMessage(messageText("MRCA time on tree at locus ", pos, ": ",
                                    static_cast<int64_t>(root->time * CTTimeUnit), "\t(",
                                    tree.numRecs, " recs)\n"));
  for (int k = 0; k < tree.numRecs; ++k) recPositions.push_back(TRecPosInfo{chrom, pos});
  totNumRecs += tree.numRecs;
  return kMRCAFound;
}
