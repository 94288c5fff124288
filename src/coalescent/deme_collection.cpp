// Model set-up, per-simulation reset, growth and copying of a deme collection.
#include "coalescent/deme_collection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "coalescent/engine_message.h"
#include "foundation/global_random.h"
#include "model/sim_settings.h"

namespace {

template <class T>
bool lengthMatches(const MY_TArrayAsVector<T>& v, int n) {
  return v.GetItemsInContainer() == n;
}

}  // namespace

int TDemeCollection::create_demes(const MY_TArrayAsVector<TMigrationMatrix>* matrices) {
  migrMatrices = matrices;
  int n = 0;
  if (matrices && matrices->GetItemsInContainer() > 0) n = (*matrices)[0].size;
  if (n != numDemes || static_cast<int>(demes.size()) != n) {
    demes.assign(static_cast<std::size_t>(n), TDeme{});
    numDemes = n;
  }
  for (int i = 0; i < numDemes; ++i) demes[static_cast<std::size_t>(i)].demeId = i;
  demeAlive.assign(static_cast<std::size_t>(numDemes), 0);
  for (const TDeme& d : demes) demeAlive[static_cast<std::size_t>(d.demeId)] = d.isAlive;
  activeDemes.assign(static_cast<std::size_t>(numDemes), -1);
  numActiveDemes = 0;
  growingDemes.assign(static_cast<std::size_t>(numDemes), -1);
  growingDemePos.assign(static_cast<std::size_t>(numDemes), -1);
  numGrowingDemes = 0;
  for (TDeme& d : demes) d.noGrowth = true;
  emigrationOrders =
      matrices ? std::make_shared<const TEmigrationOrders>(*matrices, numDemes) : nullptr;
  // The lists only: their rates count the alive destinations, known once the sizes are
  // set (buildDemeCollection builds them again then, rates included).
  setEmigrationLists(true);
  return numDemes;
}

bool TDemeCollection::initialize_deme_size(const MY_TArrayAsVector<int64_t>& sizes,
                                           const std::vector<int>& pools) {
  if (!lengthMatches(sizes, numDemes)) return false;
  for (int i = 0; i < numDemes; ++i) {
    TDeme& d = demes[static_cast<std::size_t>(i)];
    d.demeSize = static_cast<double>(sizes[i]);
    d.sfsPool = i < static_cast<int>(pools.size()) ? pools[static_cast<std::size_t>(i)] : -1;
    if (sizes[i] <= 0) setAlive(d, false);
  }
  return true;
}

bool TDemeCollection::initialize_growth_rates(const MY_TArrayAsVector<double>& rates) {
  if (!lengthMatches(rates, numDemes)) return false;
  for (int i = 0; i < numDemes; ++i) {
    TDeme& d = demes[static_cast<std::size_t>(i)];
    d.initGrowthRate = rates[i];
    d.set_growth_rate(*this, rates[i]);
  }
  return true;
}

bool TDemeCollection::initialize_events(const MY_TSArrayAsVector<THistoricalEvent>& modelEvents) {
  events.assign(modelEvents.items.begin(),
                modelEvents.items.begin() + modelEvents.GetItemsInContainer());
  numEvents = static_cast<int>(events.size());
  rescaleEventsCT();
  return true;
}

void TDemeCollection::rescaleEventsCT() {
  // A sample activation happens at the exact sample age (its integer `time` is only
  // the age's integer part), the time of its tips; other events are at whole generations.
  for (THistoricalEvent& e : events) {
    bool knownAge = e.activatesSample && e.source >= 0 && e.source < numDemes &&
                    demes[static_cast<std::size_t>(e.source)].hasSampleAge;
    if (knownAge)
      e.timeCT = demes[static_cast<std::size_t>(e.source)].sampleAge / CTTimeUnit;
    else if (!e.activatesSample || (e.timeCT == 0 && e.time != 0))
      e.timeCT = static_cast<double>(e.time) / CTTimeUnit;
  }
  std::stable_sort(events.begin(), events.end());
  eventsRescaled = true;
}

