// Small demographic models written in code, the deme collection built from them, and
// the replicate statistics the statistical tests compare with coalescent theory.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "coalescent/build_deme_collection.h"
#include "coalescent/deme_collection.h"
#include "foundation/global_random.h"
#include "model/sim_settings.h"

namespace coaltest {

// One event line of a parameter file: time, source, sink, migrants, new size, new
// growth rate, new matrix; flags are set on the returned record.
inline THistoricalEvent event(int64_t time, int source, int sink, double migrants, double newSize,
                              double growth = 0, int matrix = 0) {
  THistoricalEvent e;
  e.time = time;
  e.timeCT = static_cast<double>(time) / TDemeCollection::CTTimeUnit;
  e.source = source;
  e.sink = sink;
  e.migrants = migrants;
  e.newSize = newSize;
  e.newGrowthRate = growth;
  e.newMigrMatrix = matrix;
  return e;
}
inline THistoricalEvent keepAll(THistoricalEvent e) {
  e.keepGrowthRate = true;
  e.keepMigrMatrix = true;
  e.newMigrMatrix = -1;
  return e;
}

// Migration matrix of n islands exchanging a fraction m of migrants per generation.
inline std::vector<std::vector<double>> island(int n, double m) {
  std::vector<std::vector<double>> rows(std::size_t(n), std::vector<double>(std::size_t(n), m));
  for (int i = 0; i < n; ++i) rows[std::size_t(i)][std::size_t(i)] = 0;
  return rows;
}

// A model as a parameter file states it: sizes in gene copies, rates per generation.
struct TModel {
  TModel(std::vector<int64_t> demeSizes, std::vector<int> sampleSizes)
      : sizes(std::move(demeSizes)), samples(std::move(sampleSizes)) {}
  TModel& withAges(std::vector<double> v) { return ages = std::move(v), *this; }
  TModel& withGrowth(std::vector<double> v) { return growth = std::move(v), *this; }
  TModel& withInbreeding(std::vector<double> v) { return inbreeding = std::move(v), *this; }
  TModel& withMatrix(std::vector<std::vector<double>> rows) {
    return matrices.push_back(std::move(rows)), *this;
  }
  TModel& withEvent(const THistoricalEvent& e) { return events.push_back(e), *this; }
  TModel& withPools(std::vector<int> v) { return pools = std::move(v), *this; }

  std::vector<int64_t> sizes;
  std::vector<int> samples;
  std::vector<double> ages;                                // empty: all 0
  std::vector<double> growth;                              // empty: all 0
  std::vector<double> inbreeding;                          // empty: all 0
  std::vector<std::vector<std::vector<double>>> matrices;  // empty: one zero matrix
  std::vector<THistoricalEvent> events;
  std::vector<int> pools;  // spectrum pool of each deme as sfspool names it; empty: none
};

inline double valueOr(const std::vector<double>& v, std::size_t i) {
  return i < v.size() ? v[i] : 0.0;
}

// Fills the settings' model records the way the parameter-file reader does: dated
// samples get their activation event first, then the file events, sorted by time.
inline void fillSettings(TSimSettings& s, const TModel& m) {
  const int n = static_cast<int>(m.sizes.size());
  s.numDemes = n;
  s.totSampleSize = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    s.demeSizes.Add(m.sizes[k]);
    s.sampleSizes.Add(m.samples[k]);
    s.totSampleSize += m.samples[k];
    s.sampleAges.Add(valueOr(m.ages, k));
    s.growthRates.Add(valueOr(m.growth, k));
    s.inbreedingCoefs.Add(valueOr(m.inbreeding, k));
    s.deathTimes.Add(0);
    s.admixedDemes.Add(false);
  }
  std::vector<std::vector<std::vector<double>>> matrices = m.matrices;
  if (matrices.empty())
    matrices.push_back(std::vector<std::vector<double>>(static_cast<std::size_t>(n),
                                                        std::vector<double>(std::size_t(n), 0.0)));
  for (const auto& rows : matrices) {
    TMigrationMatrix mat;
    mat.size = n;
    mat.allocate_matrix();
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) mat[i][j] = rows[std::size_t(i)][std::size_t(j)] * 1e6;
    s.migrMatrices.Add(mat);
  }
  for (int i = 0; i < n; ++i) {
    double age = valueOr(m.ages, std::size_t(i));
    if (age <= 0) continue;
    THistoricalEvent a = event(static_cast<int64_t>(age), i, i, 0, 1);
    a.timeCT = age / TDemeCollection::CTTimeUnit;
    a.activatesSample = true;
    s.events.Add(a);
  }
  for (const THistoricalEvent& e : m.events) s.events.Add(e);
  s.numEvents = s.events.GetItemsInContainer();
  s.sfsPools = m.pools;
  s.foundSFSPool = !m.pools.empty();
}

