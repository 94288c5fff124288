// One batch of a simulation: a worker copy of the main deme collection simulates a
// run of consecutive chromosomes, and its results are merged back in batch order.
#include <algorithm>
#include <iostream>

#include "coalescent/deme_collection.h"
#include "genetics/mrca_report.h"
#include "model/sim_settings.h"

void TDemeCollection::copyEssentialStuffForSimulGeneticDataInThreads(const TDemeCollection& main) {
  *this = main;
  totNumSites = 0;
  totNumPolymSites = 0;
  ascertainedSites.Flush();
  usesTempFiles = false;
  flushCount = 0;
  trueTreesText.clear();
  mutTreesText.clear();
  mrcaText.clear();
}

namespace {

// Growth step of the node state arrays and the site list of a chromosome: a fifth of
// its sites (a tenth when it recombines), never above the in-memory limit.
int stateArrayStep(int64_t numSites, bool recombining) {
  int64_t step = numSites / (recombining ? 10 : 5);
  int64_t limit = TSimSettings::numPolSitesToKeepInMemory;
  if (limit > 0) step = std::min(step, limit);
  return static_cast<int>(std::min<int64_t>(step, 1 << 30));
}

void reportTreeFailure(int c) {
#pragma omp critical
  std::cerr << "Unable to build coalescent tree for chromosome " << c << std::endl;
}

}  // namespace

bool TDemeCollection::simulateIndependentChroms(int /*simIndex*/, int first, int end,
                                                const TSimSettings& settings) {
  const int numChroms = settings.numIndependentChroms;
  chromNumSites.assign(static_cast<std::size_t>(numChroms), 0);
  chromNumPolymSites.assign(static_cast<std::size_t>(numChroms), 0);
  storeFirstChrom = first;
  const bool writeTrees = TSimSettings::outputTree && !settings.differentChromStructures;
  for (int c = first; c < end; ++c) {
    const int s = settings.differentChromStructures ? c : 0;
    curChrom = c;
    curPolSitesInfo = &polSitesInfo[static_cast<std::size_t>(c)];
    numSites = settings.totNumSites[static_cast<std::size_t>(s)];
    tree.numSites = numSites;
    flushCount = 0;
    treeCounter = 0;
    tree.resetNodePolymSites();

    int result = buildTreeNoRecContinousTime();
    if (result != kMRCAFound) {
      reportTreeFailure(c);
      return false;
    }
    const int step = stateArrayStep(numSites, false);
    tree.resetStepPolymSites(step);
    curPolSitesInfo->delta = step;
    numMutsInSegment = 0;
    if (!sprinkleMutationsNoRec(settings, s, c)) return false;
    if (TSimSettings::recordMRCAs) appendNoRecMRCALine(mrcaText, *this, c);
    if (writeTrees) settings.writePAUPTrees(0, *this);

    chromNumSites[static_cast<std::size_t>(c)] = numSites;
    totNumSites += numSites;
    // Once this batch writes to its files, every chromosome it finishes goes there too.
    if (!usesTempFiles)
      writeLocusDataToArrayNew();
    else if (tree.root->polymSites.size() > 0)
      writePolymLociToTempFiles();
    const int64_t polym = curPolSitesInfo->GetItemsInContainer();
    chromNumPolymSites[static_cast<std::size_t>(c)] = polym;
    totNumPolymSites += polym;
    reset(settings.demeSizes, settings.growthRates);
  }
  return true;
}

void TDemeCollection::collectSimulatedDataInBatch(TDemeCollection& batch, int first, int end) {
  totNumSites += std::max(batch.totNumSites, batch.totNumPolymSites);
  totNumPolymSites += batch.totNumPolymSites;
  for (int c = first; c < end; ++c) {
    chromNumSites[static_cast<std::size_t>(c)] = batch.chromNumSites[static_cast<std::size_t>(c)];
    chromNumPolymSites[static_cast<std::size_t>(c)] =
        batch.chromNumPolymSites[static_cast<std::size_t>(c)];
  }
  if (usesTempFiles) {
    appendBatchToTempFiles(batch);
  } else {
    for (int d = 0; d < numDemes; ++d) {
      TDeme& deme = demes[static_cast<std::size_t>(d)];
      if (deme.sampleSize == 0) continue;
      for (auto& matrix : batch.demes[static_cast<std::size_t>(d)].loci.items)
        deme.loci.Add(std::move(matrix));
      batch.demes[static_cast<std::size_t>(d)].loci.FlushFast();
    }
  }
  for (int i = 0; i < batch.ascertainedSites.GetItemsInContainer(); ++i)
    ascertainedSites.Add(batch.ascertainedSites[i]);
}
