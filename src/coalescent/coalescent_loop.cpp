// The continuous-time structured coalescent without recombination: one genealogy of
// all sampled genes, backwards in time, through coalescences, migrations and events.
#include <cmath>
#include <iostream>

#include "coalescent/deme_collection.h"

bool TDemeCollection::startGenealogy() {
  extinctionError = false;
  numRemainingLineages = tree.numTips;
  curMigrMatrixIndex = 0;
  if (migrMatrices && migrMatrices->GetItemsInContainer() > 0) curMigrMatrix = &(*migrMatrices)[0];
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
  resetInitSinkDemes();
  for (TDeme& d : demes) {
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
  }
  isMigration = resetMigrProbaInAllDemes();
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
    isMigration = recomputeAllMigrProba();
    return false;
  }
  if (emitter->implementMigrEventCT(*this) < 0) return false;
  if (numGrowingDemes > 0) adjustDemeSizesCT(t);
  return true;
}

bool TDemeCollection::processEventGroup(int& nextEvent, double& t) {
  t = events[static_cast<std::size_t>(nextEvent)].timeCT;
  // Growing demes are brought up to the event's time, and the update time set to it
  // even when none grows, so that growth started by the event counts from here.
  adjustDemeSizesCT(t);
  const double groupTime = t;
  while (nextEvent < numEvents && events[static_cast<std::size_t>(nextEvent)].timeCT == groupTime) {
    implementEventCT(nextEvent++, t);
    if (extinctionError) return false;
  }
  if (isMigration) isMigration = computeMigrProbaPerActiveDeme();
  return !extinctionError;
}

void TDemeCollection::reportNonConvergence(int steps, double t, int nextEvent,
                                           bool stepLimit) const {
#pragma omp critical
  {
    std::cerr << "Simulations did not converge. MRCA not found!";
    if (stepLimit) std::cerr << " (" << numRemainingLineages << " lineages remaining)";
    std::cerr << std::endl;
    std::cerr << "Num. steps in coalescent process : " << steps << std::endl;
    std::cerr << "Num. lineages remaining          : " << numRemainingLineages << std::endl;
    std::cerr << "Current time                     : " << t * CTTimeUnit << std::endl;
    std::cerr << "Last historical event processed  : " << nextEvent << std::endl << std::endl;
  }
}

int TDemeCollection::buildTreeNoRecContinousTime() {
  if (random == nullptr || static_cast<int>(invNChoose2.size()) <= tree.numTips) {
    std::cerr << "TDemeCollection::buildTreeNoRecContinousTime: collection not set up "
                 "(no generator or no lineages)"
              << std::endl;
    return kNotConverged;
  }
  if (!startGenealogy()) return kDemeExtinct;
  double t = 0;
  int steps = 0;
  int nextEvent = 0;
  const double* invN2 = invNChoose2.data();
  for (;;) {
    if (stepHook) stepHook(*this, stepHookContext);
    if (numRemainingLineages <= 1) {
      if (tree.root) return kMRCAFound;
      reportNonConvergence(steps, t, nextEvent, false);
      return -steps;
    }
    if (++steps > kMaxSteps) {
      reportNonConvergence(steps, t, nextEvent, true);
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
    for (int k = 0; k < numActiveDemes; ++k) {
      TDeme& d = demes[static_cast<std::size_t>(activeDemes[static_cast<std::size_t>(k)])];
      const int n = d.numLineages;
      if (n < 2 || !d.isAlive) continue;
      const double c = invN2[n];
      const double wd = d.noGrowth ? c * d.sizeCT * exponential() : growingWaitingTime(d, t, c);
      if (wd < w) {
        w = wd;
        migration = false;
        coalDeme = &d;
      }
    }
    const double tNext = t + w;
    if (nextEvent < numEvents && tNext > events[static_cast<std::size_t>(nextEvent)].timeCT) {
      if (!processEventGroup(nextEvent, t)) return kDemeExtinct;
      continue;
    }
    if (!migration && coalDeme == nullptr) continue;  // nothing can happen: run to the limit
    t = tNext;
    if (migration) {
      performMigration(t);
    } else {
      if (numGrowingDemes > 0) adjustDemeSizesCT(t);
      coalDeme->implementCoalEventCT(*this, t);
    }
    if (extinctionError) return kDemeExtinct;
  }
}
