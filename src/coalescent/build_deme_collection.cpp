#include "coalescent/build_deme_collection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

#include "coalescent/deme_collection.h"
#include "model/sim_settings.h"

namespace {

const char* kWho = "buildDemeCollection: ";

template <class T>
bool hasOnePerDeme(const MY_TArrayAsVector<T>& v, int numDemes, const char* name) {
  if (v.GetItemsInContainer() == numDemes) return true;
  std::cerr << kWho << name << " has " << v.GetItemsInContainer() << " entries for " << numDemes
            << " demes" << std::endl;
  return false;
}

// Writes the parts as one message line; always false.
template <class... Parts>
bool fail(const Parts&... parts) {
  std::ostringstream text;
  (text << ... << parts);
  std::cerr << kWho << text.str() << std::endl;
  return false;
}

bool checkDemeRecords(const TSimSettings& s) {
  const int n = s.numDemes;
  if (n < 1 || n > 32767) return fail("the number of demes must be between 1 and 32767, not ", n);
  if (!hasOnePerDeme(s.demeSizes, n, "the deme-size list") ||
      !hasOnePerDeme(s.sampleSizes, n, "the sample-size list") ||
      !hasOnePerDeme(s.sampleAges, n, "the sample-age list") ||
      !hasOnePerDeme(s.inbreedingCoefs, n, "the inbreeding-coefficient list") ||
      !hasOnePerDeme(s.growthRates, n, "the growth-rate list"))
    return false;
  for (int i = 0; i < n; ++i) {
    if (s.demeSizes[i] < 0) return fail("the size of deme ", i, " is ", s.demeSizes[i]);
    if (s.sampleSizes[i] < 0) return fail("the sample size of deme ", i, " is ", s.sampleSizes[i]);
    if (!(s.sampleAges[i] >= 0) || !std::isfinite(s.sampleAges[i]))
      return fail("the sample age of deme ", i, " is ", s.sampleAges[i]);
    if (!(s.inbreedingCoefs[i] >= 0 && s.inbreedingCoefs[i] <= 1))
      return fail("the inbreeding coefficient of deme ", i, " is ", s.inbreedingCoefs[i],
                  " (expected 0 to 1)");
    if (!std::isfinite(s.growthRates[i]))
      return fail("the growth rate of deme ", i, " is ", s.growthRates[i]);
    if (s.demeSizes[i] == 0 && s.sampleSizes[i] > 0 && s.sampleAges[i] == 0)
      return fail("deme ", i, " has size 0 but a sample of ", s.sampleSizes[i],
                  " genes at present");
    // Inbreeding joins the two genes of each diploid individual of the sample.
    if (s.inbreedingCoefs[i] > 0 && s.sampleSizes[i] % 2 != 0)
      return fail("deme ", i, " has the inbreeding coefficient ", s.inbreedingCoefs[i],
                  " but an odd sample of ", s.sampleSizes[i], " genes");
  }
  int64_t total = 0;
  for (int i = 0; i < n; ++i) total += s.sampleSizes[i];
  if (total < 2)
    return fail("the samples hold ", total, total == 1 ? " gene" : " genes",
                " in all: a genealogy needs at least 2");
  return true;
}

bool hasActivation(const TSimSettings& s, int deme) {
  for (int k = 0; k < s.events.GetItemsInContainer(); ++k)
    if (s.events[k].activatesSample && s.events[k].source == deme) return true;
  return false;
}

bool checkDatedSamples(const TSimSettings& s) {
  for (int i = 0; i < s.numDemes; ++i)
    if (s.sampleAges[i] > 0 && s.sampleSizes[i] > 0 && !hasActivation(s, i))
      return fail("deme ", i, " has a sample of age ", s.sampleAges[i],
                  " but no event activating it");
  return true;
}

bool checkMatrices(const TSimSettings& s) {
  const int count = s.migrMatrices.GetItemsInContainer();
  if (count < 1) return fail("the model has no migration matrix");
  for (int m = 0; m < count; ++m) {
    const TMigrationMatrix& mat = s.migrMatrices[m];
    if (mat.size != s.numDemes)
      return fail("migration matrix ", m, " is ", mat.size, " x ", mat.size, " for ", s.numDemes,
                  " demes");
    // A matrix without rows (the one of a model without matrices) has no migration.
    if (!mat.hasRows()) continue;
    // Finite and not negative; no branch, so the count over a row vectorises.
    auto isRate = [](double v) { return (v >= 0) & (v <= DBL_MAX); };
    for (int i = 0; i < mat.size; ++i) {
      // Counted over the whole row (10^8 rates at 10,000 demes), the diagonal, which is
      // no rate, taken out afterwards.
      const double* row = mat[i];
      int bad = 0;
      for (int j = 0; j < mat.size; ++j) bad += !isRate(row[j]);
      if (bad == (isRate(row[i]) ? 0 : 1)) continue;
      for (int j = 0; j < mat.size; ++j)
        if (j != i && !isRate(row[j]))
          return fail("migration matrix ", m, " has the rate ",
                      row[j] / TDemeCollection::CTTimeUnit, " from deme ", i, " to deme ", j);
    }
  }
  return true;
}

bool checkEvent(const TSimSettings& s, int k) {
  const THistoricalEvent& e = s.events[k];
  auto bad = [&](const char* what, auto value) {
    return fail("historical event ", k + 1, " (time ", e.time, ") ", what, value);
  };
  auto validDeme = [&](int d) { return d >= 0 && d < s.numDemes; };
  if (!validDeme(e.source)) return bad("names source deme ", e.source);
  if (!validDeme(e.sink)) return bad("names sink deme ", e.sink);
  if (e.activatesSample) {
    if (e.source != e.sink || s.sampleAges[e.source] <= 0)
      return bad("activates a sample that has no age in deme ", e.source);
    return true;
  }
  if (!(e.migrants >= 0) || !std::isfinite(e.migrants))
    return bad("has the migrant proportion ", e.migrants);
  if (!(e.newSize >= 0) || !std::isfinite(e.newSize)) return bad("has the new size ", e.newSize);
  if (e.isInstantBottleneck() && !(e.newSize > 0))
    return bad("has the bottleneck intensity ", e.newSize);
  if (!std::isfinite(e.newGrowthRate)) return bad("has the growth rate ", e.newGrowthRate);
  if (e.setsMatrix() &&
      (e.newMigrMatrix < 0 || e.newMigrMatrix >= s.migrMatrices.GetItemsInContainer()))
    return bad("names migration matrix ", e.newMigrMatrix);
  if (!(e.timeCT >= 0) || !std::isfinite(e.timeCT)) return bad("has the time ", e.timeCT);
  return true;
}

// Follows which demes have a positive size through the collection's events, in the
// order the engine applies them (sizes depend on no random draw), and refuses samples
// taken from, and migrants sent to, a deme whose size is 0 at that time.  A deme that
// shrinks to nothing under growth is left to the engine, which stops the run then.
bool checkEventsMeetLivingDemes(const TDemeCollection& c) {
  std::vector<bool> alive(static_cast<std::size_t>(c.numDemes));
  for (const TDeme& d : c.demes) alive[static_cast<std::size_t>(d.demeId)] = d.initSizeCT > 0;
  for (const THistoricalEvent& e : c.events) {
    const std::size_t source = static_cast<std::size_t>(e.source);
    const std::size_t sink = static_cast<std::size_t>(e.sink);
    if (e.activatesSample) {
      if (!alive[source] && c.demes[source].sampleSize > 0)
        return fail("deme ", e.source, " has size 0 when its sample of age ",
                    c.demes[source].sampleAge, " generations is taken");
      continue;
    }
    // As the engine does: an absolute resize revives a dead sink before the migrants
    // of the same event arrive; a dead source holds no lineage to send.
    if (e.canReviveSink()) alive[sink] = true;
    if (e.movesLineages() && alive[source] && !alive[sink])
      return fail("the historical event at generation ", e.time, " sends migrants from deme ",
                  e.source, " to deme ", e.sink, ", whose size is 0 at that time");
    if (e.resizesSink()) alive[sink] = e.newSize > 0 && (e.absoluteResize || alive[sink]);
  }
  return true;
}

}  // namespace

