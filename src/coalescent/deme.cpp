/*
 * Carries out one deme's part of the coalescent: putting its tips back at the start of a
 * genealogy, keeping the collection's growing and active deme lists, coalescing and moving
 * lineages, and the event steps for dated samples, inbreeding and bottlenecks. Every step works on
 * VNL through appendLineage and removeLineageAt, which keep each node's posInVNL equal to its
 * slot. An impossible state is reported through the collection's failBrokenState or failModel, and
 * the step returns 0, -1 or false so the caller can stop. Coalescences draw positions from the
 * collection's generator, log a TTinyEvent, count down numRemainingLineages and make the last
 * ancestor the root. Coalescence and migration keep totMigrProbaCT in step with the deme's lineage
 * count.
 */
#include "coalescent/deme.h"

#include "coalescent/deme_collection.h"
#include "coalescent/engine_message.h"
#include "foundation/global_random.h"
#include "model/historical_event.h"

// Each tip loses its ancestor, its list positions and its flags, and goes back to its sampling
// deme; a dated sample stays out of VNL, so numLineages stays 0 until reactivateLineages.
void TDeme::reset() {
  VNL.clear();
  VNLR.clear();
  recombinantPool.clear();
  numLineages = 0;
  for (int k = 0; k < sampledNodes.size(); ++k) {
    TNode* tip = sampledNodes[k];
    tip->deme = tip->samplingDeme;
    tip->ancestor = nullptr;
    tip->admixSource = -1;
    tip->posInVNL = -1;
    tip->posInVNLR = -1;
    tip->isDiscarded = false;
    tip->isRecombinant = false;
    tip->vecNodeSlot = -1;
    if (!hasSampleAge) appendLineage(tip);
  }
}

void TDeme::set_growth_rate(TDemeCollection& c, double r) {
  growthRate = r;
  growthRateCT = r * TDemeCollection::CTTimeUnit;
  // Growth counts only outside [-kMinGrowthRate, kMinGrowthRate]: for example, r = 1e-12 takes the
  // deme out of the growing list.
  bool grows = r > TDemeCollection::kMinGrowthRate || r < -TDemeCollection::kMinGrowthRate;
  int& pos = c.growingDemePos[static_cast<std::size_t>(demeId)];
  // The pos tests make a repeated call with the same kind of rate do nothing, so a deme is added
  // or removed once only.
  if (grows && pos < 0) {
    pos = c.numGrowingDemes;
    c.growingDemes[static_cast<std::size_t>(c.numGrowingDemes++)] = demeId;
  } else if (!grows && pos >= 0) {
    // Removal moves the last growing id into the freed slot and updates its position; for example,
    // [3,5,7] losing 3 at slot 0 becomes [7,5] with growingDemePos[7] = 0.
    int lastId = c.growingDemes[static_cast<std::size_t>(--c.numGrowingDemes)];
    c.growingDemes[static_cast<std::size_t>(pos)] = lastId;
    c.growingDemePos[static_cast<std::size_t>(lastId)] = pos;
    c.growingDemes[static_cast<std::size_t>(c.numGrowingDemes)] = -1;
    pos = -1;
  }
  noGrowth = !grows;
}

void TDeme::addDemeToActiveList(TDemeCollection& c) {
  // migrateNoRec calls this only when the sink held no lineage, before it appends one.
  activeListPos = c.numActiveDemes;
  c.activeDemes[static_cast<std::size_t>(c.numActiveDemes++)] = demeId;
}

void TDeme::removeDemeFromActiveList(TDemeCollection& c) {
  assert(activeListPos >= 0 && activeListPos < c.numActiveDemes);
  // Removal moves the last active id into this deme's slot, the same way as the growing list, and
  // that deme's activeListPos follows it.
  int lastId = c.activeDemes[static_cast<std::size_t>(--c.numActiveDemes)];
  c.activeDemes[static_cast<std::size_t>(activeListPos)] = lastId;
  c.demes[static_cast<std::size_t>(lastId)].activeListPos = activeListPos;
  c.activeDemes[static_cast<std::size_t>(c.numActiveDemes)] = -1;
  activeListPos = -1;
}

