// The continuous-time structured coalescent without recombination: one genealogy of
// all sampled genes, backwards in time, through coalescences, migrations and events.
#include <cmath>

#include "coalescent/deme_collection.h"
#include "coalescent/engine_message.h"

bool TDemeCollection::startGenealogy() {
  numRemainingLineages = tree.numTips;
  numDormantTips = 0;
  curMigrMatrixIndex = 0;
  if (migrMatrices && migrMatrices->GetItemsInContainer() > 0) curMigrMatrix = &(*migrMatrices)[0];
  migrationStopped = false;
  tree.root = nullptr;
  tree.numCoalescences = 0;
  tree.numSites = numSites;
  if (!eventsRescaled) rescaleEventsCT();
  numActiveDemes = 0;
  for (TDeme& d : demes) {
    // Growth rates changed by events of the previous genealogy are undone too.
    d.growthRate = d.initGrowthRate;
    d.growthRateCT = d.initGrowthRate * CTTimeUnit;
    d.noGrowth = !(d.growthRate > kMinGrowthRate || d.growthRate < -kMinGrowthRate);
    d.sizeCT = d.initSizeCT;
    d.activeListPos = -1;
  }
  findGrowingDemes();
  lastSizeUpdateTime = 0;
  if (!lineageListsFresh || sinkListsChanged) resetInitSinkDemes();
  lineageListsFresh = false;
  for (TDeme& d : demes) {
    if (d.hasSampleAge) numDormantTips += d.sampledNodes.size();
    if (d.numLineages == 0) continue;
    if (!d.isAlive) {
      reportExtinction(d.demeId);
      return false;
    }
    d.addDemeToActiveList(*this);
  }
  for (int k = numActiveDemes; k < numDemes; ++k) activeDemes[static_cast<std::size_t>(k)] = -1;
  if (hasInbreeding) {
    for (TDeme& d : demes)
      if (!d.hasSampleAge && d.inbreedingCoefficient > 0) d.implementInbreeding(*this, 0.0);
    if (stopped()) return false;
  }
  setMigrationFromRates(resetMigrProbaInAllDemes());
  lastJoiningEvent = findLastJoiningEvent();
  meetingCheckDue = true;
  watchGroupEntries = false;
  return true;
}

double TDemeCollection::growingWaitingTime(const TDeme& d, double t, double c) {
  // Backwards in time the size is sizeCT x exp(G (t + w - lastSizeUpdateTime)); the
  // integrated rate reaches the exponential deviate E = -L when
  // exp(-G w) = 1 + x, x = c S G exp(G d) L.  For G > 0 the integral is bounded and
  // may never get there (1 + x <= 0): no candidate in this deme.
  const double G = d.growthRateCT;
  const double L = -exponential();
  if (L == 0) return 0;
  double x = c * d.sizeCT * G * L;
  const double dt = t - lastSizeUpdateTime;
  if (dt != 0) x *= std::exp(G * dt);
  if (!(1 + x > 0)) return kNoCandidate;
  // log1p keeps full precision for the tiny |x| of slow growth or small sizes.
  return -std::log1p(x) / G;
}

bool TDemeCollection::performMigration(double t) {
  currentTime = t;
  const double u = uniform() * totMigrProbaCT;
  double sum = 0;
  TDeme* emitter = nullptr;
  for (int k = 0; k < numActiveDemes; ++k) {
    TDeme& d = demes[static_cast<std::size_t>(activeDemes[static_cast<std::size_t>(k)])];
    if (!d.isAlive || !(d.migrProbaCT > 0)) continue;
    sum += d.numLineages * d.migrProbaCT;
    emitter = &d;
    if (sum > u) break;
  }
  if (emitter == nullptr) {
    // The running total had drifted from the lineages' real rates: start afresh.
    setMigrationFromRates(recomputeAllMigrProba());
    return false;
  }
  const int sink = emitter->implementMigrEventCT(*this);
  if (sink < 0) return false;
  // A lineage entering a closed group it was not bound for alone may settle whether
  // the lineages can still meet.
  if (watchGroupEntries && closedGroups.endGroup[static_cast<std::size_t>(sink)] !=
                               closedGroups.endGroup[static_cast<std::size_t>(emitter->demeId)])
    meetingCheckDue = true;
  if (numGrowingDemes > 0) adjustDemeSizesCT(t);
  return true;
}

