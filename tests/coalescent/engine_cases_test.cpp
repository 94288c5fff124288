// Deterministic behaviour of the engine: inbreeding, extinction, non-convergence,
// migration switched off, dead and revived demes, copies for workers, models of
// different sizes in one process, and the model checks of the set-up.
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
  // Nothing can ever happen: the first step sees it and names the demes kept apart.
  EXPECT_EQ(err,
            "Simulations did not converge. MRCA not found! (2 lineages remaining)\n"
            "Num. steps in coalescent process : 1\n"
            "Num. lineages remaining          : 2\n"
            "Current time                     : 0\n"
            "Last historical event processed  : 0\n"
            "Cause                            : the lineages in deme 0 and those in deme 1 can "
            "never meet: no migration path leads them to a common deme, and no historical event "
            "left can bring them together\n\n");
}

TEST(EngineCases, GivesUpAtOnceOnlyWhenNothingCanHappenAnyMore) {
  // The gene of deme 0 may move to deme 2 until the nomig at 100, the gene of deme 1
  // never moves: they can never meet, and the nomig ahead cannot change that, so the
  // first step gives up.  A deme growing backwards at 0.01 draws a waiting time in
  // about one step out of a hundred, and must not be taken for stuck.
  const std::vector<std::vector<double>> rates = {{0, 0, 0.001}, {0, 0, 0}, {0, 0, 0}};
  THistoricalEvent nomig = keepAll(event(100, 0, 0, 0, 1));
  nomig.noMigration = true;
  struct Case {
    const char* name;
    TModel model;
    int status;
    int64_t maxSteps;  // steps of every genealogy at most
  } cases[] = {
      {"apart after nomig",
       TModel({1000, 1000, 1000}, {1, 1, 0}).withMatrix(rates).withEvent(nomig),
       TDemeCollection::kNotConverged, 20},
      {"growing deme", TModel({10000}, {2}).withGrowth({0.01}), TDemeCollection::kMRCAFound,
       TDemeCollection::kMaxSteps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEngine e(c.model);
    ASSERT_TRUE(e.built);
    int64_t steps = 0;
    e.demes.stepHook = coaltest::countSteps;
    e.demes.stepHookContext = &steps;
    testing::internal::CaptureStderr();
    for (int r = 0; r < 100; ++r) {
      steps = 0;
      ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), c.status);
      EXPECT_LE(steps, c.maxSteps);
    }
    std::string err = testing::internal::GetCapturedStderr();
    if (c.status == TDemeCollection::kNotConverged) {
      EXPECT_NE(err.find("Last historical event processed  : 0\n"), std::string::npos) << err;
    }
  }
}

TEST(EngineCases, SingleGeneEndsWithoutRoot) {
  // The set-up refuses a sample of one gene; a later lineage creation can still bring it.
  TEngine e(TModel({1000}, {2}));
  ASSERT_TRUE(e.built);
  MY_TArrayAsVector<int> one;
  one.Add(1);
  ASSERT_TRUE(e.demes.create_lineagesNoRec(one, 0));
  testing::internal::CaptureStderr();
  const int status = e.demes.buildTreeNoRecContinousTime();
  std::string err = testing::internal::GetCapturedStderr();
  // A result of its own: neither a genealogy nor a failure to converge.
  EXPECT_EQ(status, TDemeCollection::kNoRoot);
  EXPECT_NE(status, TDemeCollection::kNotConverged);
  EXPECT_NE(status, TDemeCollection::kMRCAFound);
  EXPECT_EQ(err.rfind("Simulations did not converge. MRCA not found!\n", 0), 0u);
  EXPECT_NE(err.find("Num. steps in coalescent process : 0\n"), std::string::npos);
}

// Lineage demes at the top of a step, and the migrations seen between two steps that
// both fall inside [from, to) (in generations, read from lastSizeUpdateTime: the loop
// sets it to the time of every event it applies).
struct TMoveWatch {
  double from = 0, to = 0;
  std::vector<std::pair<const TNode*, int>> previous;
  bool previousInside = false;
  int movesInside = 0;
};

void watchMoves(const TDemeCollection& c, void* context) {
  auto* w = static_cast<TMoveWatch*>(context);
  const double g = c.lastSizeUpdateTime * TDemeCollection::CTTimeUnit;
  const bool inside = g >= w->from && g < w->to;
  std::vector<std::pair<const TNode*, int>> now;
  for (const TDeme& d : c.demes)
    for (int k = 0; k < d.VNL.size(); ++k) now.emplace_back(d.VNL[k], d.demeId);
  if (inside && w->previousInside)
    for (const auto& [node, deme] : now)
      for (const auto& [before, demeBefore] : w->previous)
        if (node == before && deme != demeBefore) ++w->movesInside;
  w->previous = std::move(now);
  w->previousInside = inside;
}

