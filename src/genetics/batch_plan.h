// TBatchPlan: how the independent chromosomes of a simulation are split into batches.
// Depends only on the counts, never on timing, so the random stream of every
// chromosome is the same whatever the number of threads.
#pragma once

#include <vector>

class TBatchPlan {
 public:
  // Fewer chromosomes than batches: one chromosome per batch.  Otherwise numBatches
  // batches of numChroms / numBatches chromosomes, the last one taking the remainder.
  TBatchPlan(int numChroms, int numBatches);

  int numBatches() const { return static_cast<int>(start.size()); }

  std::vector<int> start;  // first chromosome of each batch
  std::vector<int> end;    // one past its last chromosome
};

// The threads that run numBatches batches when -c asks for `requested` (0: as many as
// the thread library offers): at least one, never more than the batches.
int batchThreads(int requested, int numBatches);