bool TDemeCollection::processEventGroup(int& nextEvent, double& t) {
  t = events[static_cast<std::size_t>(nextEvent)].timeCT;
  // Growing demes are brought up to the event's time, and the update time set to it
  // even when none grows, so that growth started by the event counts from here.
  adjustDemeSizesCT(t);
  const double groupTime = t;
  while (!stopped() && nextEvent < numEvents &&
         events[static_cast<std::size_t>(nextEvent)].timeCT == groupTime)
    implementEventCT(nextEvent++, t);
  if (stopped()) return false;
  if (isMigration) isMigration = computeMigrProbaPerActiveDeme();
  meetingCheckDue = true;
  return true;
}

void TDemeCollection::reportNonConvergence(int64_t steps, double t, int nextEvent, bool stepLimit,
                                           const std::string& cause) const {
  if (failureTally) {
    // Counted: the texts leave out what differs from genealogy to genealogy.
    failureTally->add(std::string("Simulations did not converge: ") +
                      (stepLimit ? "the step limit was reached" : "MRCA not found") +
                      (cause.empty() ? std::string() : " (" + cause + ")"));
    return;
  }
  std::string text = "Simulations did not converge. MRCA not found!";
  if (stepLimit) text += messageText(" (", numRemainingLineages, " lineages remaining)");
  text += messageText('\n',                                                //
                      "Num. steps in coalescent process : ", steps, '\n',  //
                      "Num. lineages remaining          : ", numRemainingLineages, '\n',
                      "Current time                     : ", t * CTTimeUnit, '\n',
                      "Last historical event processed  : ", nextEvent, '\n');
  if (!cause.empty()) text += "Cause                            : " + cause + '\n';
  writeEngineMessage(text + '\n');
}

TDeme* TDemeCollection::loneConstantDeme(int nextEvent) {
  if (nextEvent < numEvents || numActiveDemes != 1 || numDormantTips != 0) return nullptr;
  if (isMigration && totMigrProbaCT > 0) return nullptr;
  TDeme& d = demes[static_cast<std::size_t>(activeDemes[0])];
  return d.noGrowth && d.isAlive && d.numLineages == numRemainingLineages ? &d : nullptr;
}

void TDemeCollection::completeLoneDeme(TDeme& d, double& t) {
  while (d.numLineages >= 2 && !stopped()) {
    t += invNChoose2[static_cast<std::size_t>(d.numLineages)] * d.sizeCT;
    d.implementCoalEventCT(*this, t);
  }
}

int TDemeCollection::buildTreeNoRecContinousTime() {
  return buildGenealogy(false);
}
int TDemeCollection::buildTreeNoRecContinousTimeForFreqData() {
  return buildGenealogy(true);
}
int TDemeCollection::buildTreeNoRecContinousTimeForFreqDataMigrNoExpGrowth() {
  return buildGenealogy(true);
}
int TDemeCollection::buildTreeNoRecContinousTimeForFreqDataNoMigrNoExpGrowth() {
  return buildGenealogy(true);
}

