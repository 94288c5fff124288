// Deterministic behaviour of the engine: inbreeding, extinction, non-convergence,
// dead and revived demes, copies for workers, and the model checks of the set-up.
#include <set>

#include "engine_fixture.h"

namespace {

using coaltest::event;
using coaltest::keepAll;
using coaltest::TEngine;
using coaltest::TModel;

struct TFirstStep {
  int remaining = -1;
  int activeLineages = -1;
  bool seen = false;
};

TEST(EngineCases, FullInbreedingPairsTheGenesOfEachIndividual) {
  // Six genes are three diploid individuals; with F = 1 each pair coalesces at time 0.
  TEngine e(TModel({1000}, {6}).withInbreeding({1.0}));
  ASSERT_TRUE(e.built);
  TFirstStep first;
  e.demes.stepHookContext = &first;
  e.demes.stepHook = [](const TDemeCollection& c, void* ctx) {
    auto* f = static_cast<TFirstStep*>(ctx);
    if (f->seen) return;
    f->seen = true;
    f->remaining = c.numRemainingLineages;
    f->activeLineages = c.demes[0].numLineages;
  };
  for (int r = 0; r < 50; ++r) {
    first.seen = false;
    ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    EXPECT_EQ(first.remaining, 3);
    EXPECT_EQ(first.activeLineages, 3);
    // The first three ancestors are the individuals: tips 2k and 2k + 1, at time 0.
    for (int k = 0; k < 3; ++k) {
      const TNode* anc = e.demes.tree.node(6 + k);
      std::set<int> pair = {anc->desc1->nodeIndex, anc->desc2->nodeIndex};
      EXPECT_EQ(pair, (std::set<int>{2 * k, 2 * k + 1}));
      EXPECT_EQ(anc->time, 0);
    }
  }
}

TEST(EngineCases, InbreedingOfADatedSampleAtItsActivation) {
  TEngine e(TModel({1000}, {4}).withAges({250}).withInbreeding({1.0}));
  ASSERT_TRUE(e.built);
  ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
  for (int k = 0; k < 2; ++k) {
    const TNode* anc = e.demes.tree.node(4 + k);
    EXPECT_DOUBLE_EQ(anc->time * TDemeCollection::CTTimeUnit, 250);
    EXPECT_EQ(anc->desc1->nodeIndex / 2, k);
    EXPECT_EQ(anc->desc2->nodeIndex / 2, k);
  }
}

TEST(EngineCases, DemeGoingExtinctWithLineagesStopsTheRun) {
  struct Case {
    const char* name;
    THistoricalEvent kill;
  } cases[] = {
      {"relative size 0", keepAll(event(100, 0, 0, 0, 0))},
      {"absolute size 0",
       [] {
         THistoricalEvent e = keepAll(event(100, 0, 0, 0, 0));
         e.absoluteResize = true;
         return e;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEngine e(TModel({1000000000}, {3}).withEvent(c.kill));
    ASSERT_TRUE(e.built);
    testing::internal::CaptureStderr();
    int status = e.demes.buildTreeNoRecContinousTime();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, TDemeCollection::kDemeExtinct);
    EXPECT_EQ(err, "\nError: deme 0 going extinct while still having remaining lineages\n");
    EXPECT_TRUE(e.demes.extinctionError);
  }
}

TEST(EngineCases, DemeShrinkingToNothingUnderGrowthStopsTheRun) {
  // Deme 0 holds one lineage and shrinks backwards at 0.5 per generation: its size
  // underflows to 0 long before the event at 5000 that would join the two demes.
  TEngine e(TModel({1000, 1000}, {1, 1})
                .withGrowth({-0.5, 0})
                .withEvent(coaltest::keepAll(event(5000, 0, 1, 1, 1))));
  ASSERT_TRUE(e.built);
  testing::internal::CaptureStderr();
  EXPECT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kDemeExtinct);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\nError: deme 0 going extinct while still having remaining lineages\n");
}

TEST(EngineCases, SampleTakenFromAnEmptyDemeStopsTheRun) {
  TEngine e(TModel({1000, 0}, {1, 1}).withAges({0, 100}));
  ASSERT_TRUE(e.built);
  testing::internal::CaptureStderr();
  EXPECT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kDemeExtinct);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\nError: deme 1 has size 0 when its sample of age 100 generations is taken\n");
}

