// Mutations of a non-recombining chromosome block by block: console line, site list,
// states per data type, totals and a missing genealogy.
#include <gtest/gtest.h>

#include "mutation_fixture.h"

namespace {

using coaltest::TModel;
using muttest::block;
using muttest::TChromosome;

// ((1:1000, 2:1000):3000, 3:4000); total length 9000 generations.
void fixThreeTips(TChromosome& ch) {
  ch.fixGenealogy({{0, 1, 1000}, {3, 2, 4000}});
}

TEST(MutationDispatch, EveryBlockByItsDataType) {
  TChromosome ch(TModel({1000}, {3}), 60);
  ch.switches.useInfiniteSiteModel = 1;
  ch.switches.consoleOutput = true;
  ch.addBlock(block(DNA, 10, 0));         // sites 0-9: no mutation, no site
  ch.addBlock(block(MICROSAT, 3, 0));     // 10-12: recorded, all ancestral
  ch.addBlock(block(RFLP, 5, 1e-3));      // 13-17: nothing
  ch.addBlock(block(DNA, 20, 1e-4));      // 18-37
  ch.addBlock(block(STANDARD, 1, 1e-3));  // 38
  fixThreeTips(ch);
  ch.startChromosome();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(ch.data.placer.sprinkleMutationsNoRec(ch.settings, 0, 4));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "MRCA time for non-recombining chromosome structure 4: 4000\n");

  const auto& sites = ch.sites;
  const int n = sites.GetItemsInContainer();
  ASSERT_GE(n, 4);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(sites[k].position, 10 + k);
    EXPECT_EQ(sites[k].dataType, MICROSAT);
    for (int g = 0; g < 3; ++g) EXPECT_EQ(ch.state(0, g, k), 0);
  }
  const int numDnaSites = n - 4;
  for (int k = 3; k < n - 1; ++k) {
    EXPECT_EQ(sites[k].dataType, DNA);
    EXPECT_GE(sites[k].position, 18);
    EXPECT_LE(sites[k].position, 37);
    EXPECT_LE(sites[k - 1].position, sites[k].position);
  }
  EXPECT_EQ(sites[n - 1].position, 38);
  EXPECT_EQ(sites[n - 1].dataType, STANDARD);
  // A gene's standard state counts the mutations on its path from the root.
  auto mut = [&](int i) { return ch.mutations(i); };
  EXPECT_EQ(ch.state(0, 0, n - 1), mut(0) + mut(3));
  EXPECT_EQ(ch.state(0, 1, n - 1), mut(1) + mut(3));
  EXPECT_EQ(ch.state(0, 2, n - 1), mut(2));
  EXPECT_EQ(ch.data.placer.numMutsInSegment, numDnaSites + mut(0) + mut(1) + mut(2) + mut(3));
  EXPECT_EQ(ch.data.placer.numSitesInMemory(), n);
}

TEST(MutationDispatch, NoGenealogyNoPlacement) {
  TChromosome ch(TModel({1000}, {3}));
  ch.switches.consoleOutput = true;
  ch.addBlock(block(STANDARD, 2, 1e-3));
  ch.startChromosome();
  ch.c.tree.root = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(ch.data.placer.sprinkleMutationsNoRec(ch.settings, 0, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Simulations did not converge. No MRCA found!\n");
  EXPECT_EQ(ch.sites.GetItemsInContainer(), 0);
}

}  // namespace

namespace {

// A genealogy of total length 9000 generations expecting more mutations than a block can
// hold is refused before anything is drawn: DNA beyond 100 hits per site, any type beyond
// 1e8 mutations.  Heavy but legal blocks (a microsatellite hit thousands of times) pass.
TEST(MutationDispatch, SaturatedBlocksAreRefusedBeforeDrawing) {
  struct TCase {
    const char* name;
    TBlock b;
    bool accepted;
    const char* message;
  } cases[] = {
      {"DNA at 99 hits per site", block(DNA, 10, 0.011), true, ""},
      {"DNA at 108 hits per site", block(DNA, 10, 0.012), false,
       "Mutation saturation on chromosome 1: block 1 (10 sites, mutation rate 0.012) expects "
       "1080 mutations on a genealogy of total length 9000 generations, more than its sites can "
       "hold (at most 100 hits per DNA site): the model cannot be simulated\n"},
      {"microsatellite hit 4500 times", block(MICROSAT, 1, 0.5), true, ""},
      {"standard loci beyond 1e8 mutations", block(STANDARD, 20000, 1.0), false,
       "Mutation saturation on chromosome 1: block 1 (20000 sites, mutation rate 1) expects "
       "1.8e+08 mutations on a genealogy of total length 9000 generations, more than one "
       "genealogy can carry (at most 1e+08 mutations per block): the model cannot be "
       "simulated\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TChromosome ch(TModel({1000}, {3}), 61);
    ch.addBlock(c.b);
    fixThreeTips(ch);
    ch.startChromosome();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ch.data.placer.sprinkleMutationsNoRec(ch.settings, 0, 0), c.accepted);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    if (!c.accepted) {
      EXPECT_EQ(ch.sites.GetItemsInContainer(), 0);
    }
  }
}

}  // namespace