bool buildDemeCollection(const TSimSettings& s, TDemeCollection& demes) {
  demes.explicitSFSPools = s.foundSFSPool;
  if (!checkDemeRecords(s) || !checkMatrices(s) || !checkDatedSamples(s)) return false;
  for (int k = 0; k < s.events.GetItemsInContainer(); ++k)
    if (!checkEvent(s, k)) return false;

  if (demes.create_demes(&s.migrMatrices) != s.numDemes)
    return fail("the first migration matrix does not match the ", s.numDemes, " demes");
  bool ok = demes.initialize_deme_size(s.demeSizes, s.sfsPools) &&
            demes.initialize_growth_rates(s.growthRates) && demes.initialize_events(s.events) &&
            demes.initialize_samp_size(s.sampleSizes) &&
            demes.initialize_sample_ages(s.sampleAges) &&
            demes.initialize_inbreeding_coefficients(s.inbreedingCoefs);
  demes.isMigration = true;
  demes.printChromAdmOrigins = false;
  for (int d = 0; d < s.admixedDemes.GetItemsInContainer(); ++d)
    if (s.admixedDemes.items[static_cast<std::size_t>(d)]) demes.printChromAdmOrigins = true;
  if (!ok) return fail("a per-deme list does not match the number of demes");
  // The sample ages are known only now: lineage counts and activation times follow them.
  if (!demes.initialize_samp_size(s.sampleSizes)) return false;
  demes.rescaleEventsCT();

  demes.calcInvNChoose2(std::max(demes.count_all_lineages(), s.totSampleSize));
  demes.initialize_scaled_sizes();
  if (!checkEventsMeetLivingDemes(demes)) return false;
  demes.buildEmigrProbaListForAllDemes(true);
  int64_t sites = s.totNumSites.empty() ? 0 : s.totNumSites[0];
  return demes.create_lineagesNoRec(s.sampleSizes, sites);
}