TEST(EngineCases, InbreedingNeedsAnEvenSample) {
  TEngine e(TModel({1000}, {5}).withInbreeding({1.0}));
  ASSERT_TRUE(e.built);
  testing::internal::CaptureStderr();
  EXPECT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Impossible to simulate inbreeding with odd number of genes in sample0\n");
  EXPECT_GT(e.demes.tree.node(5)->time, 0);  // no coalescence at sampling time
}

TEST(EngineCases, ResetTakesNewSizesAndGrowthRates) {
  // Lineages of deme 0 often visit deme 1; once deme 1 is reset to size 0 they never can.
  std::vector<std::vector<double>> rates = {{0, 0.01}, {0.01, 0}};
  TEngine e(TModel({1000, 1000}, {4, 0}).withMatrix(rates));
  ASSERT_TRUE(e.built);
  auto visitsDeme1 = [&] {
    for (int i = 4; i < 7; ++i)
      if (e.demes.tree.node(i)->deme == 1) return true;
    return false;
  };
  auto countVisits = [&] {
    int visits = 0;
    for (int r = 0; r < 200; ++r) {
      EXPECT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
      std::string why;
      EXPECT_TRUE(e.demes.checkInvariants(&why)) << why;
      visits += visitsDeme1();
    }
    return visits;
  };
  MY_TArrayAsVector<int64_t> sizes;
  MY_TArrayAsVector<double> growth;
  sizes.Add(1000);
  sizes.Add(0);
  growth.Add(0.001);
  growth.Add(0);
  e.demes.reset(sizes, growth);
  EXPECT_EQ(countVisits(), 0);
  EXPECT_EQ(e.demes.numGrowingDemes, 1);
  sizes[1] = 1000;
  e.demes.reset(sizes, e.settings->growthRates);
  EXPECT_GT(countVisits(), 20);
  EXPECT_EQ(e.demes.numGrowingDemes, 0);
}

TEST(EngineCases, IsolatedDemesReportNonConvergence) {
  TEngine e(TModel({1000, 1000}, {1, 1}));
  ASSERT_TRUE(e.built);
  testing::internal::CaptureStderr();
  int status = e.demes.buildTreeNoRecContinousTime();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, TDemeCollection::kNotConverged);
  EXPECT_EQ(err,
            "Simulations did not converge. MRCA not found! (2 lineages remaining)\n"
            "Num. steps in coalescent process : 1000001\n"
            "Num. lineages remaining          : 2\n"
            "Current time                     : 0\n"
            "Last historical event processed  : 0\n\n");
}

TEST(EngineCases, SingleGeneEndsWithoutRoot) {
  TEngine e(TModel({1000}, {1}));
  ASSERT_TRUE(e.built);
  testing::internal::CaptureStderr();
  EXPECT_EQ(e.demes.buildTreeNoRecContinousTime(), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Simulations did not converge. MRCA not found!\n", 0), 0u);
  EXPECT_NE(err.find("Num. steps in coalescent process : 0\n"), std::string::npos);
}

TEST(EngineCases, GhostDemeRevivedByTheEventThatFillsIt) {
  // Deme 1 has size 0 at present; at generation 1000 all lineages of deme 0 move into
  // it and it gets 500 copies in the same event: the migrants must arrive.
  THistoricalEvent fill = event(1000, 0, 1, 1, 500);
  fill.absoluteResize = true;
  fill.keepMigrMatrix = true;
  TEngine e(TModel({1000000000, 0}, {3, 0}).withEvent(fill));
  ASSERT_TRUE(e.built);
  for (int r = 0; r < 200; ++r) {
    ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    EXPECT_EQ(e.demes.tree.root->deme, 1);
    EXPECT_GE(e.tmrca(), 1000);
  }
}

TEST(EngineCases, DeadDemeIsNeverAMigrationDestination) {
  // Deme 2 has size 0 and the highest rates towards it: nobody may ever enter it.
  std::vector<std::vector<double>> rates = {{0, 0.0001, 0.01}, {0.0001, 0, 0.01}, {0, 0, 0}};
  TEngine e(TModel({1000, 1000, 0}, {3, 3, 0}).withMatrix(rates));
  ASSERT_TRUE(e.built);
  EXPECT_TRUE(e.demes.demes[0].sinkDemes.size() == 1 && e.demes.demes[0].sinkDemes[0].sink == 1);
  for (int r = 0; r < 200; ++r) {
    ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    for (int i = 6; i < 11; ++i) EXPECT_NE(e.demes.tree.node(i)->deme, 2);
  }
}

TEST(EngineCases, MigrantsToADeadDemeStayWhereTheyAre) {
  TEngine e(TModel({1000, 0}, {2, 0}).withEvent(keepAll(event(10, 0, 1, 1, 1))));
  ASSERT_TRUE(e.built);
  testing::internal::CaptureStderr();
  int status = TDemeCollection::kMRCAFound;
  for (int r = 0; r < 20 && status == TDemeCollection::kMRCAFound; ++r)
    status = e.demes.buildTreeNoRecContinousTime();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, TDemeCollection::kMRCAFound);
  EXPECT_NE(err.find("Migration to an inactive deme (1)\n"), std::string::npos);
}

