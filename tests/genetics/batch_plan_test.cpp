// Batch plans of a simulation's chromosomes and the static split of batches over threads.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "genetics/batch_plan.h"

namespace {

TEST(BatchPlan, ChromosomesOverBatches) {
  const struct {
    int chroms, batches;
    std::vector<int> start, end;
  } cases[] = {
      {5, 12, {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}},
      {25,
       12,
       {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22},
       {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 25}},
      {12, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {7, 1, {0}, {7}},
  };
  for (const auto& c : cases) {
    TBatchPlan plan(c.chroms, c.batches);
    EXPECT_EQ(plan.start, c.start) << c.chroms << " over " << c.batches;
    EXPECT_EQ(plan.end, c.end) << c.chroms << " over " << c.batches;
  }
}

TEST(BatchPlan, ThreadsGetContiguousRanges) {
  const struct {
    int batches, threads;
    std::vector<std::pair<int, int>> ranges;
  } cases[] = {
      {5, 3, {{0, 2}, {2, 4}, {4, 5}}},
      {12, 2, {{0, 6}, {6, 12}}},
      {2, 4, {{0, 1}, {1, 2}, {2, 2}, {2, 2}}},
  };
  for (const auto& c : cases) {
    for (int t = 0; t < c.threads; ++t) {
      int first = -1, last = -1;
      threadBatchRange(c.batches, c.threads, t, first, last);
      EXPECT_EQ(std::make_pair(first, last), c.ranges[static_cast<std::size_t>(t)])
          << c.batches << " batches, thread " << t << " of " << c.threads;
    }
  }
}

}  // namespace
