// Expected spectra accumulated from genealogies, against worked examples and against the
// naive enumeration of every branch and the tips below it.
#include <gtest/gtest.h>

#include "../coalescent/engine_fixture.h"
#include "sfs/exp_sfs.h"
#include "sfs/sfs_pools.h"
#include "sfs_fixture.h"

namespace {

using sfstest::accumulate;
using sfstest::TGenealogy;

// The accumulators of a run asking for both kinds, in the chosen layout.
TExpectedSFS accumulators(TRunSwitches& sw, const TDemeCollection& c, bool multi,
                          bool pooled = false) {
  sw.compDAF = sw.compMAF = true;
  sw.isMultiSFS = multi;
  sw.computePooledSFS = pooled;
  TExpectedSFS acc(sw);
  EXPECT_TRUE(acc.create(c));
  return acc;
}

std::vector<int> poolSizes(const TDemeCollection& c) {
  std::vector<int> sizes;
  EXPECT_TRUE(getSFSPoolSizes(c, sizes));
  return sizes;
}

void expectSameAsNaive(const AFS& a, const sfstest::TNaiveSpectra& naive, const char* what) {
  for (int i = 0; i < a.numPools(); ++i)
    for (int j = 0; j <= i; ++j)
      EXPECT_EQ(a(i, j).v, naive.joint.at({i, j})) << what << " spectrum " << i << "," << j;
  EXPECT_EQ(static_cast<double>(a.totTreeLength), naive.treeLength) << what;
}

// Genealogies with branch lengths that add up exactly in binary.
const struct {
  const char* newick;
  std::vector<int> pools;  // pool of each deme, -1 for none
} kGenealogies[] = {
    {"(0:1.5,0:1.5)", {0}},
    {"((0:1,0:1):1,1:2)", {0, 1}},
    {"((0:1,0:1):2,(1:0.5,1:0.5):2.5)", {0, 1}},
    {"((0:1,0:1):2,(0:0.5,0:0.5):2.5)", {0}},
    {"((0:1,1:1):1,0:2)", {0, -1}},
    {"(((0:0.5,1:0.5):0.75,2:1.25):1,((1:0.25,3:0.25):1.5,(0:1,3:1):0.75):0.5)", {0, 1, -1, 2}},
};

TEST(ExpectedSFS, WorkedExamples) {
  TRunSwitches sw;
  {
    // Two tips of one pool of 2: both branches in class 1, which is all the mass.
    TGenealogy g("(0:1.5,0:1.5)", {0});
    TExpectedSFS acc = accumulators(sw, g.c, false);
    accumulate(acc, g.c.tree);
    EXPECT_EQ(acc.expDAF.pop(0).v, (std::vector<double>{0, 3, 0}));
    EXPECT_EQ(static_cast<double>(acc.expDAF.totTreeLength), 3.0);
    acc.setRelativeValues(nullptr);
    EXPECT_EQ(acc.expDAF.pop(0)[1], 1.0);
  }
  {
    // ((a,b):1,c) with a, b in pool 0 and c in pool 1: (a,b) is configuration (2, 0),
    // flat index 2 x 2 + 0 = 4.
    TGenealogy g("((0:1,0:1):1,1:2)", {0, 1});
    TExpectedSFS acc = accumulators(sw, g.c, true);
    accumulate(acc, g.c.tree);
    EXPECT_EQ(acc.expMultiDAF.sfs, (std::vector<double>{0, 2, 2, 0, 1, 0}));
    EXPECT_EQ(static_cast<double>(acc.expMultiDAF.totTreeLength), 5.0);
  }
  {
    // Minor alleles with N = 4: a branch above 2 tips puts half its length at its
    // configuration and half at the complement.
    TGenealogy g("((0:1,0:1):2,(1:0.5,1:0.5):2.5)", {0, 1});
    TExpectedSFS acc = accumulators(sw, g.c, true);
    accumulate(acc, g.c.tree);
    EXPECT_EQ(acc.expMultiMAF.sfs[6], 2.25);  // (2, 0): 2 / 2 + 2.5 / 2
    EXPECT_EQ(acc.expMultiMAF.sfs[2], 2.25);  // (0, 2)
    EXPECT_EQ(acc.expMultiMAF.sfs[3], 2.0);   // (1, 0): the two tips of pool 0
  }
}

TEST(ExpectedSFS, EveryLayoutMatchesTheNaiveEnumerationOfBranches) {
  TRunSwitches sw;
  for (const auto& k : kGenealogies) {
    TGenealogy g(k.newick, k.pools);
    for (bool maf : {false, true}) {
      const std::vector<int> sizes = poolSizes(g.c);
      sfstest::TNaiveSpectra naive = sfstest::naiveSpectra(g.c.tree, sizes, maf);
      TExpectedSFS joint = accumulators(sw, g.c, false);
      accumulate(joint, g.c.tree);
      expectSameAsNaive(maf ? joint.expMAF : joint.expDAF, naive, k.newick);
      TExpectedSFS multi = accumulators(sw, g.c, true);
      accumulate(multi, g.c.tree);
      const multiSFS& m = maf ? multi.expMultiMAF : multi.expMultiDAF;
      EXPECT_EQ(m.sfs, naive.multi) << k.newick << (maf ? " MAF" : " DAF");
      EXPECT_EQ(static_cast<double>(m.totTreeLength), naive.treeLength);

      // Pooled spectra: one pool of every tip, minor classes without halving.
      TExpectedSFS pooled = accumulators(sw, g.c, false, true);
      pooled.updateExpAFSForDNASNPs(g.c.tree);
      const int N = g.c.tree.numTips;
      std::vector<double> classes(std::size_t(N + 1), 0.0);
      for (const sfstest::TBranch& b : sfstest::enumerateBranches(g.c.tree, 1)) {
        const int d = b.tipsBelow;
        classes[std::size_t(maf && 2 * d > N ? N - d : d)] += b.length;
      }
      EXPECT_EQ((maf ? pooled.expMAF : pooled.expDAF).pop(0).v, classes) << k.newick;
    }
  }
}

TEST(ExpectedSFS, AccumulatorsOfTwoModelsFillTheirOwnSpectra) {
  TRunSwitches sw;
  // Pools of 2 and 1 genes, then of 2, 2 and 2: both sets of accumulators made before
  // either genealogy is added, in both orders.
  for (bool smallFirst : {true, false}) {
    TGenealogy small(kGenealogies[1].newick, kGenealogies[1].pools);
    TGenealogy large(kGenealogies[5].newick, kGenealogies[5].pools);
    const TGenealogy* models[] = {smallFirst ? &small : &large, smallFirst ? &large : &small};
    std::vector<TExpectedSFS> accs;
    for (const TGenealogy* g : models) accs.push_back(accumulators(sw, g->c, true));
    for (int k = 0; k < 2; ++k) accumulate(accs[std::size_t(k)], models[k]->c.tree);
    for (int k = 0; k < 2; ++k)
      for (bool maf : {false, true}) {
        const TDemeCollection& c = models[k]->c;
        const TExpectedSFS& acc = accs[std::size_t(k)];
        EXPECT_EQ((maf ? acc.expMultiMAF : acc.expMultiDAF).sfs,
                  sfstest::naiveSpectra(c.tree, poolSizes(c), maf).multi)
            << (smallFirst ? "small first, model " : "large first, model ") << k
            << (maf ? " MAF" : " DAF");
      }
  }
}

TEST(ExpectedSFS, SimulatedGenealogiesMatchTheNaiveEnumeration) {
  TRunSwitches sw;
  coaltest::TModel model({1000, 500, 800}, {3, 2, 2});
  model.withPools({0, 1, 1});
  model.withMatrix({{0, 0.001, 0.0005}, {0.001, 0, 0.002}, {0.0005, 0.002, 0}});
  coaltest::TEngine e(model, 77);
  ASSERT_TRUE(e.built);
  const std::vector<int> sizes = poolSizes(e.demes);
  ASSERT_EQ(sizes, (std::vector<int>{3, 4}));
  TExpectedSFS joint = accumulators(sw, e.demes, false);
  TExpectedSFS multi = accumulators(sw, e.demes, true);
  sfstest::TNaiveSpectra sum = sfstest::naiveSpectra(e.demes.tree, sizes, true);
  for (auto& [key, v] : sum.joint) v.assign(v.size(), 0.0);
  sum.multi.assign(sum.multi.size(), 0.0);
  for (int r = 0; r < 20; ++r) {
    ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    accumulate(joint, e.demes.tree);
    accumulate(multi, e.demes.tree);
    sfstest::TNaiveSpectra one = sfstest::naiveSpectra(e.demes.tree, sizes, true);
    for (auto& [key, v] : sum.joint)
      for (std::size_t x = 0; x < v.size(); ++x) v[x] += one.joint[key][x];
    for (std::size_t x = 0; x < sum.multi.size(); ++x) sum.multi[x] += one.multi[x];
  }
  for (auto& [key, v] : sum.joint)
    for (std::size_t x = 0; x < v.size(); ++x)
      EXPECT_NEAR(joint.expMAF(key.first, key.second).v[x], v[x], 1e-12 * (1 + v[x]));
  for (std::size_t x = 0; x < sum.multi.size(); ++x)
    EXPECT_NEAR(multi.expMultiMAF.sfs[x], sum.multi[x], 1e-12 * (1 + sum.multi[x]));
}

TEST(ExpectedSFS, SingletonLengthsAreTheBranchesAboveOneGene) {
  TRunSwitches sw;
  sw.noSingleton = true;
  TGenealogy g("(((0:0.5,1:0.5):0.75,2:1.25):1,((1:0.25,3:0.25):1.5,(0:1,3:1):0.75):0.5)",
               {0, 1, -1, 2});
  const std::vector<int> sizes = poolSizes(g.c);
  TExpectedSFS joint = accumulators(sw, g.c, false);
  TExpectedSFS multi = accumulators(sw, g.c, true);
  accumulate(joint, g.c.tree);
  accumulate(multi, g.c.tree);
  const int N = g.c.tree.numTips;
  for (bool maf : {false, true}) {
    std::vector<std::vector<double>> single(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) single[i].assign(i + 1, 0.0);
    double multiSingle = 0;
    for (const sfstest::TBranch& b : sfstest::enumerateBranches(g.c.tree, 3)) {
      if (maf && 2 * b.tipsBelow == N) continue;
      if (b.tipsBelow == 1 || (maf && b.tipsBelow == N - 1)) multiSingle += b.length;
      const auto placed = sfstest::placements(b, sizes, N, maf)[0].first;
      for (std::size_t i = 0; i < sizes.size(); ++i)
        for (std::size_t j = 0; j <= i; ++j)
          if ((i == j ? placed[i] : placed[i] + placed[j]) == 1) single[i][j] += b.length;
    }
    const AFS& a = maf ? joint.expMAF : joint.expDAF;
    EXPECT_EQ(a.singletonLength, single) << (maf ? "MAF" : "DAF");
    const multiSFS& m = maf ? multi.expMultiMAF : multi.expMultiDAF;
    // Without pool, a tip of deme 2 is still a singleton branch of the multidimensional
    // DAF spectrum (it is a tip); the MAF test is on the whole sample.
    EXPECT_EQ(static_cast<double>(m.totSingletonLength), multiSingle) << (maf ? "MAF" : "DAF");
  }
}

TEST(ExpectedSFS, AscertainedSpectraHoldOnlyBranchesPolymorphicInThePanel) {
  TRunSwitches sw;
  sw.SNPascertainment = true;
  sw.ascertainedDeme = 0;
  TGenealogy g("(((0:0.5,1:0.5):0.75,2:1.25):1,((1:0.25,3:0.25):1.5,(0:1,0:1):0.75):0.5)",
               {0, 1, -1, 2});
  const std::vector<int> sizes = poolSizes(g.c);
  const double whole = g.c.tree.root->calcTreeSizeC();
  for (int panel : {1, 2, 3}) {
    sw.ascertainedSize = panel;
    // Naive: a branch is ascertained when it holds some but not all panel genes.
    std::vector<const TNode*> panelGenes;
    for (int i = 0; i < panel; ++i) panelGenes.push_back(g.c.demes[0].sampledNodes[i]);
    sfstest::TNaiveSpectra naive = sfstest::naiveSpectra(g.c.tree, sizes, false);
    for (auto& [key, v] : naive.joint) v.assign(v.size(), 0.0);
    naive.multi.assign(naive.multi.size(), 0.0);
    double ascertained = 0;
    for (int i = 0; i < g.c.tree.numTips + g.c.tree.numCoalescences; ++i) {
      const TNode& n = g.c.tree.nodes[std::size_t(i)];
      if (!n.ancestor) continue;
      int below = 0;
      for (const TNode* gene : panelGenes)
        for (const TNode* a = gene; a; a = a->ancestor) below += a == &n;
      if (below == 0 || below == panel) continue;
      ascertained += n.ancestor->time - n.time;
    }
    TExpectedSFS acc = accumulators(sw, g.c, true);
    acc.updateExpAFSAscForDNASNPs(g.c);
    acc.updateExpAFSAscForDNASNPs(g.c);  // a second genealogy adds to the tree length
    EXPECT_DOUBLE_EQ(acc.ascTreeLength, ascertained) << "panel of " << panel;
    EXPECT_DOUBLE_EQ(static_cast<double>(acc.expMultiDAF.totTreeLength), 2 * whole);
    double mass = 0;
    for (double x : acc.expMultiDAF.sfs) mass += x;
    EXPECT_DOUBLE_EQ(mass, 2 * ascertained) << "panel of " << panel;
    if (panel == 1) {
      EXPECT_EQ(mass, 0.0);
    }
    TExpectedSFS joint = accumulators(sw, g.c, false);
    joint.updateExpAFSAscForDNASNPs(g.c);
    EXPECT_DOUBLE_EQ(joint.expDAF.pop(0).sum(), ascertained);
    EXPECT_DOUBLE_EQ(joint.expMAF(2, 1).sum(), ascertained);
    if (panel == 2) {
      // Relative values of ascertained spectra: each spectrum by its own mass.
      joint.setRelativeValues(nullptr);
      EXPECT_DOUBLE_EQ(joint.expDAF.pop(1).sum(), 1.0);
      EXPECT_DOUBLE_EQ(joint.expDAF(2, 0).sum(), 1.0);
    }
  }
}

TEST(ExpectedSFS, ValidEntriesWithoutExpectedMassAreFlooredBeforeTheLikelihood) {
  TRunSwitches sw;
  TGenealogy g("((0:1,0:1):1,1:2)", {0, 1});
  TExpectedSFS acc = accumulators(sw, g.c, true);
  accumulate(acc, g.c.tree);
  multiSFS observed(sw, g.c, false);
  observed.sfs = {10, 3, 2, 1, 0.5, 0};  // entry 3 (1, 1): observed but never expected
  acc.expMultiDAF.setSFSRelativeValuesAndComputeMinSFS(&observed);
  const double g8 = 1 / (1 + 1e-8);
  EXPECT_DOUBLE_EQ(acc.expMultiDAF.sfs[1], 0.4 * g8);
  EXPECT_DOUBLE_EQ(acc.expMultiDAF.sfs[2], 0.4 * g8);
  EXPECT_DOUBLE_EQ(acc.expMultiDAF.sfs[3], 1e-8 * g8);
  EXPECT_DOUBLE_EQ(acc.expMultiDAF.pooledInvalidMass, 0.2);  // entry 4, seen 0.5 times
  EXPECT_EQ(acc.expMultiDAF.sfs[5], 0.0);
}

TEST(ExpectedSFS, InbreedingCoalescesEachIndividualAndUpdatesTheSpectra) {
  TRunSwitches sw;
  coaltest::TEngine e(coaltest::TModel({1000}, {4}).withInbreeding({1.0}).withPools({0}), 5);
  ASSERT_TRUE(e.built);
  TExpectedSFS acc = accumulators(sw, e.demes, false);
  TDeme& deme = e.demes.demes[0];
  ASSERT_EQ(deme.numLineages, 4);
  EXPECT_EQ(implementInbreedingAndUpdateSFS(deme, e.demes, 0.0, acc), 2);
  ASSERT_EQ(deme.numLineages, 2);
  EXPECT_EQ(e.demes.numRemainingLineages, 2);
  // Lineage order: the new node of individual 0, then that of individual 1.
  const TNode* first = deme.VNL[0];
  const TNode* second = deme.VNL[1];
  EXPECT_EQ(first->desc1, deme.sampledNodes[0]);
  EXPECT_EQ(first->desc2, deme.sampledNodes[1]);
  EXPECT_EQ(second->desc1, deme.sampledNodes[2]);
  EXPECT_EQ(second->desc2, deme.sampledNodes[3]);
  EXPECT_EQ(acc.numDescSFS[std::size_t(first->nodeIndex)], 2);
  EXPECT_EQ(acc.numDescSFS[std::size_t(second->nodeIndex)], 2);
  // All four branches end at time 0: no length, but every class stays finite.
  EXPECT_EQ(static_cast<double>(acc.expDAF.totTreeLength), 0.0);

  // The set-up refuses an odd sample with inbreeding; a later lineage creation can
  // still bring one.
  coaltest::TEngine odd(coaltest::TModel({1000}, {4}).withInbreeding({1.0}).withPools({0}), 5);
  ASSERT_TRUE(odd.built);
  MY_TArrayAsVector<int> three;
  three.Add(3);
  ASSERT_TRUE(odd.demes.create_lineagesNoRec(three, 0));
  TExpectedSFS acc3 = accumulators(sw, odd.demes, false);
  testing::internal::CaptureStderr();
  EXPECT_EQ(implementInbreedingAndUpdateSFS(odd.demes.demes[0], odd.demes, 0.0, acc3), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Impossible to simulate inbreeding with odd number of genes in sample0\n");
}

}  // namespace
