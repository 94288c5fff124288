// Node state arrays and locus matrices: growth past the first capacity, matrices built
// from known states, demes without sample, chromosomes without polymorphic site.
#include <gtest/gtest.h>

#include "mutation_fixture.h"

namespace {

using coaltest::TModel;
using muttest::block;
using muttest::TChromosome;

TEST(LocusStorage, StateArraysGrowPastCapacityWithStepZero) {
  TPolymStateArray a;
  a.reset();
  EXPECT_EQ(a.capacity(), TPolymStateArray::kInitialCapacity);
  a.growthStep = 0;
  for (int i = 0; i < 5000; ++i) a.append(static_cast<int16_t>(i % 300 - 150));
  ASSERT_EQ(a.size(), 5000);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(a[i], i % 300 - 150);

  // Through placement: more sites than the first capacity, with a growth step of 0.
  muttest::TSwitchGuard guard;
  TChromosome ch(TModel({1000}, {4}));
  ch.addBlock(block(STANDARD, 2500, 0));
  ASSERT_TRUE(ch.newGenealogy());
  ch.startChromosome();
  ch.c.tree.resetStepPolymSites(0);
  ASSERT_TRUE(ch.c.sprinkleMutationsNoRec(ch.settings, 0, 0));
  ASSERT_EQ(ch.sites.GetItemsInContainer(), 2500);
  EXPECT_EQ(ch.sites[2499].position, 2499);
  for (int i = 0; i < ch.c.tree.numNodes; ++i) EXPECT_EQ(ch.node(i)->polymSites.size(), 2500);
}

TEST(LocusStorage, MatricesFromKnownStatesPerSampledDeme) {
  // Demes of 2, 0 and 3 genes: tips 0 1 | - | 2 3 4.
  TChromosome ch(TModel({100, 100, 100}, {2, 0, 3}));
  TDemeCollection& c = ch.c;
  c.ReserveLoci(2);
  c.tree.resetNodePolymSites();
  for (int i = 0; i < 5; ++i)
    for (int v : {i, -i, 100 + i}) ch.node(i)->polymSites.append(static_cast<int16_t>(v));
  c.writeLocusDataToArrayNew();
  c.tree.resetNodePolymSites();  // a second chromosome without polymorphic site
  c.writeLocusDataToArrayNew();

  EXPECT_EQ(c.demes[1].loci.GetItemsInContainer(), 0);
  struct TCase {
    int deme, firstTip;
  };
  for (TCase k : {TCase{0, 0}, TCase{2, 2}}) {
    const TLocusList& loci = c.demes[k.deme].loci;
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
    for (const auto& row : empty.rows) EXPECT_TRUE(row.empty());
  }

  // A batch copy has no matrices and node state arrays of its own.
  TDemeCollection copy = c;
  copy.tree.resetStepPolymSites(7);
  EXPECT_EQ(copy.demes[0].loci.GetItemsInContainer(), 0);
  EXPECT_EQ(c.tree.node(0)->polymSites.growthStep, TPolymStateArray::kInitialStep);

  c.ReserveLoci(4);
  EXPECT_EQ(c.demes[0].loci.GetItemsInContainer(), 0);
  EXPECT_GE(c.demes[2].loci.items.capacity(), 4u);
  c.writeLocusDataToArrayNew();
  c.flushLoci();
  for (const TDeme& d : c.demes) EXPECT_EQ(d.loci.GetItemsInContainer(), 0);
}

}  // namespace
