// Collections with a chromosome ready for mutation placement, fixed genealogies written
// in code, and chromosome structures built block by block.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "../coalescent/engine_fixture.h"
#include "coalescent/deme_collection.h"
#include "genetics/batch_data.h"
#include "model/sim_settings.h"

namespace muttest {

inline TBlock block(DataType type, int64_t numSites, double mutRate) {
  TBlock b;
  b.dataType = type;
  b.numSites = numSites;
  b.mutRate = mutRate;
  return b;
}

// A model's collection with one chromosome of structure 0, whose blocks are appended
// the way the parameter-file reader numbers them.
struct TChromosome {
  // The run switches are the engine's, console output off; a test may change them.
  explicit TChromosome(const coaltest::TModel& model, uint64_t seed = 2024)
      : engine(model, seed),
        c(engine.demes),
        switches(engine.switches),
        data(c, switches),
        settings(*engine.settings) {
    switches.consoleOutput = false;
    settings.createNewChromStructures(1);
    settings.numIndependentChroms = 1;
    data.locusStore.polSitesInfo = &lists;
    data.placer.curPolSitesInfo = &sites;
    data.placer.curChrom = 0;
    data.placer.resetNodePolymSites();
    data.locusStore.ReserveLoci(1);
  }
  TBlock& addBlock(TBlock b) {
    auto& list = settings.blocks[0];
    const int n = list.GetItemsInContainer();
    b.firstPos = n > 0 ? list[n - 1].lastPos + 1 : 0;
    b.lastPos = b.firstPos + b.numSites - 1;
    list.Add(b);
    settings.blockLengths[0].Add(b.numSites);
    settings.totNumSites[0] += b.numSites;
    return list[n];
  }
  // Start of a chromosome: empty site list and node states, no mutation counted.
  void startChromosome() {
    sites.Flush();
    data.placer.resetNodePolymSites();
    data.placer.numMutsInSegment = 0;
  }
  bool newGenealogy() { return c.buildTreeNoRecContinousTime() == TDemeCollection::kMRCAFound; }
  // Replaces the genealogy by a fixed one: merge k joins nodes i and j into node
  // numTips + k at time t (generations); the last one made is the root.
  void fixGenealogy(const std::vector<std::tuple<int, int, double>>& merges) {
    TTree& t = c.tree;
    t.numCoalescences = 0;
    for (TNode& n : t.nodes) n.ancestor = nullptr;
    for (const auto& [i, j, time] : merges)
      t.root = t.createAncestor(t.node(i), t.node(j), time / TDemeCollection::CTTimeUnit, 0);
  }
  TNode* node(int i) { return c.tree.node(i); }
  // State of sampled gene g of deme d at site k.
  int state(int d, int g, int k) const { return data.placer.state(c.demes[d].sampledNodes[g], k); }
  // Mutations placed on the branch above node i.
  int64_t mutations(int i) const { return data.placer.numMutOnBranch[static_cast<std::size_t>(i)]; }

  coaltest::TEngine engine;
  TDemeCollection& c;
  TRunSwitches& switches;
  TBatchData data;
  TSimSettings& settings;
  TSiteLists lists{1, MY_TArrayAsVector<TPolymSiteInfo>(10, 10)};  // one chromosome
  MY_TArrayAsVector<TPolymSiteInfo>& sites = lists[0];
};

}  // namespace muttest
