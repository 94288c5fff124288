// Spectrum containers: pools, the flat layout, folding, addition and singleton lists.
#include <gtest/gtest.h>

#include "sfs/afs.h"
#include "sfs/multi_sfs.h"
#include "sfs/sfs_pools.h"
#include "sfs_fixture.h"

namespace {

using sfstest::demesWithPools;

TEST(SpectrumPools, PoolSizesSumTheirDemesAndSkippedPoolsAreRefused) {
  TRunSwitches sw;
  std::vector<int> sizes;
  // Pool sizes are the sums of their demes' sample sizes: 4 + 2 for pool 0 and 3 for pool 1.
  ASSERT_TRUE(getSFSPoolSizes(demesWithPools({4, 2, 3}, {0, 0, 1}), sizes));
  EXPECT_EQ(sizes, (std::vector<int>{6, 3}));

  // A sampled deme outside every pool (sfspool on some demes only) counts nowhere.
  ASSERT_TRUE(getSFSPoolSizes(demesWithPools({2, 3}, {0, -1}), sizes));
  // sizes is refilled, not appended to: {6, 3} from the call above is replaced by {2}.
  EXPECT_EQ(sizes, (std::vector<int>{2}));

  testing::internal::CaptureStderr();
  // Pool numbers 0 and 2 leave pool 1 empty, so the sizes are refused.
  EXPECT_FALSE(getSFSPoolSizes(demesWithPools({2, 2}, {0, 2}), sizes));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error! in getSFSPoolSizes(): Missing sfs pools. Check input files\n");
}

TEST(SpectrumPools, FileIndicesAreDemesWithoutSfspoolAndPoolsWithIt) {
  TRunSwitches sw;
  TDemeCollection c = demesWithPools({0, 3, 2});
  std::vector<int> sizes;
  ASSERT_TRUE(getSFSPoolSizes(c, sizes));
  // Deme 0 samples no gene and gets no file index, so the indices are 1 and 2.
  EXPECT_EQ(sfsFileIndices(c), (std::vector<int>{1, 2}));
  // One pool given by sfspool on deme 2: the file carries the pool number.
  c = demesWithPools({0, 0, 5}, {-1, -1, 0});
  // With explicit sfspool, the index is the pool number 0 rather than deme 2.
  c.explicitSFSPools = true;
  ASSERT_TRUE(getSFSPoolSizes(c, sizes));
  EXPECT_EQ(sfsFileIndices(c), (std::vector<int>{0}));
}

TEST(MultiSFS, FlatLayoutHasTheLastPoolFastestAndComplementsAtTheOtherEnd) {
  TRunSwitches sw;
  multiSFS m(sw, demesWithPools({2, 3}), false);
  ASSERT_TRUE(m.created);
  // (2 + 1) * (3 + 1) = 12 entries. The multipliers are (4, 1), so (1, 2) is 4 + 2 = 6.
  EXPECT_EQ(m.totSFSEntries, 12);
  struct Case {
    std::vector<int> coord;
    int index;
  } cases[] = {{{0, 0}, 0}, {{1, 2}, 6}, {{1, 1}, 5}, {{2, 3}, 11}, {{0, 3}, 3}, {{2, 0}, 8}};
  for (const Case& k : cases) {
    EXPECT_EQ(m.flatIndex(k.coord), k.index);
    // The complement of (1, 2) is (1, 1), at index 5 = 11 - 6.
    std::vector<int> other{2 - k.coord[0], 3 - k.coord[1]};
    EXPECT_EQ(m.flatIndex(other), m.totSFSEntries - 1 - k.index);
  }
  TSFSCoord coord;
  coord.initDadiLikePooledSFS(m.sampSize);
  coord.coord = {1, 2};
  // Both increments reset the coordinate to zeros. The half increment adds 0.5 and the full one
  // adds 1 to entry 6, giving 1.5.
  m.incSFSHalfandReset_c(coord);
  EXPECT_EQ(coord.coord, (std::vector<int>{0, 0}));
  coord.coord = {1, 2};
  m.incSFSandReset_c(coord);
  EXPECT_EQ(m.sfs[6], 1.5);
}

TEST(SpectrumContainers, SpectraOfSeveralModelsKeepTheirOwnPools) {
  TRunSwitches sw;
  // Containers of one model made, then containers of another: each keeps the pools,
  // layout and singleton entries of the model it was made for.
  multiSFS first(sw, demesWithPools({2, 3}), false);
  AFS pairs(sw, false);
  ASSERT_TRUE(pairs.createArrays(demesWithPools({4, 2})));
  multiSFS second(sw, demesWithPools({1, 1, 4}), true);
  AFS pooled(sw, true);
  ASSERT_TRUE(pooled.createPooledArray(demesWithPools({3, 2, 1})));
  ASSERT_TRUE(first.created && second.created);

  EXPECT_EQ(first.sampSize, (std::vector<int>{2, 3}));
  EXPECT_EQ(second.sampSize, (std::vector<int>{1, 1, 4}));
  EXPECT_EQ(pairs.sampSize, (std::vector<int>{4, 2}));
  // The pooled container merges 3 + 2 + 1 into one pool of 6 and keeps one polymorphic-site count.
  EXPECT_EQ(pooled.sampSize, (std::vector<int>{6}));
  EXPECT_EQ(pairs.totObsNumPolymSites.size(), 2u);
  EXPECT_EQ(pooled.totObsNumPolymSites.size(), 1u);
  // Multipliers M = (4, 1) and (10, 5, 1).
  EXPECT_EQ(first.flatIndex({2, 1}), 9);
  EXPECT_EQ(second.flatIndex({1, 0, 3}), 13);
  EXPECT_EQ(first.findSingletonEntries(), (std::vector<int>{1, 4}));
  // The second model is MAF with N = 6. The one-gene entries (0,0,1), (0,1,0) and (1,0,0) are 1, 5
  // and 10. Their complements (1,1,3), (1,0,4) and (0,1,4) are 18, 14 and 9.
  EXPECT_EQ(second.findSingletonEntries(), (std::vector<int>{1, 5, 9, 10, 14, 18}));
  // A copy, and a sum into an empty container, keep the layout of the spectrum.
  multiSFS sum(sw, false);
  sum += first;
  EXPECT_EQ(sum.sampSize, first.sampSize);
  EXPECT_EQ(sum.flatIndex({2, 3}), 11);
  const multiSFS copy = second;
  EXPECT_EQ(copy.flatIndex({1, 1, 4}), 19);
}

TEST(MultiSFS, SpectraAboveFiveMillionEntriesAreRefusedWithoutWrapping) {
  TRunSwitches sw;
  // 32 pools of one gene: 2^32 entries, which would be 0 in 32-bit arithmetic.
  struct Case {
    int pools;
    const char* count;
  } cases[] = {{32, "(4294967296)"}, {23, "(8388608)"}};
  for (const Case& k : cases) {
    testing::internal::CaptureStderr();
    multiSFS m(sw, demesWithPools(std::vector<int>(std::size_t(k.pools), 1)), false);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(m.creationFailed);
    EXPECT_FALSE(m.created);
    EXPECT_TRUE(m.sfs.empty());
    EXPECT_NE(err.find(std::string("totSFSEntries ") + k.count + " is out of bounds [1;1e6]"),
              std::string::npos)
        << err;
    // After a failure, creationFailed stays set, and even a small layout is refused.
    EXPECT_FALSE(m.createSFSdadiLike(demesWithPools({1, 1})));  // a failure sticks
  }
}

TEST(AFS, FoldingKeepsTheMassOnTheMinorSideAndIsIdempotent) {
  struct Case {
    const char* name;
    int nRow, nCol;  // nCol 0: one pool's spectrum
    std::vector<double> before, after;
  } cases[] = {
      {"n = 5", 5, 0, {1, 2, 4, 8, 16, 32}, {33, 18, 12, 0, 0, 0}},
      {"n = 4", 4, 0, {1, 2, 4, 8, 16}, {17, 10, 4, 0, 0}},
      {"pair 2 x 2", 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 10, 5, 10, 5, 0, 5, 0, 0}},
      // Unequal sizes (N = 3): every cell below N / 2 takes its complement, nothing is lost.
      {"pair 2 x 1", 2, 1, {1, 2, 3, 4, 5, 6}, {7, 7, 7, 0, 0, 0}},
      {"pair 3 x 1", 3, 1, {1, 2, 3, 4, 5, 6, 7, 8}, {9, 9, 9, 4.5, 4.5, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    // A single spectrum is one column of n + 1 classes.
    TSFSTable t(k.nRow + 1, k.nCol == 0 ? 1 : k.nCol + 1);
    t.v = k.before;
    auto fold = [&] {
      if (k.nCol == 0)
        foldSpectrum(t, k.nRow);
      else
        foldJointSpectrum(t, k.nRow, k.nCol);
    };
    // The second fold must change nothing.
    fold();
    EXPECT_EQ(t.v, k.after) << k.name;
    fold();
    EXPECT_EQ(t.v, k.after) << k.name << " folded twice";
  }
}

TEST(AFS, AddingIntoAnEmptyContainerCopiesAndAddingSumsEntriesAndLengths) {
  TRunSwitches sw;
  TDemeCollection c = demesWithPools({2, 1});
  AFS other(sw, true);
  ASSERT_TRUE(other.createArrays(c));
  other.pop(0)[1] = 2.5;
  // other(1, 0) and sum(0, 1) below reach the same pair spectrum.
  other(1, 0)(1, 2) = 1.25;
  other.totTreeLength = 3;
  other.totSingletonLength = 1;
  AFS sum(sw, false);
  sum += other;
  // Adding into an empty container copies isMAF and the file tag, although sum was made as DAF.
  EXPECT_TRUE(sum.isMAF);
  EXPECT_EQ(sum.popFileTag, "_MAFpop");
  EXPECT_EQ(sum.jointSFS[1][0].v, other.jointSFS[1][0].v);
  EXPECT_EQ(sum.jointSFS[0][0].v, other.jointSFS[0][0].v);
  sum += other;
  EXPECT_EQ(sum(0, 1)(1, 2), 2.5);
  EXPECT_EQ(sum.pop(0)[1], 5.0);
  EXPECT_EQ(static_cast<double>(sum.totTreeLength), 6.0);
  EXPECT_EQ(static_cast<double>(sum.totSingletonLength), 2.0);

  multiSFS m(sw, c, false), empty(sw, false);
  m.sfs[4] = 0.5;
  m.totTreeLength = 2;
  empty += m;
  EXPECT_EQ(empty.sfs, m.sfs);
  // The empty multiSFS becomes created by taking m's layout.
  EXPECT_TRUE(empty.created);
  empty += m;
  EXPECT_EQ(empty.sfs[4], 1.0);
  EXPECT_EQ(static_cast<double>(empty.totTreeLength), 4.0);
}

TEST(MultiSFS, SingletonEntriesAreListedOnceEach) {
  TRunSwitches sw;
  struct Case {
    std::vector<int> sizes;
    bool maf;
    std::vector<int> entries;
  } cases[] = {
      {{1, 1}, false, {1, 2}},
      {{1, 1}, true, {1, 2}},  // pools of one gene: both ends are the
                               // same entries
      {{2, 2}, true, {1, 3, 5, 7}},
      {{2, 3}, false, {1, 4}},
      {{2}, true, {1}},
  };
  for (const Case& k : cases) {
    multiSFS m(sw, demesWithPools(k.sizes), k.maf);
    ASSERT_TRUE(m.created);
    m.identifySingletonEntries();
    EXPECT_EQ(m.singletonSFSEntriesCoord, k.entries);
  }
}

}  // namespace
