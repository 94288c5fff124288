// Genealogies that need millions of steps reach their MRCA; lineages that can never
// meet stop the genealogy at once with the demes that keep them apart; the step guard
// names itself and its limit.
#include <algorithm>
#include <map>

#include "engine_fixture.h"

namespace {

using coaltest::event;
using coaltest::keepAll;
using coaltest::moments;
using coaltest::replicate;
using coaltest::TEngine;
using coaltest::TModel;

// Island migration among n demes: m per lineage per generation, shared equally among
// the n - 1 other demes.
std::vector<std::vector<double>> islandRates(int n, double m) {
  const std::size_t size = static_cast<std::size_t>(n);
  std::vector<std::vector<double>> rates(size, std::vector<double>(size, m / (n - 1)));
  for (std::size_t i = 0; i < size; ++i) rates[i][i] = 0;
  return rates;
}

// Builds genealogies, counting the steps of each; returns the largest count.
int64_t mostSteps(TEngine& e, int genealogies) {
  int64_t steps = 0, most = 0;
  e.demes.stepHook = coaltest::countSteps;
  e.demes.stepHookContext = &steps;
  for (int r = 0; r < genealogies; ++r) {
    steps = 0;
    EXPECT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    std::string why;
    EXPECT_TRUE(e.demes.checkInvariants(&why)) << why;
    most = std::max(most, steps);
  }
  e.demes.stepHook = nullptr;
  return most;
}

TEST(Convergence, TwoLargeDemesWithFastMigrationReachTheirMRCA) {
  // Two demes of 10^6 copies, 5 genes each, 20% migrants per generation: a few
  // million migrations per genealogy, far beyond the million steps once allowed.
  TEngine e(TModel({1000000, 1000000}, {5, 5}).withMatrix(islandRates(2, 0.2)));
  ASSERT_TRUE(e.built);
  EXPECT_GT(mostSteps(e, 4), 1000000);
}

TEST(Convergence, ThousandIslandsReachTheirMRCASlow) {
  // 1,000 demes of 1,000 copies with 2 genes each, 10% migrants per generation spread
  // over the other demes: about 1.6 million steps.
  TEngine e(TModel(std::vector<int64_t>(1000, 1000), std::vector<int>(1000, 2))
                .withMatrix(islandRates(1000, 0.1)));
  ASSERT_TRUE(e.built);
  EXPECT_GT(mostSteps(e, 1), 1000000);
}

TEST(Convergence, PairOfOneDemeMeetsAfterTheDemesTimesTheirSize) {
  // Structured coalescent with n demes of N copies and symmetric island migration: two
  // genes sampled in one deme meet after n N generations on average, whatever the
  // migration rate (the engine's time is in generations here: tmrca()).
  struct Case {
    int demes;
    int64_t size;
    double m;
  } cases[] = {{2, 10000, 0.2}, {2, 10000, 0.0002}, {5, 2000, 0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.demes << " demes of " << c.size << ", m " << c.m);
    std::vector<int> samples(static_cast<std::size_t>(c.demes), 0);
    samples[0] = 2;
    TEngine e(TModel(std::vector<int64_t>(static_cast<std::size_t>(c.demes), c.size), samples)
                  .withMatrix(islandRates(c.demes, c.m)));
    ASSERT_TRUE(e.built);
    coaltest::TMoments t = moments(replicate(e, 4000, [&] { return e.tmrca(); }));
    EXPECT_NEAR(t.mean, static_cast<double>(c.demes * c.size), 4 * t.se) << "se " << t.se;
  }
}

// Runs one genealogy, returning its status and what it wrote on the error stream.
std::pair<int, std::string> runCapturing(TEngine& e) {
  testing::internal::CaptureStderr();
  const int status = e.demes.buildTreeNoRecContinousTime();
  return {status, testing::internal::GetCapturedStderr()};
}

TEST(Convergence, LineagesThatCanNeverMeetStopAtOnce) {
  // Events that cannot bring lineages together do not delay the verdict.
  THistoricalEvent growth = event(500, 0, 0, 0, 1, 0.001);
  growth.keepMigrMatrix = true;
  THistoricalEvent shrink = keepAll(event(800, 1, 1, 0, 0.5));
  // 0 -> 2 and 1 -> 3, the lineages in 0 and 1: each bound for its own sink.
  std::vector<std::vector<double>> apart = {
      {0, 0, 0.01, 0}, {0, 0, 0, 0.01}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  struct Case {
    const char* name;
    TModel model;
    const char* cause;
  } cases[] = {
      {"no migration", TModel({1000, 1000}, {3, 1}),
       "the lineages in deme 0 and those in deme 1 can never meet"},
      {"no migration, other events",
       TModel({1000, 1000}, {1, 1}).withEvent(growth).withEvent(shrink),
       "the lineages in deme 0 and those in deme 1 can never meet"},
      {"separate sinks", TModel({1000, 1000, 1000, 1000}, {2, 2, 0, 0}).withMatrix(apart),
       "the lineages in deme 0 and those in deme 1 can never meet"},
      {"two connected pairs",
       TModel({1000, 1000, 1000, 1000}, {1, 1, 1, 1})
           .withMatrix({{0, 0.01, 0, 0}, {0.01, 0, 0, 0}, {0, 0, 0, 0.01}, {0, 0, 0.01, 0}}),
       "the lineages in demes 0 and 1 and those in demes 2 and 3 can never meet"},
      {"many isolated demes", TModel(std::vector<int64_t>(12, 1000), std::vector<int>(12, 1)),
       "the lineages in deme 0, those in deme 1, those in deme 2 and those in 9 other groups of "
       "demes can never meet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEngine e(c.model);
    ASSERT_TRUE(e.built);
    auto [status, err] = runCapturing(e);
    EXPECT_EQ(status, TDemeCollection::kNotConverged);
    EXPECT_EQ(err.rfind("Simulations did not converge. MRCA not found! (", 0), 0u) << err;
    EXPECT_NE(err.find("Num. steps in coalescent process : 1\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Last historical event processed  : 0\n"), std::string::npos) << err;
    EXPECT_NE(err.find(std::string("\nCause                            : ") + c.cause),
              std::string::npos)
        << err;
    EXPECT_EQ(err.substr(err.size() - 2), "\n\n");
  }
}

TEST(Convergence, VerdictWaitsForWhereLineagesGo) {
  // A nomig at 100 leaves two genes apart with the probability that they are in
  // different demes then, (1 + exp(-4 m 100)) / 2 for symmetric migration m (demes so
  // large that they hardly meet before); together they still meet.  A gene in deme 0
  // that may go to deme 1, where the other gene is, or to the pair of demes 2 and 3 at
  // three times the rate, is apart for good in 3 cases out of 4, known at the step
  // after its move although it goes on migrating.
  THistoricalEvent nomig = keepAll(event(100, 0, 0, 0, 1));
  nomig.noMigration = true;
  const double m = 0.005;
  const std::vector<std::vector<double>> twoWays = {
      {0, 0.001, 0.003, 0}, {0, 0, 0, 0}, {0, 0, 0, 0.01}, {0, 0, 0.01, 0}};
  struct Case {
    const char* name;
    TModel model;
    double apart;
    const char* where;  // of the verdict, in the report
    const char* cause;
  } cases[] = {
      {"nomig",
       TModel({1000000000, 1000000000}, {1, 1}).withMatrix(islandRates(2, m)).withEvent(nomig),
       (1 + std::exp(-4 * m * 100)) / 2, "Last historical event processed  : 1\n",
       "the lineages in deme 0 and those in deme 1 can never meet"},
      {"two ways", TModel({1000, 1000, 1000, 1000}, {1, 1, 0, 0}).withMatrix(twoWays), 0.75,
       "Num. steps in coalescent process : 2\n",
       "the lineages in deme 1 and those in deme 2 can never meet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEngine e(c.model);
    ASSERT_TRUE(e.built);
    e.demes.maxSteps = 100000;  // a verdict missed shows as the guard's report
    std::vector<double> apart;
    for (int r = 0; r < 400; ++r) {
      auto [status, err] = runCapturing(e);
      ASSERT_TRUE(status == TDemeCollection::kMRCAFound || status == TDemeCollection::kNotConverged)
          << status;
      apart.push_back(status == TDemeCollection::kNotConverged ? 1.0 : 0.0);
      if (status == TDemeCollection::kNotConverged) {
        EXPECT_NE(err.find(c.where), std::string::npos) << err;
        EXPECT_NE(err.find(c.cause), std::string::npos) << err;
      }
    }
    coaltest::TMoments p = moments(apart);
    EXPECT_NEAR(p.mean, c.apart, 4 * p.se) << "se " << p.se;
  }
}

TEST(Convergence, DemeDyingUnderGrowthSettlesTheVerdict) {
  // The genes of demes 0 and 1 migrate quickly within their pairs 0-3 and 1-4 and
  // could meet in deme 2 only, which shrinks to nothing (backwards at 0.5 per
  // generation) after about 1500 generations, long before anyone goes there; its
  // death shows at the next migration.
  std::vector<std::vector<double>> rates(5, std::vector<double>(5, 0));
  rates[0][3] = rates[3][0] = rates[1][4] = rates[4][1] = 0.01;
  rates[0][2] = rates[1][2] = 1e-7;
  TEngine e(TModel({1000, 1000, 1000, 1000, 1000}, {1, 1, 0, 0, 0})
                .withMatrix(rates)
                .withGrowth({0, 0, -0.5, 0, 0}));
  ASSERT_TRUE(e.built);
  e.demes.maxSteps = 1000000;
  for (int r = 0; r < 20; ++r) {
    auto [status, err] = runCapturing(e);
    ASSERT_EQ(status, TDemeCollection::kNotConverged);
    EXPECT_NE(err.find("\nCause                            : the lineages in deme "),
              std::string::npos)
        << err;
    const std::size_t at = err.find("Current time                     : ");
    ASSERT_NE(at, std::string::npos);
    const double t = std::stod(err.substr(at + 35));
    EXPECT_GT(t, 1400);
    EXPECT_LT(t, 3000);
  }
}

TEST(Convergence, StepGuardNamesItselfAndItsLimit) {
  TEngine e(TModel({1000000, 1000000}, {5, 5}).withMatrix(islandRates(2, 0.2)));
  ASSERT_TRUE(e.built);
  EXPECT_GE(e.demes.maxSteps, int64_t{10000000000});
  e.demes.maxSteps = 1000;
  auto [status, err] = runCapturing(e);
  EXPECT_EQ(status, TDemeCollection::kNotConverged);
  EXPECT_EQ(err.rfind("Simulations did not converge. MRCA not found! (", 0), 0u) << err;
  EXPECT_NE(err.find("Num. steps in coalescent process : 1001\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Cause                            : the step guard stopped this genealogy "
                     "after its limit of 1000 steps\n\n"),
            std::string::npos)
      << err;
}

// Closed groups as letters in order of first appearance: '*' for a deme whose
// lineages may end in several groups, '-' for a dead deme.
std::string groupPattern(const TClosedGroups& g) {
  std::map<int, char> letters;
  std::string text;
  for (int v : g.endGroup) {
    if (v == TClosedGroups::kSeveral) {
      text += '*';
    } else if (v == TClosedGroups::kDead) {
      text += '-';
    } else {
      auto it = letters.emplace(v, static_cast<char>('A' + letters.size())).first;
      text += it->second;
    }
  }
  return text;
}

TEST(Convergence, ClosedGroupsOfTheMigrationGraph) {
  const double r = 0.001;
  struct Case {
    const char* name;
    std::vector<int64_t> sizes;
    std::vector<std::vector<double>> rates;
    const char* groups;
    const char* stopped;  // once a nomig stopped migration: every alive deme alone
  } cases[] = {
      {"cycle", {10, 10, 10}, {{0, r, 0}, {0, 0, r}, {r, 0, 0}}, "AAA", "ABC"},
      {"pair draining into a sink", {10, 10, 10}, {{0, r, 0}, {r, 0, r}, {0, 0, 0}}, "AAA", "ABC"},
      {"two sinks", {10, 10, 10}, {{0, r, r}, {0, 0, 0}, {0, 0, 0}}, "*AB", "ABC"},
      {"no migration", {10, 10, 10}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, "ABC", "ABC"},
      {"path through a dead deme", {10, 10, 0}, {{0, 0, r}, {0, 0, 0}, {0, r, 0}}, "AB-", "AB-"},
      {"closed pair and a sink",
       {10, 10, 10, 10},
       {{0, r, 0, r}, {0, 0, r, 0}, {0, r, 0, 0}, {0, 0, 0, 0}},
       "*AAB",
       "ABCD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> samples(c.sizes.size(), 0);
    samples[0] = samples[1] = 1;
    TEngine e(TModel(c.sizes, samples).withMatrix(c.rates));
    ASSERT_TRUE(e.built);
    e.demes.closedGroups.update(e.demes);
    EXPECT_EQ(groupPattern(e.demes.closedGroups), c.groups);
    // The analysis follows a change of the graph, and comes back with it.
    e.demes.migrationStopped = true;
    e.demes.closedGroups.update(e.demes);
    EXPECT_EQ(groupPattern(e.demes.closedGroups), c.stopped);
    e.demes.migrationStopped = false;
    e.demes.closedGroups.update(e.demes);
    EXPECT_EQ(groupPattern(e.demes.closedGroups), c.groups);
  }
}

}  // namespace