bool TDemeCollection::initialize_samp_size(const MY_TArrayAsVector<int>& sizes) {
  if (!lengthMatches(sizes, numDemes)) return false;
  for (int i = 0; i < numDemes; ++i) {
    TDeme& d = demes[static_cast<std::size_t>(i)];
    d.sampleSize = sizes[i];
    d.numLineages = d.hasSampleAge ? 0 : sizes[i];
  }
  return true;
}

bool TDemeCollection::initialize_sample_ages(const MY_TArrayAsVector<double>& ages) {
  if (!lengthMatches(ages, numDemes)) return false;
  for (int i = 0; i < numDemes; ++i) {
    TDeme& d = demes[static_cast<std::size_t>(i)];
    d.sampleAge = ages[i];
    d.hasSampleAge = ages[i] > 0;
  }
  return true;
}

bool TDemeCollection::initialize_inbreeding_coefficients(const MY_TArrayAsVector<double>& coefs) {
  if (!lengthMatches(coefs, numDemes)) return false;
  hasInbreeding = false;
  for (int i = 0; i < numDemes; ++i) {
    demes[static_cast<std::size_t>(i)].inbreedingCoefficient = coefs[i];
    if (coefs[i] > 0) hasInbreeding = true;
  }
  return true;
}

void TDemeCollection::calcInvNChoose2(int n) {
  std::size_t size = static_cast<std::size_t>(3 * std::max(n, 1) + 1);
  if (invNChoose2.size() >= size) return;  // entries do not depend on n
  invNChoose2.assign(size, 0.0);
  for (std::size_t k = 2; k < size; ++k) {
    double kk = static_cast<double>(k);
    invNChoose2[k] = 2.0 / (kk * (kk - 1.0));
  }
}

int TDemeCollection::count_all_lineages() const {
  int total = 0;
  for (const TDeme& d : demes) total += d.sampleSize;
  return total;
}

void TDemeCollection::initialize_scaled_sizes() {
  for (TDeme& d : demes) {
    d.initSizeCT = d.demeSize > 0 ? d.demeSize / CTTimeUnit : 0.0;
    d.sizeCT = d.initSizeCT;
    setAlive(d, d.initSizeCT > 0);
  }
}

void TDemeCollection::reset(const MY_TArrayAsVector<int64_t>& sizes,
                            const MY_TArrayAsVector<double>& rates) {
  if (lengthMatches(sizes, numDemes)) {
    bool aliveChanged = false;
    for (int i = 0; i < numDemes; ++i) {
      TDeme& d = demes[static_cast<std::size_t>(i)];
      const bool wasAlive = d.initSizeCT > 0;
      d.demeSize = static_cast<double>(sizes[i]);
      d.initSizeCT = d.demeSize > 0 ? d.demeSize / CTTimeUnit : 0.0;
      d.sizeCT = d.initSizeCT;
      setAlive(d, d.initSizeCT > 0);
      if (d.isAlive != wasAlive) aliveChanged = true;
    }
    // The initial emigration rates count alive destinations only: new dead or revived
    // demes recompute them.
    if (aliveChanged) buildEmigrProbaListForAllDemes(true);
  }
  if (lengthMatches(rates, numDemes)) initialize_growth_rates(rates);
  numRemainingLineages = tree.numTips;
  tree.numCoalescences = 0;
  tree.root = nullptr;
  resetInitSinkDemes();
  lineageListsFresh = true;
  isMigration = true;
  migrationStopped = false;
  curMigrMatrixIndex = 0;
  findGrowingDemes();  // lists consistent with the rates just set
  lastSizeUpdateTime = 0;
}

void TDemeCollection::resetInitSinkDemes() {
  for (TDeme& d : demes) {
    setAlive(d, d.initSizeCT > 0);
    d.reset();
    if (sinkListsChanged) d.sinkDemes = d.initSinkDemes;
  }
  sinkListsChanged = false;
}