TEST(EngineCases, WorkerCopyIsIndependent) {
  std::vector<std::vector<double>> rates = {{0, 0.001}, {0.001, 0}};
  TEngine a(TModel({1000, 2000}, {5, 4}).withMatrix(rates).withGrowth({0, -0.0001}));
  ASSERT_TRUE(a.built);
  ASSERT_EQ(a.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
  TDemeCollection copy = a.demes;
  GlobalRandom g1, g2;
  g1.InitializeGenerator(99);
  g2.InitializeGenerator(99);
  a.demes.random = &g1;
  copy.random = &g2;
  std::string why;
  EXPECT_TRUE(copy.checkInvariants(&why)) << why;
  for (int i = 0; i < copy.tree.numNodes; ++i) EXPECT_NE(copy.tree.node(i), a.demes.tree.node(i));
  for (int r = 0; r < 50; ++r) {
    ASSERT_EQ(a.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    ASSERT_EQ(copy.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    EXPECT_EQ(a.demes.tree.root->time, copy.tree.root->time);
    EXPECT_EQ(a.demes.tree.root->calcTreeSizeC(), copy.tree.root->calcTreeSizeC());
  }
  for (const TDeme& d : copy.demes)
    for (int k = 0; k < d.sampledNodes.size(); ++k)
      EXPECT_EQ(d.sampledNodes[k], copy.tree.node(d.sampledNodes[k]->nodeIndex));
}

TEST(EngineCases, SetUpRefusesValuesTheEngineCannotSimulate) {
  auto withEvent = [](THistoricalEvent e) { return TModel({100, 100}, {2, 2}).withEvent(e); };
  THistoricalEvent badBottleneck = keepAll(event(5, 0, 0, 0, 0));
  badBottleneck.instantBottleneck = true;
  struct Case {
    const char* name;
    TModel model;
    const char* message;
  } cases[] = {
      {"negative size", TModel({-5, 100}, {2, 2}), "the size of deme 0 is -5"},
      {"negative sample", TModel({100, 100}, {2, -1}), "the sample size of deme 1 is -1"},
      {"sample in an empty deme", TModel({0, 100}, {2, 2}), "deme 0 has size 0 but a sample"},
      {"inbreeding above 1", TModel({100}, {2}).withInbreeding({1.5}), "inbreeding coefficient"},
      {"source out of range", withEvent(event(5, 7, 0, 1, 1)), "names source deme 7"},
      {"sink out of range", withEvent(event(5, 0, -1, 1, 1)), "names sink deme -1"},
      {"missing matrix", withEvent(event(5, 0, 1, 1, 1, 0, 3)), "names migration matrix 3"},
      {"negative size factor", withEvent(event(5, 0, 1, 1, -2)), "has the new size -2"},
      {"zero bottleneck", withEvent(badBottleneck), "bottleneck intensity 0"},
      {"negative rate", TModel({100, 100}, {2, 2}).withMatrix({{0, -0.1}, {0.1, 0}}),
       "has the rate -0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    TEngine e(c.model);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(e.built);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.rfind("buildDemeCollection: ", 0), 0u) << err;
  }
}

}  // namespace
