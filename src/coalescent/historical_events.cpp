// What a historical event does to the demes and lineages when the genealogy reaches
// its time: migrants, resizes, bottlenecks, growth and matrix changes, dated samples.
#include <string>

#include "coalescent/deme_collection.h"
#include "coalescent/engine_message.h"

int TDemeCollection::implementEventCT(int index, double t) {
  const THistoricalEvent& e = events[static_cast<std::size_t>(index)];
  if (e.source < 0 || e.source >= numDemes || e.sink < 0 || e.sink >= numDemes) {
    failBrokenState(
        messageText("historical event ", index, " names demes ", e.source, " and ", e.sink));
    return 1;
  }
  currentTime = t;
  logEvent(TTinyEvent{TTinyEvent::kHistorical, t, -1, -1, -1, -1, index, false, -1});
  if (e.activatesSample) {
    TDeme& d = demes[static_cast<std::size_t>(e.source)];
    activateSample(e, t);
    if (stopped() || d.inbreedingCoefficient <= 0) return 1;
    return d.implementInbreeding(*this, t) > 0 ? 1 : 0;
  }
  TDeme& source = demes[static_cast<std::size_t>(e.source)];
  TDeme& sink = demes[static_cast<std::size_t>(e.sink)];
  // A dead sink brought back by an absolute resize is revived first, so that the
  // migrants of the same event reach it.
  const bool revivesSink = e.canReviveSink() && !sink.isAlive;
  if (revivesSink) applyResize(e, sink);
  if (e.movesLineages()) {
    if (replaying) {
      if (source.VNL.size() > 0 || source.numRecombinants() > 0)
        applyMigrantsRec(e, source, sink, t);
    } else if (source.numLineages > 0) {
      applyMigrants(e, source, sink);
    }
  }
  if (e.isInstantBottleneck()) {
    source.implementInstantaneousBottleneck(*this, e);
  } else if (e.resizesSink() && !revivesSink) {
    applyResize(e, sink);
  }
  if (stopped()) return 1;
  if (e.changesGrowth()) {
    sink.set_growth_rate(*this, e.newGrowthRate);
    if (numGrowingDemes > 0) adjustDemeSizesCT(t);
  }
  if (e.changesMatrix(curMigrMatrixIndex)) changeMigrMatrix(e.newMigrMatrix);
  if (e.stopsMigration()) {
    // Off until a later event puts another matrix in force: deaths, revivals and
    // activations recompute the rates but leave it off.
    migrationStopped = true;
    isMigration = false;
  }
  return 1;
}

void TDemeCollection::applyMigrants(const THistoricalEvent& e, TDeme& source, TDeme& sink) {
  if (!sink.isAlive) {
    // The set-up refuses events that send migrants to a deme resized to 0 before them;
    // a deme can also shrink to nothing under growth.
    failModel(messageText("\nError: the historical event at generation ", e.time,
                          " sends migrants to deme ", sink.demeId,
                          ", whose size has shrunk to 0 under growth"));
    return;
  }
  if (e.movesAllLineages()) {
    const int n = source.numLineages;
    totMigrProbaCT += n * (sink.migrProbaCT - source.migrProbaCT);
    source.removeDemeFromActiveList(*this);
    if (sink.numLineages == 0) sink.addDemeToActiveList(*this);
    for (int k = 0; k < n; ++k) {
      TNode* lineage = source.VNL[k];
      lineage->deme = sink.demeId;
      if (e.recordAdmixOrigin) {
        lineage->admixSource = sink.demeId;
        propagateAdmSource(lineage);
      }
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
  const double newSizeCT = e.newSinkSizeCT(sink.sizeCT);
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
    // As for migrants: the set-up refuses samples taken from a deme resized to 0.
    failModel(messageText("\nError: deme ", d.demeId, " has size 0 when its sample of age ",
                          d.sampleAge, " generations is taken"));
    return;
  }
  const int activated = d.reactivateLineages(*this);
  // A replay's genealogy holds the tips too, in the same order.
  if (replaying)
    for (int k = 0; k < activated; ++k) d.appendVNLR(d.sampledNodes[k]);
  numDormantTips -= activated;
  if (d.numLineages > 0 && d.activeListPos < 0) d.addDemeToActiveList(*this);
  totMigrProbaCT += activated * d.migrProbaCT;
  setMigrationFromRates(totMigrProbaCT > 0);
}