int TDemeCollection::findGrowingDemes() {
  numGrowingDemes = 0;
  for (TDeme& d : demes) {
    std::size_t id = static_cast<std::size_t>(d.demeId);
    if (d.noGrowth) {
      growingDemePos[id] = -1;
    } else {
      growingDemePos[id] = numGrowingDemes;
      growingDemes[static_cast<std::size_t>(numGrowingDemes++)] = d.demeId;
    }
  }
  for (int k = numGrowingDemes; k < numDemes; ++k) growingDemes[static_cast<std::size_t>(k)] = -1;
  return numGrowingDemes;
}

bool TDemeCollection::adjustDemeSizesCT(double t) {
  const double dt = t - lastSizeUpdateTime;
  lastSizeUpdateTime = t;
  if (dt == 0) return !extinctionError;
  // Demes often share a growth rate: its factor is computed once per run of equal rates
  // (the same value the exponential would give each of them).
  double factorRate = std::numeric_limits<double>::quiet_NaN(), factor = 1;
  for (int k = 0; k < numGrowingDemes; ++k) {
    const int id = growingDemes[static_cast<std::size_t>(k)];
    if (id < 0 || id >= numDemes) {
      failBrokenState("growing-deme list holds the id " + std::to_string(id));
      return false;
    }
    TDeme& d = demes[static_cast<std::size_t>(id)];
    if (!d.isAlive) continue;  // a dead deme stays at size 0 until an event revives it
    const bool capped = d.sizeCT == FLT_MAX;  // warned when the cap was reached
    if (!(d.growthRateCT == factorRate)) {
      factorRate = d.growthRateCT;
      factor = std::exp(dt * factorRate);
    }
    d.sizeCT *= factor;
    if (!(d.sizeCT > 0)) {
      killDeme(d.demeId);
    } else if (d.sizeCT > FLT_MAX) {
      d.sizeCT = FLT_MAX;
      if (d.numLineages > 0 && !capped)
        writeEngineLine("TDemeCollection::adjustDemeSizesCT: Deme size set to MAXFLOAT in deme ",
                        d.demeId, " at time ", static_cast<int32_t>(t * CTTimeUnit),
                        " as it was reaching INFINITY!\nCheck your par file...!!!");
    }
  }
  return !extinctionError;
}

bool TDemeCollection::killDeme(int id) {
  TDeme& d = demes[static_cast<std::size_t>(id)];
  if (d.numLineages > 0) {
    reportExtinction(id);
    return false;
  }
  d.sizeCT = 0;
  setAlive(d, false);
  setMigrationFromRates(updateMigrProbaPerActiveDemeToDeadDeme(id));
  meetingCheckDue = true;  // the migration graph lost a deme
  return true;
}

void TDemeCollection::reviveDeme(int id, double newSizeCT) {
  TDeme& d = demes[static_cast<std::size_t>(id)];
  d.sizeCT = newSizeCT;
  setAlive(d, true);
  // The lists name dead destinations too: the revived deme is one again at once, and
  // every rate follows.
  setMigrationFromRates(recomputeAllMigrProba());
}

void TDemeCollection::reportExtinction(int id) {
  failModel("\nError: deme " + std::to_string(id) +
            " going extinct while still having remaining lineages");
}

void TDemeCollection::failModel(const std::string& message) {
  if (stopped()) return;  // the first error only: the genealogy stops there
  if (failureTally)
    failureTally->add(message.substr(message.find_first_not_of('\n')));
  else
    writeEngineMessage(message + "\n");
  extinctionError = true;
}

void TDemeCollection::failBrokenState(const std::string& what) {
  if (stopped()) return;
  writeEngineMessage("Internal error of the coalescent engine: " + what + "\n");
  brokenState = true;
}

void TDemeCollection::relinkLineageLists(const TDemeCollection& o) {
  // Node lists point into the source's tree: translate them into ours.
  const TNode* fromBase = o.tree.nodes.data();
  TNode* toBase = tree.nodes.data();
  for (TDeme& d : demes) {
    for (TNodeArray* list : {&d.VNL, &d.sampledNodes, &d.VNLR, &d.recombinantPool})
      for (int k = 0; k < list->size(); ++k) (*list)[k] = toBase + ((*list)[k] - fromBase);
  }
  // The records name the source's nodes; they belong to one walk along a chromosome.
  nodeRecords.clear();
}
