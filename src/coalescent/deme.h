// TDeme: one population during a simulation: its size and growth, its sample, the
// lineages it holds now, and the demes its lineages can migrate to.
#pragma once

#include <cassert>
#include <cstdint>
#include <iosfwd>

#include "coalescent/migr2sink.h"
#include "coalescent/node_array.h"

class TDemeCollection;
class THistoricalEvent;

class TDeme {
 public:
  // --- start of a genealogy --------------------------------------------------
  // Tips back in their sampling deme; VNL refilled from the sample (emptied for a
  // dated sample, whose tips enter at their activation event).
  void reset();

  // --- collection lists --------------------------------------------------------
  void set_growth_rate(TDemeCollection& c, double r);
  void addDemeToActiveList(TDemeCollection& c);
  void removeDemeFromActiveList(TDemeCollection& c);

  // --- the lineage list; every move keeps the nodes' posInVNL right ------------
  // Callers pass valid positions: the engine checks them where they come from (see
  // TDemeCollection::failBrokenState); the asserts here only serve debug builds.
  void appendLineage(TNode* n) {
    n->posInVNL = VNL.top + 1;
    VNL.Add(n);
    ++numLineages;
  }
  // Takes the lineage at k out; the last lineage fills its slot.
  TNode* removeLineageAt(int k) {
    assert(k >= 0 && k <= VNL.top && numLineages == VNL.size());
    TNode* n = VNL[k];
    TNode* last = VNL.popBack();
    if (k <= VNL.top) {
      VNL[k] = last;
      last->posInVNL = k;
    }
    n->posInVNL = -1;
    --numLineages;
    return n;
  }
  bool holdsLineage(const TNode* n) const {
    return n->posInVNL >= 0 && n->posInVNL <= VNL.top && VNL[n->posInVNL] == n;
  }

  // --- the lists of a recombining chromosome's replay ----------------------------
  // During a replay VNL holds what the previous genealogy's recorded events address
  // (live lineages and placeholders, at the positions the events name), VNLR the
  // lineages of the genealogy being built (at the positions its own log names) and
  // recombinantPool the lineages cut off by a recombination, waiting to re-join;
  // numLineages counts VNLR.  Frees and appends keep the nodes' positions right.
  void placeInVNL(TNode* n) {
    n->posInVNL = VNL.top + 1;
    VNL.Add(n);
  }
  void appendVNLR(TNode* n) {
    n->posInVNLR = VNLR.top + 1;
    VNLR.Add(n);
  }
  // Slot k is freed: the last entry moves into it; the node that held it is untouched.
  void vacateVNL(int k) { vacate(VNL, k, &TNode::posInVNL); }
  void vacateVNLR(int k) { vacate(VNLR, k, &TNode::posInVNLR); }
  void vacatePool(int k) { vacate(recombinantPool, k, nullptr); }
  int numRecombinants() const { return recombinantPool.size(); }

  // One coalescence of a recombinant lineage at t, with another recombinant or with
  // an entry of VNL, the pair drawn uniformly among the deme's possible pairs; 1 when
  // done, 0 when impossible (message written).
  int implementCoalEventRecCT(TDemeCollection& c, double t);
  // One recombinant lineage emigrates at t to a sink drawn from sinkDemes; returns the
  // sink, -1 when none is found (message written).
  int implementMigrEventRecCT(TDemeCollection& c, double t);
  // Moves a random recombinant lineage to `sink` at t, logging the move; with
  // `admixture` the lineage takes the sink as its ancestry colour.
  void migrateRec(TDeme& sink, TDemeCollection& c, double t, bool admixture);
  // A historical event sending each recombinant lineage to `sink` with probability p;
  // returns the number moved.
  int implementMigrEventToSinkRecCT(TDeme& sink, TDemeCollection& c, double t, double p,
                                    bool admixture);

