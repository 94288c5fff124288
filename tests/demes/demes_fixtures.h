// Demes models of the tests and the comparison of two resolved models.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "demes/demes_model.h"

namespace demestest {

// Equal within 1e-9 relative to |a| when |a| exceeds 1, absolute otherwise: 25000 against
// 25000.00002 passes, as the bound is 2.5e-5; an infinite time, such as the start of a deme
// without ancestors, matches only the same infinity.
inline bool near(double a, double b) {
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

// On failure prints the label with both values, which EXPECT_TRUE alone would not show.
#define EXPECT_NEAR_VALUE(a, b, what) \
  EXPECT_TRUE(demestest::near(a, b)) << what << ": " << (a) << " vs " << (b)

// Sorts a copy by destination, source, then end time, so migrations listed in another order still
// pair up, and two windows of the same pair stay apart.
inline std::vector<TDemesMigration> sortedMigrations(std::vector<TDemesMigration> m) {
  std::sort(m.begin(), m.end(), [](const TDemesMigration& a, const TDemesMigration& b) {
    return std::tie(a.dest, a.source, a.endTime) < std::tie(b.dest, b.source, b.endTime);
  });
  return m;
}

// The same demes (by name), epochs, migrations and pulses, numbers within 1e-9.
inline void expectSameModel(const TDemesModel& a, const TDemesModel& b) {
  EXPECT_EQ(a.timeUnits, b.timeUnits);
  EXPECT_NEAR_VALUE(a.generationTime, b.generationTime, "generation_time");
  ASSERT_EQ(a.demes.size(), b.demes.size());
  for (const TDemesDeme& d : a.demes) {
    SCOPED_TRACE("deme " + d.name);
    // Demes are matched by name, not position; demeIndex gives a negative value for a name that b
    // lacks, which stops this deme's checks.
    const int k = b.demeIndex(d.name);
    ASSERT_GE(k, 0);
    const TDemesDeme& e = b.demes[static_cast<std::size_t>(k)];
    // Ancestors must match as names in the same order.
    EXPECT_EQ(d.ancestors, e.ancestors);
    ASSERT_EQ(d.proportions.size(), e.proportions.size());
    for (std::size_t i = 0; i < d.proportions.size(); ++i)
      EXPECT_NEAR_VALUE(d.proportions[i], e.proportions[i], "proportion");
    EXPECT_NEAR_VALUE(d.startTime, e.startTime, "start_time");
    ASSERT_EQ(d.epochs.size(), e.epochs.size());
    for (std::size_t i = 0; i < d.epochs.size(); ++i) {
      EXPECT_NEAR_VALUE(d.epochs[i].endTime, e.epochs[i].endTime, "end_time");
      EXPECT_NEAR_VALUE(d.epochs[i].startSize, e.epochs[i].startSize, "start_size");
      EXPECT_NEAR_VALUE(d.epochs[i].endSize, e.epochs[i].endSize, "end_size");
    }
  }
  const std::vector<TDemesMigration> ma = sortedMigrations(a.migrations);
  const std::vector<TDemesMigration> mb = sortedMigrations(b.migrations);
  ASSERT_EQ(ma.size(), mb.size());
  for (std::size_t i = 0; i < ma.size(); ++i) {
    SCOPED_TRACE("migration from " + ma[i].source + " to " + ma[i].dest);
    EXPECT_EQ(ma[i].source, mb[i].source);
    EXPECT_EQ(ma[i].dest, mb[i].dest);
    EXPECT_NEAR_VALUE(ma[i].rate, mb[i].rate, "rate");
    EXPECT_NEAR_VALUE(ma[i].startTime, mb[i].startTime, "start_time");
    EXPECT_NEAR_VALUE(ma[i].endTime, mb[i].endTime, "end_time");
  }
  // Pulses, unlike migrations, are compared in listed order, so both models must keep them in the
  // same order.
  ASSERT_EQ(a.pulses.size(), b.pulses.size());
  for (std::size_t i = 0; i < a.pulses.size(); ++i) {
    SCOPED_TRACE("pulse " + std::to_string(i));
    EXPECT_EQ(a.pulses[i].dest, b.pulses[i].dest);
    EXPECT_EQ(a.pulses[i].sources, b.pulses[i].sources);
    EXPECT_NEAR_VALUE(a.pulses[i].time, b.pulses[i].time, "time");
    ASSERT_EQ(a.pulses[i].proportions.size(), b.pulses[i].proportions.size());
    for (std::size_t k = 0; k < a.pulses[i].proportions.size(); ++k)
      EXPECT_NEAR_VALUE(a.pulses[i].proportions[k], b.pulses[i].proportions[k], "proportion");
  }
}

}  // namespace demestest
