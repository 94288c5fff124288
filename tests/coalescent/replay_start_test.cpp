// A replay that starts at its first recombination point, from the lists marked by the
// earlier genealogies, makes exactly the genealogies and event logs of the replay that
// goes through every recorded event from the tips (which a step hook forces): a list
// position out of place would change the genealogies of the sites after it.
#include <vector>

#include "engine_fixture.h"

namespace {

using coaltest::event;
using coaltest::island;
using coaltest::keepAll;
using coaltest::TEngine;
using coaltest::TModel;

// The genealogy as node indices: per node, its descendants, ancestor, time and deme.
struct TShape {
  std::vector<int> links;
  std::vector<double> times;
  bool operator==(const TShape& o) const { return links == o.links && times == o.times; }
};
int indexOf(const TNode* n) {
  return n == nullptr ? -1 : n->nodeIndex;
}
TShape shapeOf(const TTree& t) {
  TShape s;
  for (int k = 0; k < t.numTips + t.numCoalescences; ++k) {
    const TNode& n = t.nodes[static_cast<std::size_t>(k)];
    s.links.insert(s.links.end(),
                   {indexOf(n.desc1), indexOf(n.desc2), indexOf(n.ancestor), n.deme});
    s.times.push_back(n.time);
  }
  s.links.push_back(indexOf(t.root));
  return s;
}

bool sameLog(const std::vector<TTinyEvent>& a, const std::vector<TTinyEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const TTinyEvent &x = a[k], &y = b[k];
    if (x.eventType != y.eventType || x.time != y.time || x.pick1 != y.pick1 ||
        x.pick2 != y.pick2 || x.deme != y.deme || x.sinkDeme != y.sinkDeme ||
        x.histEventIndex != y.histEventIndex || x.isAdmixture != y.isAdmixture ||
        x.nodeIndex != y.nodeIndex)
      return false;
  }
  return true;
}

TEST(ReplayStart, SkippingTheUntouchedHistoryMakesTheSameGenealogies) {
  struct TCase {
    const char* name;
    TModel model;
    int points;  // recombination points per replay: 1 or 1 to 4
  };
  const std::vector<TCase> cases = {
      {"one deme, single points", TModel({2000}, {60}), 1},
      {"one deme, several points", TModel({2000}, {60}), 4},
      {"two islands", TModel({1000, 1500}, {20, 30}).withMatrix(island(2, 0.0005)), 4},
      {"a merger under migration",
       TModel({1000, 1000}, {25, 25})
           .withMatrix(island(2, 0.0002))
           .withEvent(keepAll(event(1500, 1, 0, 1, 1))),
       4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TEngine full(c.model, 99), skipping(c.model, 99);
    ASSERT_TRUE(full.built && skipping.built);
    int64_t steps = 0;
    full.demes.stepHook = coaltest::countSteps;  // a hook sees every step: nothing is skipped
    full.demes.stepHookContext = &steps;
    long replays = 0, cutHigh = 0;
    for (int chrom = 0; chrom < 4; ++chrom) {
      ASSERT_EQ(full.demes.buildFirstTreeForRecCT(0, false), TDemeCollection::kMRCAFound);
      ASSERT_EQ(skipping.demes.buildFirstTreeForRecCT(0, false), TDemeCollection::kMRCAFound);
      for (int site = 1; site < 300; ++site) {
        const int k = c.points == 1 ? 1 : 1 + site % c.points;
        for (TEngine* e : {&full, &skipping})
          e->demes.tree.locateRecombinationsOnTreeC(k, e->demes.tree.root->calcTreeSizeC(),
                                                    e->demes);
        const double firstPoint = skipping.demes.tree.recLocations.front().time;
        const double firstEvent = skipping.demes.eventLog.front().time;
        ASSERT_EQ(full.demes.replayBuildTreeWithRecs(site, 0, false), TDemeCollection::kMRCAFound);
        ASSERT_EQ(skipping.demes.replayBuildTreeWithRecs(site, 0, false),
                  TDemeCollection::kMRCAFound);
        ++replays;
        if (firstPoint > firstEvent) ++cutHigh;
        ASSERT_TRUE(shapeOf(full.demes.tree) == shapeOf(skipping.demes.tree)) << "site " << site;
        ASSERT_TRUE(sameLog(full.demes.eventLog, skipping.demes.eventLog)) << "site " << site;
      }
      full.demes.reset(full.settings->demeSizes, full.settings->growthRates);
      skipping.demes.reset(skipping.settings->demeSizes, skipping.settings->growthRates);
    }
    // Most replays had history to skip; and the generators stayed in step.
    EXPECT_GT(cutHigh, replays / 2);
    EXPECT_EQ(full.generator.NormalizedFlatDistributionValue(),
              skipping.generator.NormalizedFlatDistributionValue());
  }
}

}  // namespace