int TDeme::implementCoalEventCT(TDemeCollection& c, double t) {
  int n = numLineages;
  if (n < 2) return 0;
  if (!isAlive) {
    // A deme cannot die while it holds lineages (killDeme refuses).
    c.failBrokenState(messageText("deme ", demeId, " holds ", n, " lineages at size 0"));
    return 0;
  }
  int i = 0, j = 1;
  if (n > 2) {
    // The second position is drawn among the n - 1 others, so no redraw is needed.
    i = randomIndex(c.uniform(), n);
    j = randomIndex(c.uniform(), n - 1);
    if (j >= i) ++j;
  }
  return coalesceLineagesAt(c, i, j, t) ? 1 : 0;
}

bool TDeme::coalesceLineagesAt(TDemeCollection& c, int i, int j, double t) {
  if (i < 0 || j < 0 || i >= numLineages || j >= numLineages || i == j ||
      numLineages != VNL.size()) {
    c.failBrokenState(messageText("coalescence of the lineages at positions ", i, " and ", j,
                                  " of deme ", demeId, ", which holds ", numLineages, " (",
                                  VNL.size(), " listed)"));
    return false;
  }
  if (!c.tree.hasFreeNode()) {
    c.failBrokenState("no free node left in the genealogy");
    return false;
  }
  // The ancestor takes slot i; removing j then moves the last lineage into j, and this also covers
  // an ancestor that sits in the last slot.
  TNode* anc = c.tree.createAncestor(VNL[i], VNL[j], t, demeId);
  c.logEvent(TTinyEvent{TTinyEvent::kCoalescence, t, i, j, demeId, -1, -1, false, anc->nodeIndex});
  VNL[i]->posInVNL = -1;
  VNL[i] = anc;
  anc->posInVNL = i;
  removeLineageAt(j);
  // The post-decrement tests the count before this join: when two lineages were left, this
  // ancestor is the root.
  if (c.numRemainingLineages-- == 2) c.tree.root = anc;
  // totMigrProbaCT sums numLineages x migrProbaCT, so losing one lineage here removes one copy of
  // this deme's rate.
  if (migrProbaCT > 0) c.totMigrProbaCT -= migrProbaCT;
  if (c.coalescenceObserver) c.coalescenceObserver->nodeCreated(*anc, c.tree);
  return true;
}

double TDeme::aliveSinkRate(const TDemeCollection& c) const {
  double sum = 0;
  const char* alive = c.demeAlive.data();
  // Returning false never stops the walk, so every alive sink's rate is added.
  sinkDemes.forEachUntil([&](TMigr2Sink e) {
    if (alive[e.sink]) sum += e.rate;
    return false;
  });
  return sum;
}

int TDeme::drawSink(TDemeCollection& c, double totalRate) const {
  // The walk picks the first alive sink whose running sum is above a; for example, rates 0.2 and
  // 0.3 with a = 0.25 give the second sink.
  const double a = c.uniform() * totalRate;
  double sum = 0;
  int chosen = -1;
  const char* alive = c.demeAlive.data();
  // A deviate of exactly 1 (or rounding in the sum) falls back on the last alive sink.
  sinkDemes.forEachUntil([&](TMigr2Sink e) {
    if (!alive[e.sink]) return false;
    sum += e.rate;
    chosen = e.sink;
    return sum > a;
  });
  return chosen;
}

int TDeme::implementMigrEventCT(TDemeCollection& c) {
  const int chosen = drawSink(c, migrProbaCT);
  if (chosen < 0) {
    // migrProbaCT is the sum over the alive sinks of the list.
    c.failBrokenState(messageText("deme ", demeId, " has the emigration rate ", migrProbaCT,
                                  " but no alive destination"));
    return -1;
  }
  TDeme& sink = c.demes[static_cast<std::size_t>(chosen)];
  if (migrateNoRec(sink, c, false) < 0) return -1;
  // The moved lineage trades this deme's rate for the sink's rate in the collection's total.
  c.totMigrProbaCT += sink.migrProbaCT - migrProbaCT;
  return chosen;
}

