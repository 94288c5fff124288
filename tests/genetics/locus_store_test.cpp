// Node state arrays and locus matrices: growth past the first capacity, matrices built
// from known states, demes without sample, chromosomes without polymorphic site.
#include <gtest/gtest.h>

#include "mutation_fixture.h"

namespace {

using coaltest::TModel;
using muttest::block;
using muttest::TChromosome;

TEST(LocusStorage, StateTableGrowsAndReusesStorage) {
  // Every node keeps its states through every widening of the table; a new site
  // starts at the ancestral state 0 even where storage is reused, also by a genealogy
  // of another size.
  TNodeStateTable a;
  a.reset(3);
  for (int i = 0; i < 5000; ++i) {
    const int k = a.openColumn();
    a.at(0, k) = static_cast<int16_t>(i % 300 - 150);
    if (i % 2 == 0) a.at(2, k) = static_cast<int16_t>(i % 7);
  }
  ASSERT_EQ(a.numColumns(), 5000);
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(a.at(0, i), i % 300 - 150);
    ASSERT_EQ(a.at(1, i), 0);
    ASSERT_EQ(a.at(2, i), i % 2 == 0 ? i % 7 : 0);
  }
  EXPECT_EQ(a.stateOr0(1, 5000), 0);
  a.clear();
  EXPECT_EQ(a.numColumns(), 0);
  a.openColumn();
  EXPECT_EQ(a.at(0, 0), 0);
  for (int rows : {7, 2}) {
    a.reset(rows);
    EXPECT_EQ(a.numColumns(), 0);
    for (int k = 0; k < 40; ++k) {
      a.openColumn();
      a.at(rows - 1, k) = static_cast<int16_t>(k + 1);
    }
    for (int k = 0; k < 40; ++k)
      for (int node = 0; node < rows; ++node)
        ASSERT_EQ(a.at(node, k), node == rows - 1 ? k + 1 : 0) << rows << " " << node << " " << k;
  }

  // Through placement: many more sites than the first allocation.
  TChromosome ch(TModel({1000}, {4}));
  ch.addBlock(block(STANDARD, 2500, 0));
  ASSERT_TRUE(ch.newGenealogy());
  ch.startChromosome();
  ASSERT_TRUE(ch.data.placer.sprinkleMutationsNoRec(ch.settings, 0, 0));
  ASSERT_EQ(ch.sites.GetItemsInContainer(), 2500);
  EXPECT_EQ(ch.sites[2499].position, 2499);
  EXPECT_EQ(ch.data.placer.numSitesInMemory(), 2500);
}

TEST(LocusStorage, MatricesFromKnownStatesPerSampledDeme) {
  // Demes of 2, 0 and 3 genes: tips 0 1 | - | 2 3 4.
  TChromosome ch(TModel({100, 100, 100}, {2, 0, 3}));
  TDemeCollection& c = ch.c;
  TBatchData& data = ch.data;
  data.locusStore.ReserveLoci(2);
  data.placer.resetNodePolymSites();
  for (int k = 0; k < 3; ++k) data.placer.polymSites.openColumn();
  for (int i = 0; i < 5; ++i) {
    data.placer.polymSites.at(i, 0) = static_cast<int16_t>(i);
    data.placer.polymSites.at(i, 1) = static_cast<int16_t>(-i);
    data.placer.polymSites.at(i, 2) = static_cast<int16_t>(100 + i);
  }
  data.locusStore.writeLocusDataToArrayNew();
  data.placer.resetNodePolymSites();  // a second chromosome without polymorphic site
  data.locusStore.writeLocusDataToArrayNew();

  EXPECT_EQ(data.locusStore.loci[1].GetItemsInContainer(), 0);
  struct TCase {
    int deme, firstTip;
  };
  for (TCase k : {TCase{0, 0}, TCase{2, 2}}) {
    const TLocusList& loci = data.locusStore.loci[static_cast<std::size_t>(k.deme)];
    ASSERT_EQ(loci.GetItemsInContainer(), 2);
    const TLocusAsShortIntArray& m = *loci[0];
    ASSERT_EQ(m.numGenes, c.demes[k.deme].sampleSize);
    ASSERT_EQ(m.numLociInRow, 3);
    for (int g = 0; g < m.numGenes; ++g) {
      const int tip = k.firstTip + g;
      EXPECT_EQ(m.state(g, 0), tip);
      EXPECT_EQ(m.state(g, 1), -tip);
      EXPECT_EQ(m.state(g, 2), 100 + tip);
    }
    const TLocusAsShortIntArray& empty = *loci[1];
    EXPECT_EQ(empty.numGenes, m.numGenes);
    EXPECT_EQ(empty.numLociInRow, 0);
    // A chromosome without polymorphic site allocates no states.
    EXPECT_EQ(empty.states.capacity(), 0u);
    EXPECT_EQ(empty.row(0), nullptr);
  }

  // A gene the deme holds no node for keeps the ancestral state 0 (a matrix's storage
  // is not zeroed when it is allocated).
  TNodeArray& genes = c.demes[2].sampledNodes;
  TNode* last = genes.popBack();
  data.locusStore.ReserveLoci(1);
  data.placer.resetNodePolymSites();
  for (int k = 0; k < 3; ++k) data.placer.polymSites.openColumn();
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 3; ++k) data.placer.polymSites.at(i, k) = 7;
  data.locusStore.writeLocusDataToArrayNew();
  genes.Add(last);
  const TLocusAsShortIntArray& partial = *data.locusStore.loci[2][0];
  ASSERT_EQ(partial.numGenes, 3);
  for (int g = 0; g < 3; ++g)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(partial.state(g, k), g < 2 ? 7 : 0) << g << " " << k;

  data.locusStore.ReserveLoci(4);
  EXPECT_EQ(data.locusStore.loci[0].GetItemsInContainer(), 0);
  EXPECT_GE(data.locusStore.loci[2].items.capacity(), 4u);
  data.locusStore.writeLocusDataToArrayNew();
  data.locusStore.flushLoci();
  for (const TLocusList& loci : data.locusStore.loci) EXPECT_EQ(loci.GetItemsInContainer(), 0);
  EXPECT_EQ(c.demes.size(), data.locusStore.loci.size());
}

}  // namespace
