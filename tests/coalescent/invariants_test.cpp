// checkInvariants after every step of small simulations that use every kind of event:
// lists, positions, counts, alive flags, migration rates and the tree stay consistent.
#include "engine_fixture.h"

namespace {

using coaltest::event;
using coaltest::keepAll;
using coaltest::TEngine;
using coaltest::TModel;

struct TWatch {
  std::string firstFailure;
  long steps = 0;
};

void checkEveryStep(const TDemeCollection& c, void* context) {
  auto* w = static_cast<TWatch*>(context);
  ++w->steps;
  std::string why;
  if (w->firstFailure.empty() && !c.checkInvariants(&why))
    w->firstFailure = why + " at step " + std::to_string(w->steps);
}

std::vector<std::vector<double>> island(int n, double m) {
  std::vector<std::vector<double>> rows(std::size_t(n), std::vector<double>(std::size_t(n), m));
  for (int i = 0; i < n; ++i) rows[std::size_t(i)][std::size_t(i)] = 0;
  return rows;
}

THistoricalEvent absolute(THistoricalEvent e) {
  e.absoluteResize = true;
  return e;
}
THistoricalEvent withFlag(THistoricalEvent e, bool THistoricalEvent::*flag) {
  e.*flag = true;
  return e;
}

struct TCase {
  const char* name;
  TModel model;
};

std::vector<TCase> smallModels() {
  std::vector<TCase> cases;
  cases.push_back({"one deme", TModel({500}, {7})});
  cases.push_back({"migration and growth", TModel({1000, 3000}, {4, 3})
                                               .withGrowth({0.0, -0.0005})
                                               .withMatrix(island(2, 0.002))
                                               .withEvent(event(800, 1, 1, 0, 1, 0.0002, 0))
                                               .withEvent(event(3000, 1, 1, 0, 1, 0, 0))});
  cases.push_back(
      {"islands, matrix change, nomig, death and revival",
       TModel({1000, 1000, 1000, 0}, {3, 3, 2, 0})
           .withMatrix(island(4, 0.001))
           .withMatrix(island(4, 0.0002))
           .withEvent(keepAll(event(200, 2, 0, 1, 1)))
           .withEvent(event(200, 2, 2, 0, 0, 0, 1))
           .withEvent(withFlag(keepAll(event(400, 0, 1, 0, 1)), &THistoricalEvent::noMigration))
           .withEvent(absolute(keepAll(event(600, 1, 3, 0.5, 700))))
           .withEvent(event(900, 0, 0, 0, 1, 0, 0))
           .withEvent(keepAll(event(5000, 1, 3, 1, 1)))
           .withEvent(keepAll(event(5000, 0, 3, 1, 1)))});
  cases.push_back({"dated samples, inbreeding and a bottleneck",
                   TModel({800, 800}, {4, 6})
                       .withAges({0, 120.25})
                       .withInbreeding({0.5, 1.0})
                       .withMatrix(island(2, 0.001))
                       .withEvent(withFlag(keepAll(event(300, 0, 0, 0, 2.0)),
                                           &THistoricalEvent::instantBottleneck))
                       .withEvent(keepAll(event(2000, 1, 0, 1, 1)))});
  cases.push_back({"admixture pulses with painting",
                   TModel({600, 600, 600}, {5, 5, 0})
                       .withEvent(withFlag(keepAll(event(50, 0, 2, 0.3, 1)),
                                           &THistoricalEvent::recordAdmixOrigin))
                       .withEvent(keepAll(event(100, 1, 2, 1, 1)))
                       .withEvent(keepAll(event(100, 0, 2, 1, 1)))});
  cases.push_back({"a growing empty deme dies of underflow",
                   TModel({1000, 1000, 1000}, {3, 3, 0})
                       .withGrowth({0, 0, -0.5})
                       .withMatrix({{0, 0.001, 0}, {0.001, 0, 0}, {0.001, 0.001, 0}})});
  return cases;
}

TEST(Invariants, HoldAfterEveryStepOfSmallSimulations) {
  for (const TCase& c : smallModels()) {
    SCOPED_TRACE(c.name);
    TEngine e(c.model, 777);
    ASSERT_TRUE(e.built);
    TWatch watch;
    e.demes.stepHook = checkEveryStep;
    e.demes.stepHookContext = &watch;
    testing::internal::CaptureStderr();
    for (int r = 0; r < 100 && watch.firstFailure.empty(); ++r)
      ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(watch.firstFailure, "");
    EXPECT_EQ(err, "");
    EXPECT_GT(watch.steps, 100);
  }
}

TEST(Invariants, PaintingMarksTheMovedLineagesAndTheirSubtrees) {
  // All of deme 0 moves to deme 1 at generation 100 with recordadmorigin.
  TModel model = TModel({1000000000, 1000}, {3, 2})
                     .withEvent(withFlag(keepAll(event(100, 0, 1, 1, 1)),
                                         &THistoricalEvent::recordAdmixOrigin));
  TEngine e(model);
  ASSERT_TRUE(e.built);
  ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(e.demes.tree.node(i)->admixSource, 1);
  for (int i = 3; i < 5; ++i) EXPECT_EQ(e.demes.tree.node(i)->admixSource, -1);
}

}  // namespace