int TDeme::migrateNoRec(TDeme& sink, TDemeCollection& c, bool recordOrigin) {
  if (&sink == this || numLineages == 0) {
    c.failBrokenState(messageText("migration from deme ", demeId, " (", numLineages,
                                  " lineages) to deme ", sink.demeId));
    return -1;
  }
  // With one lineage its slot is 0 and no deviate is drawn.
  int k = numLineages == 1 ? 0 : randomIndex(c.uniform(), numLineages);
  TNode* lineage = removeLineageAt(k);
  // The log names k, the lineage's slot before it was removed.
  c.logEvent(TTinyEvent{TTinyEvent::kMigration, c.currentTime, k, -1, demeId, sink.demeId, -1,
                        recordOrigin, -1});
  if (recordOrigin) {
    // The moved lineage and everything below it take the deme it moves to as colour.
    lineage->admixSource = sink.demeId;
    propagateAdmSource(lineage);
  }
  // The source leaves the active list when it is emptied, and the sink joins it when it had no
  // lineage.
  if (numLineages == 0) removeDemeFromActiveList(c);
  if (sink.numLineages == 0) sink.addDemeToActiveList(c);
  lineage->deme = sink.demeId;
  sink.appendLineage(lineage);
  return k;
}

int TDeme::reactivateLineages(TDemeCollection& c) {
  int activated = 0;
  for (int k = 0; k < sampledNodes.size(); ++k) {
    TNode* tip = sampledNodes[k];
    // Events move listed lineages only: a tip waiting for its activation is in no list,
    // in its sampling deme, without ancestor.
    if (tip->deme != tip->samplingDeme || tip->posInVNL >= 0 || tip->ancestor != nullptr) {
      c.failBrokenState(messageText("tip ", tip->nodeIndex, " of the dated sample of deme ",
                                    tip->samplingDeme, " was moved or joined before its sampling"));
      return activated;
    }
    // The tip enters as a leaf with no descendants.
    tip->desc1 = tip->desc2 = nullptr;
    appendLineage(tip);
    ++activated;
  }
  return activated;
}

int TDeme::implementInbreeding(TDemeCollection& c, double t) {
  if (inbreedingCoefficient <= 0) return 0;
  int m = sampledNodes.size();
  // Genes are paired as consecutive sample positions (0,1), (2,3), and so on, so an odd sample
  // would leave one gene without a pair.
  if (m % 2 != 0) {
    // Refused by the set-up; a later lineage creation may bring new sample sizes.
    c.failModel(messageText("\nError: deme ", demeId, " has the inbreeding coefficient ",
                            inbreedingCoefficient, " but an odd sample of ", m, " genes"));
    return 0;
  }
  int made = 0;
  for (int k = 0; k < m / 2; ++k) {
    // Each pair coalesces when the deviate is at or below F.
    if (inbreedingCoefficient >= c.uniform())
      made += implementCoalEventCTOfTwoGenesForInbreeding(c, t, 2 * k, 2 * k + 1);
  }
  return made;
}

int TDeme::implementCoalEventCTOfTwoGenesForInbreeding(TDemeCollection& c, double t, int i, int j) {
  if (!isAlive) {
    c.failBrokenState(messageText("deme ", demeId, " holds ", numLineages, " lineages at size 0"));
    return 0;
  }
  if (numLineages < 2) return 0;
  // The genes are found through their own positions: earlier coalescences of this
  // step have moved lineages around in VNL.  Both are there: the step runs when the
  // sample enters, before anything else happens to it.
  TNode* a = sampledNodes[i];
  TNode* b = sampledNodes[j];
  if (!holdsLineage(a) || !holdsLineage(b)) {
    c.failBrokenState(messageText("gene ", (holdsLineage(a) ? b : a)->nodeIndex, " of deme ",
                                  demeId, " is not in its lineage list at sampling"));
    return 0;
  }
  return coalesceLineagesAt(c, a->posInVNL, b->posInVNL, t) ? 1 : 0;
}

int TDeme::implementInstantaneousBottleneck(TDemeCollection& c, const THistoricalEvent& e) {
  // a is one generation in time units, and each wait is exponential with mean (a/b) x
  // invNChoose2[n]; for example, n = 3 gives (a/b)/3.
  const double a = 1.0 / TDemeCollection::CTTimeUnit;
  const double b = e.newSize;
  // A size that is zero, negative or NaN makes no coalescence.
  if (!(b > 0)) return 0;
  double s = 0;
  int made = 0;
  while (numLineages >= 2) {
    s += c.exponential() * (a / b) * c.invNChoose2[static_cast<std::size_t>(numLineages)];
    // Waits add up over the generation a; the first wait that goes past it ends the bottleneck,
    // and each coalescence is dated at e.timeCT.
    if (s > a) break;
    if (implementCoalEventCT(c, e.timeCT) == 0) break;
    ++made;
  }
  return made;
}
