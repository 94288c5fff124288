// Batch plans of a simulation's chromosomes.
#include <gtest/gtest.h>

#include <vector>

#include "genetics/batch_plan.h"

namespace {

// Each plan splits the chromosomes into contiguous ranges [start, end). With fewer chromosomes
// than batches, each batch gets one, so 5 over 12 gives 5 batches. For 25 over 12 every batch
// takes 2 and the last takes the remaining 3 (22 to 25).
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

}  // namespace