  // --- coalescence and migration steps -----------------------------------------
  // Two random lineages coalesce at t; 1 when done, 0 when impossible.
  int implementCoalEventCT(TDemeCollection& c, double t);
  // The lineages at positions i and j coalesce at t into the next free node; false,
  // with the genealogy stopped, when i or j is no lineage or no node is left.
  bool coalesceLineagesAt(TDemeCollection& c, int i, int j, double t);
  // One random lineage emigrates to a sink drawn from sinkDemes; returns the sink or -1.
  int implementMigrEventCT(TDemeCollection& c);
  // Moves one random lineage to `sink`; returns its former position, -1 if none moved.
  int migrateNoRec(TDeme& sink, TDemeCollection& c, bool recordOrigin);

  // --- historical-event steps --------------------------------------------------
  // Dated sample enters VNL; returns the number of tips activated.
  int reactivateLineages(TDemeCollection& c);
  // Each individual's two genes coalesce at t with probability F; returns the count.
  int implementInbreeding(TDemeCollection& c, double t);
  int implementCoalEventCTOfTwoGenesForInbreeding(TDemeCollection& c, double t, int i, int j);
  // Coalescences of a pair rate b during one generation, all placed at the event's time.
  int implementInstantaneousBottleneck(TDemeCollection& c, const THistoricalEvent& e);

  // A sink drawn from sinkDemes (alive ones only) with probability proportional to its
  // rate, `totalRate` being their sum; -1 when none is alive.
  int drawSink(TDemeCollection& c, double totalRate) const;
  // Sum of the rates to alive sinks: the deme's emigration rate while it is alive.
  double aliveSinkRate(const TDemeCollection& c) const;

  // --- model values ------------------------------------------------------------
  double growthRate = 0;      // r per generation (backwards: size x exp(r t))
  double demeSize = 1;        // N in gene copies, from the model
  int sampleSize = 0;         // sampled gene copies
  int numLineages = 0;        // == VNL.size()
  int demeId = 0;             // index in the collection
  int sfsPool = -1;           // spectrum pool
  bool noGrowth = true;       // |growthRate| <= 1e-11: not in the growing list
  int activeListPos = -1;     // slot in the active list, -1 when not in it
  double sampleAge = 0;       // generations; 0 = sampled at present
  bool hasSampleAge = false;  // sampleAge > 0: tips enter at their activation event
  double inbreedingCoefficient = 0;
  double initGrowthRate = 0;  // model growth rate, restored at every genealogy start

  // --- lineages ------------------------------------------------------------------
  TNodeArray VNL;              // current lineages (nodes without ancestor yet)
  TNodeArray sampledNodes;     // this deme's tips, in sample order
  TNodeArray VNLR;             // replay: lineages of the genealogy being built
  TNodeArray recombinantPool;  // replay: lineages cut off, waiting to re-join

  // --- scaled quantities (time units of CTTimeUnit generations) ------------------
  double growthRateCT = 0;        // growthRate x CTTimeUnit
  double migrProbaCT = 0;         // emigration rate of one lineage now (0 while dead)
  double initMigrProbaCT = 0;     // the same under the first matrix at time 0
  double sizeCT = 1;              // scaled size now (at the collection's lastSizeUpdateTime)
  double initSizeCT = 1;          // scaled size at time 0
  TEmigrationList initSinkDemes;  // emigration list under the first matrix
  TEmigrationList sinkDemes;      // emigration list now (walks skip dead sinks)
  bool isAlive = true;            // exactly while sizeCT > 0

 private:
  static void vacate(TNodeArray& list, int k, int TNode::*position) {
    assert(k >= 0 && k <= list.top);
    TNode* last = list.popBack();
    if (k <= list.top) {
      list[k] = last;
      if (position) last->*position = k;
    }
  }
  // The three kinds of coalescence of a recombinant lineage (pool position `r`).
  void coalRecombRecomb(TDemeCollection& c, int r1, int r2, double t);
  void coalNormalRecomb(TDemeCollection& c, int r, TNode* live, double t);
  void coalRecombDiscarded(TDemeCollection& c, int r, TNode* placeholder);
};
