/*
 * Computes the expected spectra of a parameter set by summing the branch lengths of numSims
 * genealogies, split into batches that run on OpenMP threads. Each thread keeps one worker, a
 * collection and accumulators, for all the batches it takes. A batch copies the main collection,
 * draws from its own batch generator, builds its genealogies one after another and fills the
 * worker's accumulators. An ordered section then adds those into expSFS. A batch that fails, runs
 * out of memory or is stopped leaves expSFS emptied and the computation false.
 */
#include "simulation/expected_sfs_simulator.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "foundation/interruption.h"
#include "genetics/batch_plan.h"

namespace {

// What one thread needs for a batch: a copy of the main collection and accumulators of
// the same shape.
struct TSFSBatchWorker {
  TSFSBatchWorker(const TRunSwitches& switches) : acc(switches) {}
  TDemeCollection demes;
  TExpectedSFS acc;
  // Set once the accumulators have been created on the main collection, so a thread creates them
  // at its first batch only and reuses them for its later batches.
  bool created = false;
};

enum class TBatchResult { done, failed, interrupted };

// The builder the model needs: growth (or spectra computed from the finished genealogy)
// takes the general one, constant sizes with or without migration the leaner ones.
int buildGenealogy(TDemeCollection& c, const TSimSettings& s) {
  const TRunSwitches& sw = s.switches;
  if (s.isPopGrowthInParFile || sw.SNPascertainment || sw.computePooledSFS)
    return c.buildTreeNoRecContinousTimeForFreqData();
  if (s.numMigMat > 0) return c.buildTreeNoRecContinousTimeForFreqDataMigrNoExpGrowth();
  return c.buildTreeNoRecContinousTimeForFreqDataNoMigrNoExpGrowth();
}

// A collection whose failures are tallied (a search trying values) leaves the report to
// the tally's owner.
void reportFailedGenealogy(const TSimSettings& s, const TDemeCollection& main, int batch) {
  // A tallied collection stays silent here; the batch still fails.
  if (main.failureTally) return;
#pragma omp critical
  {
    std::cerr << "Genealogy of batch " << batch + 1
              << " failed: the expected spectra of this parameter set cannot be computed"
              << std::endl;
    s.write_bad_param_file();
  }
}

// The genealogies [first, end) of one batch into the worker's accumulators.
TBatchResult runSFSBatch(TSFSBatchWorker& w, const TDemeCollection& main, const TSimSettings& s,
                         GlobalRandom& generator, int batch, int first, int end) {
  const TRunSwitches& sw = s.switches;
  TDemeCollection& c = w.demes;
  // Each batch starts from a fresh copy of the main collection, so its genealogies do not depend
  // on the batch this thread ran before.
  c = main;
  c.random = &generator;
  // Ascertained and pooled spectra come from the finished genealogy, the others from
  // every coalescence as it happens.
  const bool walk = sw.SNPascertainment || sw.computePooledSFS;
  // Without an observer, the coalescences add nothing while the genealogy is built; the spectrum
  // is read from the finished tree below instead.
  c.coalescenceObserver = walk ? nullptr : &w.acc;
  // The worker's accumulators are reused across batches, so without this reset the ordered
  // addition would count the earlier batches again.
  w.acc.reset();
  for (int g = first; g < end; ++g) {
    if (interruptionRequested()) return TBatchResult::interrupted;
    if (buildGenealogy(c, s) != TDemeCollection::kMRCAFound) {
      reportFailedGenealogy(s, main, batch);
      return TBatchResult::failed;
    }
    if (sw.SNPascertainment)
      w.acc.updateExpAFSAscForDNASNPs(c);
    else if (sw.computePooledSFS)
      w.acc.updateExpAFSForDNASNPs(c.tree);
    // With no descendant counts kept, rootCount falls back to numTips and the check below cannot
    // fire.
    const int rootCount = w.acc.numDescSFS.empty()
                              ? c.tree.numTips
                              : w.acc.numDescSFS[static_cast<std::size_t>(c.tree.root->nodeIndex)];
    if (rootCount != c.tree.numTips) {
#pragma omp critical
      std::cerr << "TSimSettings::generateTreeAndUpdateSFSFast: MRCA has a different number of "
                   "descendents ("
                << rootCount << ") than the sum of sample sizes (" << c.tree.numTips << ")\n"
                << std::endl;
    }
    // Restores the settings' deme sizes and growth rates before the next genealogy of the batch.
    c.reset(s.demeSizes, s.growthRates);
  }
  return TBatchResult::done;
}

TBatchResult runSFSBatchWithinMemory(TSFSBatchWorker& w, const TDemeCollection& main,
                                     const TSimSettings& s, GlobalRandom& generator, int batch,
                                     int first, int end) {
  // A memory failure in creating the accumulators or in running the batch ends up in the same
  // message and failure.
  try {
    if (!w.created) w.created = w.acc.create(main);
    if (w.created) return runSFSBatch(w, main, s, generator, batch, first, end);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
#pragma omp critical
  std::cerr << "Not enough memory for the genealogies of batch " << batch + 1 << std::endl;
  return TBatchResult::failed;
}

}  // namespace

TExpectedSFSSimulator::TExpectedSFSSimulator(TSimSettings& s, TBatchGenerators& generators)
    : settings(s), batchGenerators(generators), expSFS(s.switches) {}

bool TExpectedSFSSimulator::prepare() {
  return expSFS.create(demeCollection);
}

int TExpectedSFSSimulator::generateSFSPerSimulationNoRec(int numSims) {
  // Converts the result for callers that expect 1 for success and 0 for failure.
  return generateSFSPerSimulationVer2(numSims) ? 1 : 0;
}

void TExpectedSFSSimulator::resetActiveSFS() {
  // The first computation creates the accumulators; if that fails, nothing is reset.
  if (curEstimationNumber == 0 && !prepare()) return;
  const bool maf = settings.switches.compMAF;
  if (settings.switches.isMultiSFS) {
    multiSFS& m = maf ? expSFS.expMultiMAF : expSFS.expMultiDAF;
    if (m.created) m.resetSFS();
  } else {
    AFS& a = maf ? expSFS.expMAF : expSFS.expDAF;
    if (a.arraysCreated) a.resetArrays();
  }
}

bool TExpectedSFSSimulator::generateSFSPerSimulationVer2(int numSims) {
  ++curEstimationNumber;
  expSFS.reset();
  numGenealogies = 0;
  interrupted = false;
  const TBatchPlan plan(numSims, settings.switches.numBatches);
  const int numBatches = plan.numBatches();
  if (numBatches < 1) return false;
  // Batch b draws from batchGenerators[b], so every batch of the plan needs its own entry.
  if (static_cast<std::size_t>(numBatches) > batchGenerators.size()) {
    std::cerr << "The expected spectra need " << numBatches << " batch generators, "
              << batchGenerators.size() << " were given" << std::endl;
    return false;
  }
  const int threads = batchThreads(settings.switches.numThreads, numBatches);
  demeCollection.initialize_scaled_sizes();
  // Every batch overwrites its entry, so the default only matters if the loop is cut short.
  std::vector<TBatchResult> results(static_cast<std::size_t>(numBatches), TBatchResult::done);
  const TDemeCollection& main = demeCollection;
  const TSimSettings& s = settings;
  TExpectedSFS& master = expSFS;
  // Batch b runs on thread b mod T; the sums are added in batch order.
#pragma omp parallel num_threads(threads)
  {
    TSFSBatchWorker worker(s.switches);
#pragma omp for ordered schedule(static, 1)
    for (int b = 0; b < numBatches; ++b) {
      const std::size_t i = static_cast<std::size_t>(b);
      results[i] = runSFSBatchWithinMemory(worker, main, s, batchGenerators[i], b, plan.start[i],
                                           plan.end[i]);
#pragma omp ordered
      // A batch that finishes early waits here until all earlier batches have added, which keeps
      // the floating-point sums independent of the thread count.
      if (results[i] == TBatchResult::done) master += worker.acc;
    }
  }
  // Only the first batch that did not finish is looked at: interrupted is set only when that batch
  // was the stopped one.
  for (TBatchResult r : results) {
    if (r == TBatchResult::interrupted) interrupted = true;
    if (r != TBatchResult::done) {
      expSFS.reset();
      return false;
    }
  }
  // Set only on success; every failure path leaves it at zero.
  numGenealogies = numSims;
  return true;
}
