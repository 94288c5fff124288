// Ascertainment: the DNA sites polymorphic in the panel, numbered across chromosomes,
// and the branches of a genealogy that lead to the panel.
#include <gtest/gtest.h>

#include <memory>

#include "mutation_fixture.h"

namespace {

using coaltest::TModel;
using muttest::TChromosome;

// Builds a locus matrix with one row per gene. Every row is taken to be as long as rows[0], so
// rows must not be empty.
TLocusAsShortIntArray matrix(const std::vector<std::vector<int16_t>>& rows) {
  TLocusAsShortIntArray m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (int g = 0; g < m.numGenes; ++g)
    for (int k = 0; k < m.numLociInRow; ++k)
      m.state(g, k) = rows[static_cast<std::size_t>(g)][static_cast<std::size_t>(k)];
  return m;
}

// Site positions are 0, 1, 2 and so on, in the order given.
MY_TArrayAsVector<TPolymSiteInfo> siteList(const std::vector<DataType>& types) {
  MY_TArrayAsVector<TPolymSiteInfo> list(10, 10);
  for (DataType t : types) {
    TPolymSiteInfo s;
    s.position = list.GetItemsInContainer();
    s.dataType = t;
    list.Add(s);
  }
  return list;
}

TEST(SiteAscertainment, DnaSitesPolymorphicInThePanel) {
  TChromosome ch(TModel({100}, {3}));
  TBatchData& data = ch.data;
  // Chromosome 0, sites 0-3: panel of 2 sees site 1, panel of 3 sites 0 and 1; site 2 is
  // a microsatellite, site 3 monomorphic.  Chromosome 1, global sites 4-5: only the
  // third gene differs, at site 5.
  data.locusStore.ReserveLoci(2);
  data.locusStore.loci[0].Add(matrix({{0, 0, 0, 1}, {0, 1, 1, 1}, {1, 0, 0, 1}}));
  data.locusStore.loci[0].Add(matrix({{2, 0}, {2, 0}, {2, 3}}));
  // polSitesInfo points at this local list, which must outlive every flag call in the loop below.
  TSiteLists lists = {siteList({DNA, DNA, MICROSAT, DNA}), siteList({DNA, DNA})};
  data.locusStore.polSitesInfo = &lists;
  // 4 sites on chromosome 0 plus 2 on chromosome 1. The flag call scans global sites 0 to 5.
  ch.data.totNumPolymSites = 6;
  struct TCase {
    bool on;
    int size;
    std::vector<int> expected;
  };
  // A panel of 3 flags site 0 (0 0 1), site 1 (0 1 0) and site 5 (0 0 3). It skips the
  // microsatellite, monomorphic site 3 and site 4 (2 2 2). A panel of 9 is capped at the 3 genes.
  // Panels of 1 and 0 flag nothing, and so does switching ascertainment off. Capacity stays 6 in
  // every case.
  const TCase cases[] = {{true, 2, {1}}, {true, 3, {0, 1, 5}}, {true, 9, {0, 1, 5}},
                         {true, 1, {}},  {true, 0, {}},        {false, 3, {}}};
  for (const TCase& t : cases) {
    ch.switches.SNPascertainment = t.on;
    ch.switches.ascertainedSize = t.size;
    ASSERT_TRUE(
        data.ascertainment.flagSitesMeetingAscertainmentCondition(0, data.totNumPolymSites));
    std::vector<int> got;
    for (int i = 0; i < ch.data.ascertainment.ascertainedSites.GetItemsInContainer(); ++i)
      got.push_back(ch.data.ascertainment.ascertainedSites[i]);
    EXPECT_EQ(got, t.expected) << "panel " << t.size;
    EXPECT_EQ(ch.data.ascertainment.ascertainedSites.Capacity(), 6);
  }
}

// Deme 0: tips 0 1; deme 1: tips 2 3 4.
// (((0:100, 2:100)5:400, 1:500)7:500, (3:200, 4:200)6:800)8;
TEST(AscertainedBranches, PanelRootAndLength) {
  TChromosome ch(TModel({1000, 1000}, {2, 3}));
  // Each triple joins two nodes at a time in generations, making nodes 5, 6, 7 and 8 in turn.
  ch.fixGenealogy({{0, 2, 100}, {3, 4, 200}, {5, 1, 500}, {7, 6, 1000}});
  struct TCase {
    int deme, size, panelRoot;
    double length;  // generations
  };
  // Deme 1, panel 2 (tips 2 and 3) meets at root 8: 100+400+500 plus 200+800 gives 2000. Adding
  // tip 4's branch of 200 gives 2200. A single tip roots at its parent, 5, with only its own
  // branch of 100. Deme 0 meets at 7: 100+400+500 gives 1000.
  const TCase cases[] = {
      {1, 2, 8, 2000}, {1, 3, 8, 2200}, {1, 1, 5, 100}, {0, 2, 7, 1000}, {1, 0, 8, 0}};
  for (const TCase& t : cases) {
    ch.switches.ascertainedDeme = t.deme;
    ch.switches.ascertainedSize = t.size;
    ch.data.ascertainment.resetBranchAscertainmentScores();
    TNode* panelRoot = ch.data.ascertainment.flagSNPAscertainedBranchesIndirectAccessToNodes();
    ASSERT_EQ(panelRoot, ch.node(t.panelRoot)) << "deme " << t.deme << " panel " << t.size;
    EXPECT_EQ(ch.data.ascertainment.ascScore[static_cast<std::size_t>(panelRoot->nodeIndex)], 0);
    // Zeroed before the call so the value read back is this case's sum alone.
    ch.data.ascertainment.ascTreeLength = 0;
    ch.data.ascertainment.computeAscertainedTreelength(panelRoot);
    // Multiplying by CTTimeUnit converts the tree length to generations.
    EXPECT_NEAR(ch.data.ascertainment.ascTreeLength * TDemeCollection::CTTimeUnit, t.length, 1e-6)
        << "deme " << t.deme << " panel " << t.size;
  }
}

}  // namespace