TEST(EngineCases, MigrationStaysOffAfterNomigUntilAnotherMatrix) {
  // Three genes per deme of 1000, migration 0.01 under matrix 0; nomig at 100, then an
  // event of another kind at 200, the demes joined at 20000.  Between 200 and 20000 no
  // lineage may change deme; after the same nomig, an event putting matrix 1 in force
  // at 200 brings migration back.
  const std::vector<std::vector<double>> fast = {{0, 0.01, 0}, {0.01, 0, 0}, {0, 0, 0}};
  const std::vector<std::vector<double>> other = {{0, 0.02, 0}, {0.02, 0, 0}, {0, 0, 0}};
  THistoricalEvent nomig = keepAll(event(100, 0, 0, 0, 1));
  nomig.noMigration = true;
  THistoricalEvent revival = keepAll(event(200, 2, 2, 0, 5000));
  revival.absoluteResize = true;
  THistoricalEvent death = keepAll(event(200, 2, 2, 0, 0));
  THistoricalEvent newMatrix = event(200, 2, 2, 0, 1, 0, 1);
  newMatrix.keepGrowthRate = true;
  const THistoricalEvent join1 = keepAll(event(20000, 1, 0, 1, 1));
  const THistoricalEvent join2 = keepAll(event(20000, 2, 0, 1, 1));
  auto model = [&](std::vector<int64_t> sizes, std::vector<int> samples) {
    return TModel(std::move(sizes), std::move(samples))
        .withMatrix(fast)
        .withMatrix(other)
        .withEvent(nomig)
        .withEvent(join1)
        .withEvent(join2);
  };
  struct Case {
    const char* name;
    TModel model;
    bool migrates;
  } cases[] = {
      {"revival by absolute resize", model({1000, 1000, 0}, {3, 3, 0}).withEvent(revival), false},
      {"death of an empty deme", model({1000, 1000, 1000}, {3, 3, 0}).withEvent(death), false},
      {"death under growth", model({1000, 1000, 1000}, {3, 3, 0}).withGrowth({0, 0, -0.5}), false},
      {"activation of a dated sample", model({1000, 1000, 1000}, {3, 3, 2}).withAges({0, 0, 200}),
       false},
      {"another matrix", model({1000, 1000, 1000}, {3, 3, 0}).withEvent(newMatrix), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEngine e(c.model);
    ASSERT_TRUE(e.built);
    TMoveWatch watch;
    watch.from = 200;
    watch.to = 20000;
    e.demes.stepHook = watchMoves;
    e.demes.stepHookContext = &watch;
    for (int r = 0; r < 200; ++r) {
      watch.previous.clear();
      watch.previousInside = false;
      ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    }
    if (c.migrates)
      EXPECT_GT(watch.movesInside, 100);
    else
      EXPECT_EQ(watch.movesInside, 0);
  }
}

// Probability that two genes, one in each of two demes of N copies exchanging
// migrants at rate m each, are in the same deme without having met at time T.
double sameDemeAt(double T, double N, double m) {
  double d = 1, s = 0;  // apart, together
  const double h = 0.01;
  auto dd = [&](double a, double b) { return -2 * m * a + 2 * m * b; };
  auto ds = [&](double a, double b) { return 2 * m * a - (2 * m + 1 / N) * b; };
  for (double t = 0; t < T - h / 2; t += h) {
    const double k1 = dd(d, s), l1 = ds(d, s);
    const double k2 = dd(d + h / 2 * k1, s + h / 2 * l1), l2 = ds(d + h / 2 * k1, s + h / 2 * l1);
    const double k3 = dd(d + h / 2 * k2, s + h / 2 * l2), l3 = ds(d + h / 2 * k2, s + h / 2 * l2);
    const double k4 = dd(d + h * k3, s + h * l3), l4 = ds(d + h * k3, s + h * l3);
    d += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    s += h / 6 * (l1 + 2 * l2 + 2 * l3 + l4);
  }
  return s;
}

TEST(EngineCases, GenesApartAtNomigMeetOnlyAfterTheJoin) {
  // One gene in each of two demes of 1000, migration 0.001; nomig at 100, an empty
  // third deme revived at 200, the demes joined at 20000.  The pair meets between 100
  // and 20000 exactly when it was in one deme at 100.
  const std::vector<std::vector<double>> rates = {{0, 0.001, 0}, {0.001, 0, 0}, {0, 0, 0}};
  THistoricalEvent nomig = keepAll(event(100, 0, 0, 0, 1));
  nomig.noMigration = true;
  THistoricalEvent revival = keepAll(event(200, 2, 2, 0, 5000));
  revival.absoluteResize = true;
  TEngine e(TModel({1000, 1000, 0}, {1, 1, 0})
                .withMatrix(rates)
                .withEvent(nomig)
                .withEvent(revival)
                .withEvent(keepAll(event(20000, 1, 0, 1, 1))));
  ASSERT_TRUE(e.built);
  std::vector<double> between = coaltest::replicate(
      e, 4000, [&] { return e.tmrca() > 100 && e.tmrca() < 20000 ? 1.0 : 0.0; });
  coaltest::TMoments m = coaltest::moments(between);
  const double expected = sameDemeAt(100, 1000, 0.001) * (1 - std::exp(-19900.0 / 1000));
  EXPECT_NEAR(m.mean, expected, 4 * m.se) << "se " << m.se;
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
  EXPECT_EQ(e.demes.demes[0].initMigrProbaCT, 0.0001 * TDemeCollection::CTTimeUnit);
  for (int r = 0; r < 200; ++r) {
    ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    for (int i = 6; i < 11; ++i) EXPECT_NE(e.demes.tree.node(i)->deme, 2);
  }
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
      // Met only while simulating, once per genealogy, unless refused here.
      {"odd sample with inbreeding", TModel({100}, {5}).withInbreeding({0.5}),
       "deme 0 has the inbreeding coefficient 0.5 but an odd sample of 5 genes"},
      {"migrants to a deme of size 0",
       TModel({100, 0}, {2, 0}).withEvent(keepAll(event(10, 0, 1, 1, 1))),
       "the historical event at generation 10 sends migrants from deme 0 to deme 1, whose size is "
       "0 "
       "at that time"},
      {"migrants to a deme an event resized to 0",
       TModel({100, 100}, {2, 0})
           .withEvent(keepAll(event(10, 1, 1, 0, 0)))
           .withEvent(keepAll(event(20, 0, 1, 0.5, 1))),
       "generation 20 sends migrants from deme 0 to deme 1, whose size is 0"},
      {"sample taken from a deme of size 0", TModel({100, 0}, {1, 1}).withAges({0, 100}),
       "deme 1 has size 0 when its sample of age 100 generations is taken"},
      {"single gene", TModel({100, 100}, {0, 1}), "the samples hold 1 gene in all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    TEngine e(c.model);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(e.built);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.rfind("buildDemeCollection: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one message line: " << err;
  }
}

TEST(EngineCases, SetUpAcceptsDemesOfSizeZeroThatEventsKeepOutOfTheWay) {
  // Migrants from a deme already resized to 0 (it holds nothing to send), a sample
  // and migrants reaching a deme revived first, and an even inbred sample.
  THistoricalEvent revive = keepAll(event(50, 1, 1, 0, 300));
  revive.absoluteResize = true;
  struct Case {
    const char* name;
    TModel model;
  } cases[] = {
      {"dead source", TModel({100, 100, 0}, {2, 0, 0})
                          .withEvent(keepAll(event(10, 1, 1, 0, 0)))
                          .withEvent(keepAll(event(20, 1, 2, 1, 1)))
                          .withEvent(keepAll(event(30, 2, 0, 1, 1)))},
      {"revived before its sample and migrants", TModel({100, 0}, {2, 2})
                                                     .withAges({0, 60})
                                                     .withEvent(revive)
                                                     .withEvent(keepAll(event(70, 0, 1, 1, 1)))},
      {"even inbred sample", TModel({100}, {6}).withInbreeding({0.5})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEngine e(c.model);
    ASSERT_TRUE(e.built);
    for (int r = 0; r < 20; ++r)
      ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
  }
}

// Builds a second model, larger than the running one, at the tenth step of the first
// genealogy.
struct TSecondModel {
  std::unique_ptr<TEngine> engine;
  int steps = 0;
};

void buildSecondModel(const TDemeCollection&, void* context) {
  auto* s = static_cast<TSecondModel*>(context);
  if (++s->steps == 10) s->engine = std::make_unique<TEngine>(TModel({5000}, {600}));
}

TEST(EngineCases, ALargerModelSetUpWhileAGenealogyRuns) {
  // The table of 1 / (n choose 2) of the running genealogy belongs to its collection:
  // the larger model cannot move it or change it.
  TEngine small(TModel({1000}, {20}));
  ASSERT_TRUE(small.built);
  const std::vector<double> tableBefore = small.demes.invNChoose2;
  const double* storageBefore = small.demes.invNChoose2.data();
  TSecondModel second;
  small.demes.stepHook = buildSecondModel;
  small.demes.stepHookContext = &second;
  std::vector<double> tmrca = coaltest::replicate(small, 4000, [&] { return small.tmrca(); });
  ASSERT_TRUE(second.engine && second.engine->built);
  EXPECT_EQ(small.demes.invNChoose2, tableBefore);
  EXPECT_EQ(small.demes.invNChoose2.data(), storageBefore);
  coaltest::TMoments m = coaltest::moments(tmrca);
  EXPECT_NEAR(m.mean, 2 * 1000 * (1 - 1.0 / 20), 4 * m.se);
  // The larger model works too, in the same process.
  TEngine& large = *second.engine;
  for (int r = 0; r < 20; ++r) {
    ASSERT_EQ(large.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    std::string why;
    EXPECT_TRUE(large.demes.checkInvariants(&why)) << why;
  }
}

}  // namespace