int TDemeCollection::buildGenealogy(bool freqData) {
  extinctionError = false;
  brokenState = false;
  if (random == nullptr || static_cast<int>(invNChoose2.size()) <= tree.numTips) {
    failBrokenState("genealogy asked of a collection without generator or lineages");
    return kBrokenState;
  }
  auto stopCode = [this] { return brokenState ? kBrokenState : kDemeExtinct; };
  if (!startGenealogy()) return stopCode();
  double t = 0;
  int64_t steps = 0;
  int nextEvent = 0;
  const double* invN2 = invNChoose2.data();  // the collection's own: fixed while it runs
  for (;;) {
    if (stepHook) stepHook(*this, stepHookContext);
    if (numRemainingLineages <= 1) {
      if (tree.root) return kMRCAFound;
      reportNonConvergence(steps, t, nextEvent, false, "");
      return kNoRoot;
    }
    if (freqData) {
      if (TDeme* lone = loneConstantDeme(nextEvent)) {
        completeLoneDeme(*lone, t);
        if (stopped()) return stopCode();
        continue;
      }
    }
    if (++steps > maxSteps) {
      reportNonConvergence(steps, t, nextEvent, true,
                           messageText("the step guard stopped this genealogy after its limit of ",
                                       maxSteps, " steps"));
      return kNotConverged;
    }
    if (meetingCheckDue && nextEvent > lastJoiningEvent && !lineagesCanStillMeet()) {
      reportNonConvergence(steps, t, nextEvent, true, separationCause());
      return kNotConverged;
    }
    double w = kNoCandidate;
    bool migration = false;
    TDeme* coalDeme = nullptr;
    if (isMigration && totMigrProbaCT > 0) {
      const double wm = exponential() / totMigrProbaCT;
      if (wm < w) {
        w = wm;
        migration = true;
      }
    }
    // Cheap checks of the lists the step relies on ride along with the candidates.
    int listed = 0;
    bool pairsLeft = false;
    for (int k = 0; k < numActiveDemes; ++k) {
      const int id = activeDemes[static_cast<std::size_t>(k)];
      if (id < 0 || id >= numDemes) {
        failBrokenState(messageText("the active-deme list holds the id ", id, " at position ", k));
        return kBrokenState;
      }
      TDeme& d = demes[static_cast<std::size_t>(id)];
      const int n = d.numLineages;
      if (d.activeListPos != k || n < 1 || n != d.VNL.size() || !d.isAlive) {
        failBrokenState(messageText("deme ", id, " at position ", k, " of the active-deme list (",
                                    d.isAlive ? "alive" : "size 0", ") has the position ",
                                    d.activeListPos, " and ", n, " lineages, ", d.VNL.size(),
                                    " listed"));
        return kBrokenState;
      }
      listed += n;
      if (n < 2) continue;
      pairsLeft = true;
      const double c = invN2[n];
      const double wd = d.noGrowth ? c * d.sizeCT * exponential() : growingWaitingTime(d, t, c);
      if (wd < w) {
        w = wd;
        migration = false;
        coalDeme = &d;
      }
    }
    if (listed + numDormantTips != numRemainingLineages) {
      failBrokenState(messageText(numRemainingLineages, " lineages remain but ", listed,
                                  " are in deme lists and ", numDormantTips,
                                  " wait for their sampling"));
      return kBrokenState;
    }
    const double tNext = t + w;
    if (nextEvent < numEvents && tNext > events[static_cast<std::size_t>(nextEvent)].timeCT) {
      if (!processEventGroup(nextEvent, t)) return stopCode();
      continue;
    }
    if (!migration && coalDeme == nullptr) {
      // No event is left.  A growing deme may draw no candidate in one step and one in
      // the next; without one, and without migration, the lineages can never meet.
      if (!pairsLeft && !(isMigration && totMigrProbaCT > 0)) {
        reportNonConvergence(steps, t, nextEvent, true,
                             "no lineage can migrate, no deme holds two lineages and no historical "
                             "event is left");
        return kNotConverged;
      }
      continue;
    }
    t = tNext;
    if (migration) {
      performMigration(t);
    } else {
      if (numGrowingDemes > 0) adjustDemeSizesCT(t);
      coalDeme->implementCoalEventCT(*this, t);
    }
    if (stopped()) return stopCode();
  }
}
