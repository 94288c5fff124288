/*
 * Splits a simulation's chromosomes into contiguous batch ranges and picks how many threads run
 * them.
 */
#include "genetics/batch_plan.h"

#include <omp.h>

#include <algorithm>

TBatchPlan::TBatchPlan(int numChroms, int numBatches) {
  // No chromosomes leaves both vectors empty, so numBatches() is 0.
  if (numChroms <= 0) return;
  if (numBatches < 1) numBatches = 1;
  if (numChroms < numBatches) {
    for (int i = 0; i < numChroms; ++i) {
      start.push_back(i);
      end.push_back(i + 1);
    }
    return;
  }
  const int each = numChroms / numBatches;
  for (int i = 0; i < numBatches; ++i) {
    start.push_back(i * each);
    // The last batch takes the remainder: 10 chromosomes in 3 batches give [0,3), [3,6) and
    // [6,10).
    end.push_back(i == numBatches - 1 ? numChroms : (i + 1) * each);
  }
}

int batchThreads(int requested, int numBatches) {
  const int threads = requested > 0 ? requested : omp_get_max_threads();
  return std::max(1, std::min(threads, numBatches));
}
