// What a historical event does to the demes and lineages when the genealogy reaches
// its time: migrants, resizes, bottlenecks, growth and matrix changes, dated samples.
#include <iostream>

#include "coalescent/deme_collection.h"

int TDemeCollection::implementEventCT(int index, double t) {
  const THistoricalEvent& e = events[static_cast<std::size_t>(index)];
  if (e.activatesSample) {
    TDeme& d = demes[static_cast<std::size_t>(e.source)];
    activateSample(e, t);
    if (extinctionError || d.inbreedingCoefficient <= 0) return 1;
    return d.implementInbreeding(*this, t) > 0 ? 1 : 0;
  }
  TDeme& source = demes[static_cast<std::size_t>(e.source)];
  TDeme& sink = demes[static_cast<std::size_t>(e.sink)];
  // A dead sink brought back by an absolute resize is revived first, so that the
  // migrants of the same event reach it.
  const bool revivesSink =
      !e.instantBottleneck && e.absoluteResize && e.newSize > 0 && !sink.isAlive;
  if (revivesSink) applyResize(e, sink);
  if (&source != &sink && source.numLineages > 0 && e.migrants > 0) applyMigrants(e, source, sink);
  if (e.instantBottleneck) {
    source.implementInstantaneousBottleneck(*this, e);
  } else if (!revivesSink) {
    applyResize(e, sink);
  }
  if (extinctionError) return 1;
  if (!e.keepGrowthRate) {
    sink.set_growth_rate(*this, e.newGrowthRate);
    if (numGrowingDemes > 0) adjustDemeSizesCT(t);
  }
  if (!e.keepMigrMatrix && e.newMigrMatrix != curMigrMatrixIndex) changeMigrMatrix(e.newMigrMatrix);
  if (e.noMigration) isMigration = false;
  return 1;
}

void TDemeCollection::applyMigrants(const THistoricalEvent& e, TDeme& source, TDeme& sink) {
  if (!sink.isAlive) {
    std::cerr << "Migration to an inactive deme (" << sink.demeId << ")" << std::endl;
    return;
  }
  if (e.migrants >= 1) {
    const int n = source.numLineages;
    totMigrProbaCT += n * (sink.migrProbaCT - source.migrProbaCT);
    source.removeDemeFromActiveList(*this);
    if (sink.numLineages == 0) sink.addDemeToActiveList(*this);
    for (int k = 0; k < n; ++k) {
      TNode* lineage = source.VNL[k];
      lineage->deme = sink.demeId;
      if (e.recordAdmixOrigin)
        forEachNodeBelow(lineage, [&](TNode* node) { node->admixSource = sink.demeId; });
      sink.appendLineage(lineage);
    }
    source.VNL.clear();
    source.numLineages = 0;
    return;
  }
  int moving = 0;
  for (int k = 0; k < source.numLineages; ++k)
    if (e.migrants > uniform()) ++moving;
  if (moving == 0) return;
  totMigrProbaCT += moving * (sink.migrProbaCT - source.migrProbaCT);
  for (int k = 0; k < moving; ++k) source.migrateNoRec(sink, *this, e.recordAdmixOrigin);
}

void TDemeCollection::applyResize(const THistoricalEvent& e, TDeme& sink) {
  const double newSizeCT = e.absoluteResize ? e.newSize / CTTimeUnit : sink.sizeCT * e.newSize;
  if (newSizeCT > 0) {
    if (sink.isAlive) {
      sink.sizeCT = newSizeCT;
    } else {
      reviveDeme(sink.demeId, newSizeCT);
    }
  } else if (sink.isAlive) {
    killDeme(sink.demeId);
  }
}

void TDemeCollection::activateSample(const THistoricalEvent& e, double t) {
  (void)t;
  TDeme& d = demes[static_cast<std::size_t>(e.source)];
  if (!d.isAlive && d.sampleSize > 0) {
    std::cerr << "\nError: deme " << d.demeId << " has size 0 when its sample of age "
              << d.sampleAge << " generations is taken" << std::endl;
    extinctionError = true;
    return;
  }
  const int activated = d.reactivateLineages(*this);
  if (d.numLineages > 0 && d.activeListPos < 0) d.addDemeToActiveList(*this);
  totMigrProbaCT += activated * d.migrProbaCT;
  isMigration = totMigrProbaCT > 0;
}