inline GlobalRandom& sharedTables() {
  static bool ready = [] {
    GlobalRandom::initializeLookUpTables();
    return true;
  }();
  (void)ready;
  static GlobalRandom unused;
  return unused;
}

// A model, its settings, a collection built from them and a seeded generator.
struct TEngine {
  explicit TEngine(const TModel& model, uint64_t seed = 12345) {
    sharedTables();
    settings = std::make_unique<TSimSettings>(switches);
    fillSettings(*settings, model);
    built = buildDemeCollection(*settings, demes);
    generator.InitializeGenerator(seed);
    demes.random = &generator;
  }
  // Root time in generations.
  double tmrca() const { return demes.tree.root->time * TDemeCollection::CTTimeUnit; }
  double totalLength() const {
    return demes.tree.root->calcTreeSizeC() * TDemeCollection::CTTimeUnit;
  }

  TEngine(const TEngine&) = delete;
  TEngine& operator=(const TEngine&) = delete;

  TRunSwitches switches;
  std::unique_ptr<TSimSettings> settings;
  TDemeCollection demes;
  GlobalRandom generator;
  bool built = false;
};

struct TMoments {
  double mean = 0;
  double se = 0;  // standard error of the mean
};

inline TMoments moments(const std::vector<double>& x) {
  double sum = 0, sum2 = 0;
  for (double v : x) sum += v;
  const double n = static_cast<double>(x.size());
  const double mean = sum / n;
  for (double v : x) sum2 += (v - mean) * (v - mean);
  return {mean, std::sqrt(sum2 / (n - 1) / n)};
}

// A step hook counting the loop's steps into the int64_t its context points to.
inline void countSteps(const TDemeCollection&, void* context) {
  ++*static_cast<int64_t*>(context);
}

// Runs `reps` genealogies and returns f(engine) of each; every one must reach its MRCA.
// With freqData the genealogies are those of frequency data.
inline std::vector<double> replicate(TEngine& e, int reps, const std::function<double()>& f,
                                     bool freqData = false) {
  std::vector<double> out;
  out.reserve(static_cast<std::size_t>(reps));
  for (int r = 0; r < reps; ++r) {
    int status = freqData ? e.demes.buildTreeNoRecContinousTimeForFreqData()
                          : e.demes.buildTreeNoRecContinousTime();
    EXPECT_EQ(status, TDemeCollection::kMRCAFound);
    if (status != TDemeCollection::kMRCAFound) break;
    out.push_back(f());
  }
  return out;
}

// E[T] of two lineages in one deme of size N(t) (gene copies, t in generations):
// the integral of exp(-Lambda(t)), Lambda(t) = integral of ds / N(s).
inline double expectedPairTime(const std::function<double(double)>& size, double horizon,
                               double step = 0.25) {
  double lambda = 0, total = 0, t = 0;
  double prevSurvival = 1;
  double prevRate = 1.0 / size(0);
  while (t < horizon) {
    const double rate = 1.0 / size(t + step);
    lambda += 0.5 * (prevRate + rate) * step;
    const double survival = std::exp(-lambda);
    total += 0.5 * (prevSurvival + survival) * step;
    prevSurvival = survival;
    prevRate = rate;
    t += step;
  }
  return total;
}

}  // namespace coaltest
