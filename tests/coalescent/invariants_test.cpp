// checkInvariants after every step of small simulations that use every kind of event,
// with and without recombination: lists, positions, counts, alive flags, migration
// rates, the tree and the lists of the recombination replay stay consistent.
#include <algorithm>
#include <functional>

#include "engine_fixture.h"

namespace {

using coaltest::event;
using coaltest::island;
using coaltest::keepAll;
using coaltest::TEngine;
using coaltest::TModel;

// Shared with the step hook through stepHookContext. It counts every step and keeps only the first
// invariant failure, so the report names the earliest broken step. recombinantSteps is always a
// subset of replaySteps.
struct TWatch {
  std::string firstFailure;
  long steps = 0;
  long replaySteps = 0;       // steps of a recombination replay ...
  long recombinantSteps = 0;  // ... with recombinant lineages waiting to re-join
};

// Step hook installed by runChecked. The counters rise before the check, so a failure at the very
// first step reads "at step 1".
void checkEveryStep(const TDemeCollection& c, void* context) {
  auto* w = static_cast<TWatch*>(context);
  ++w->steps;
  if (c.replaying) ++w->replaySteps;
  if (c.replaying && c.numRecombinantLineages > 0) ++w->recombinantSteps;
  std::string why;
  // Once a failure is stored, checkInvariants is no longer called, and later steps only count.
  if (w->firstFailure.empty() && !c.checkInvariants(&why))
    w->firstFailure = why + " at step " + std::to_string(w->steps);
}

// Used once, on the islands case's event at 600, which moves half of deme 1 into deme 3 with a new
// size of 700.
THistoricalEvent absolute(THistoricalEvent e) {
  e.absoluteResize = true;
  return e;
}
// A pointer to a bool member lets one helper set any flag of an event, such as noMigration,
// instantBottleneck or recordAdmixOrigin.
THistoricalEvent withFlag(THistoricalEvent e, bool THistoricalEvent::*flag) {
  e.*flag = true;
  return e;
}

struct TCase {
  const char* name;
  TModel model;
};

// Each model exercises a different set of event kinds. The event arguments are time, source, sink,
// migrants, new size, growth and matrix.
std::vector<TCase> smallModels() {
  std::vector<TCase> cases;
  cases.push_back({"one deme", TModel({500}, {7})});
  cases.push_back({"migration and growth", TModel({1000, 3000}, {4, 3})
                                               .withGrowth({0.0, -0.0005})
                                               .withMatrix(island(2, 0.002))
                                               .withEvent(event(800, 1, 1, 0, 1, 0.0002, 0))
                                               .withEvent(event(3000, 1, 1, 0, 1, 0, 0))});
  // Deme 3 starts with size 0 and no sample. At 200, deme 2 empties into 0, and a same-deme event
  // with new size 0 switches to matrix 1. At 5000, demes 1 and 0 move wholly into 3.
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
  // Deme 1's sample, aged 120.25, gets its activation event ahead of the file events in
  // fillSettings. The bottleneck at 300 carries the instantBottleneck flag.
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
  // Deme 2 has no sample and a growth rate of -0.5, so backwards in time its size shrinks by a
  // factor e every two generations. Row 2 of the matrix is nonzero while column 2 is zero.
  cases.push_back({"a growing empty deme dies of underflow",
                   TModel({1000, 1000, 1000}, {3, 3, 0})
                       .withGrowth({0, 0, -0.5})
                       .withMatrix({{0, 0.001, 0}, {0.001, 0, 0}, {0.001, 0.001, 0}})});
  return cases;
}

// Runs `simulate` on an engine of the model with the check after every step: no step
// may break a rule, and nothing may be written.
TWatch runChecked(const TModel& model, uint64_t seed,
                  const std::function<void(TEngine&, const TWatch&)>& simulate) {
  // The hook is attached only after the collection is built, so building is not checked. A failed
  // build returns a watch with zero counts, which makes the callers' count expectations fail too.
  TEngine e(model, seed);
  TWatch watch;
  EXPECT_TRUE(e.built);
  if (!e.built) return watch;
  e.demes.stepHook = checkEveryStep;
  e.demes.stepHookContext = &watch;
  // Any text written to stderr during the simulation fails the test, since err must come back
  // empty.
  testing::internal::CaptureStderr();
  simulate(e, watch);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(watch.firstFailure, "");
  EXPECT_EQ(err, "");
  return watch;
}

TEST(Invariants, HoldAfterEveryStepOfSmallSimulations) {
  for (const TCase& c : smallModels()) {
    SCOPED_TRACE(c.name);
    // The lambda sees the watch, so it stops replicating after the first failure. An ASSERT inside
    // it returns only from the lambda.
    const TWatch watch = runChecked(c.model, 777, [](TEngine& e, const TWatch& w) {
      for (int r = 0; r < 100 && w.firstFailure.empty(); ++r)
        ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    });
    // One hundred genealogies of at least seven tips each must add up to more than 100 hook calls.
    EXPECT_GT(watch.steps, 100);
  }
}

// The small models a recombining chromosome may have (no inbreeding, no bottleneck),
// and dated samples without inbreeding.
std::vector<TCase> recombiningModels() {
  // These models keep every small model except those with a positive inbreeding coefficient or an
  // instant bottleneck. That drops the dated-sample case, which the added model replaces.
  std::vector<TCase> cases;
  for (const TCase& c : smallModels()) {
    const auto& f = c.model.inbreeding;
    const auto& events = c.model.events;
    if (std::any_of(f.begin(), f.end(), [](double v) { return v > 0; }) ||
        std::any_of(events.begin(), events.end(),
                    [](const THistoricalEvent& e) { return e.instantBottleneck; }))
      continue;
    cases.push_back(c);
  }
  cases.push_back({"dated samples and a merger", TModel({800, 800}, {4, 4})
                                                     .withAges({0, 120.25})
                                                     .withMatrix(island(2, 0.001))
                                                     .withEvent(keepAll(event(2000, 1, 0, 1, 1)))});
  return cases;
}

// Walks `chromosomes` chromosomes of `sites` sites each: the first genealogy, then at
// every site a replay cut by 1 to 4 recombination points.
void walkChromosomes(TEngine& e, int chromosomes, int sites) {
  TDemeCollection& c = e.demes;
  for (int r = 0; r < chromosomes; ++r) {
    // Each chromosome starts with a first genealogy. Every later site then replays it with
    // recombination points placed along the current tree length.
    ASSERT_EQ(c.buildFirstTreeForRecCT(0, false), TDemeCollection::kMRCAFound);
    for (int site = 1; site < sites; ++site) {
      // The number of points cycles through 2, 3, 4, 1 for sites 1, 2, 3, 4, and so on.
      c.tree.locateRecombinationsOnTreeC(1 + site % 4, c.tree.root->calcTreeSizeC(), c);
      ASSERT_EQ(c.replayBuildTreeWithRecs(site, 0, false), TDemeCollection::kMRCAFound);
    }
    // Restores the deme sizes and growth rates from the settings before the next chromosome
    // begins.
    c.reset(e.settings->demeSizes, e.settings->growthRates);
  }
}

TEST(Invariants, HoldAfterEveryStepOfRecombiningChromosomes) {
  for (const TCase& c : recombiningModels()) {
    SCOPED_TRACE(c.name);
    const TWatch watch =
        runChecked(c.model, 4321, [](TEngine& e, const TWatch&) { walkChromosomes(e, 20, 12); });
    // Twenty chromosomes of 11 replays each must spend more than 200 steps with recombinant
    // lineages waiting.
    EXPECT_GT(watch.recombinantSteps, 200);
  }
}

// A replay's state broken in one place, at its first step with recombinant lineages,
// is reported by the check, which holds again once the damage is undone.
TEST(Invariants, CatchBrokenListsOfTheReplay) {
  // Holds whatever corrupt changed, so that undo can put it back exactly.
  struct TSaved {
    TDeme* deme = nullptr;
    TNode* node = nullptr;
    int slot = -1;
  };
  struct TBreak {
    const char* name;
    // Breaks the state and returns the reason the check must give.
    std::function<std::string(TDemeCollection&, TSaved&)> corrupt;
    std::function<void(TDemeCollection&, TSaved&)> undo;
  };
  auto inDeme = [](const char* what, const TDeme* d) {
    return std::string(what) + " (deme " + std::to_string(d->demeId) + ")";
  };
  auto withRecombinant = [](TDemeCollection& c) {
    for (TDeme& d : c.demes)
      if (d.numRecombinants() > 0) return &d;
    return static_cast<TDeme*>(nullptr);
  };
  auto withVNL = [](TDemeCollection& c) {
    for (TDeme& d : c.demes)
      if (d.VNL.size() > 0) return &d;
    return static_cast<TDeme*>(nullptr);
  };
  // Each case breaks one rule. The message the check gives must equal the returned string exactly.
  const TBreak cases[] = {
      {"a pooled lineage no longer marked recombinant",
       [&](TDemeCollection& c, TSaved& s) {
         // Picks the first deme whose recombinant pool is not empty and unmarks its first lineage.
         s.deme = withRecombinant(c);
         s.node = s.deme->recombinantPool[0];
         s.node->isRecombinant = false;
         return inDeme("lineage of VNLR in neither VNL nor the recombinant pool", s.deme);
       },
       [](TDemeCollection&, TSaved& s) { s.node->isRecombinant = true; }},
      {"a lineage twice in the pool",
       [&](TDemeCollection& c, TSaved& s) {
         s.deme = withRecombinant(c);
         s.deme->recombinantPool.Add(s.deme->recombinantPool[0]);
         return inDeme("lineage twice in the recombinant pool", s.deme);
       },
       [](TDemeCollection&, TSaved& s) { s.deme->recombinantPool.popBack(); }},
      {"the count of recombinant lineages",
       [](TDemeCollection& c, TSaved&) {
         ++c.numRecombinantLineages;
         return std::string("numRecombinantLineages differs from the recombinant pools");
       },
       [](TDemeCollection& c, TSaved&) { --c.numRecombinantLineages; }},
      {"a node record pointing elsewhere",
       [&](TDemeCollection& c, TSaved& s) {
         s.deme = withVNL(c);
         // The slot of the first VNL entry is nulled, and the old pointer is kept for undo.
         s.slot = s.deme->VNL[0]->vecNodeSlot;
         s.node = c.nodeRecords[static_cast<std::size_t>(s.slot)].node;
         c.nodeRecords[static_cast<std::size_t>(s.slot)].node = nullptr;
         return inDeme("entry of VNL whose node record does not point back at it", s.deme);
       },
       [](TDemeCollection& c, TSaved& s) {
         c.nodeRecords[static_cast<std::size_t>(s.slot)].node = s.node;
       }},
  };
  // Context of the probing hook. afterUndo holding "not run" means the damage has not been done
  // yet, and clearing it makes the hook act only once.
  struct TProbe {
    const TBreak* test;
    TDemeCollection* demes;
    std::string expected, found, afterUndo = "not run";
  };
  for (const TBreak& k : cases) {
    SCOPED_TRACE(k.name);
    TEngine e(TModel({1000, 1000}, {6, 6}).withMatrix(island(2, 0.001)), 99);
    ASSERT_TRUE(e.built);
    TProbe probe{&k, &e.demes, "", "", "not run"};
    e.demes.stepHookContext = &probe;
    e.demes.stepHook = [](const TDemeCollection& c, void* context) {
      auto* p = static_cast<TProbe*>(context);
      // The hook acts only at the first replay step that has recombinant lineages. Every earlier
      // and later step returns untouched.
      if (!c.replaying || c.numRecombinantLineages == 0 || p->afterUndo != "not run") return;
      TSaved saved;
      p->expected = p->test->corrupt(*p->demes, saved);
      // The boolean result is ignored. Only the message is compared with the expected one.
      p->demes->checkInvariants(&p->found);
      p->test->undo(*p->demes, saved);
      p->afterUndo.clear();
      // After the undo, the state must pass the check again, and any failure message is printed.
      EXPECT_TRUE(p->demes->checkInvariants(&p->afterUndo)) << p->afterUndo;
    };
    // One chromosome of four sites gives a first genealogy and three replays, in which the hook
    // must have fired.
    walkChromosomes(e, 1, 4);
    // A non-empty expected string shows the corruption actually ran.
    EXPECT_NE(probe.expected, "");
    EXPECT_EQ(probe.found, probe.expected);
  }
}

TEST(Invariants, PaintingMarksTheMovedLineagesAndTheirSubtrees) {
  // All of deme 0 moves to deme 1 at generation 100 with recordadmorigin.
  TModel model = TModel({1000000000, 1000}, {3, 2})
                     .withEvent(withFlag(keepAll(event(100, 0, 1, 1, 1)),
                                         &THistoricalEvent::recordAdmixOrigin));
  // Deme 0 holds 1e9 copies, so its three lineages almost surely stay apart until the event at 100
  // moves them all into deme 1.
  TEngine e(model);
  ASSERT_TRUE(e.built);
  ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
  // The first three tips, deme 0's sample, are painted with 1. Deme 1's two tips keep -1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(e.demes.tree.node(i)->admixSource, 1);
  for (int i = 3; i < 5; ++i) EXPECT_EQ(e.demes.tree.node(i)->admixSource, -1);
}

}  // namespace
