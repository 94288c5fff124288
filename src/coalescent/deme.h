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
  TNodeArray VNL;           // current lineages (nodes without ancestor yet)
  TNodeArray sampledNodes;  // this deme's tips, in sample order

  // --- scaled quantities (time units of CTTimeUnit generations) ------------------
  double growthRateCT = 0;        // growthRate x CTTimeUnit
  double migrProbaCT = 0;         // emigration rate of one lineage now (0 while dead)
  double initMigrProbaCT = 0;     // the same under the first matrix at time 0
  double sizeCT = 1;              // scaled size now (at the collection's lastSizeUpdateTime)
  double initSizeCT = 1;          // scaled size at time 0
  TEmigrationList initSinkDemes;  // emigration list under the first matrix
  TEmigrationList sinkDemes;      // emigration list now (alive sinks only)
  bool isAlive = true;            // exactly while sizeCT > 0
};
