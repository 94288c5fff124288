// A batch of a simulation: a worker copy of the main deme collection and its data
// simulate a run of consecutive chromosomes, and the results are merged in batch order.
#include <algorithm>
#include <iostream>

#include "foundation/interruption.h"
#include "genetics/batch_data.h"
#include "model/sim_settings.h"

TBatchData::TBatchData(TDemeCollection& genealogy, const TRunSwitches& runSwitches)
    : collection(genealogy),
      switches(runSwitches),
      placer(genealogy, runSwitches),
      locusStore(genealogy, placer.polymSites),
      tempFiles(genealogy, runSwitches, placer, locusStore),
      ascertainment(genealogy, runSwitches, locusStore),
      reports(genealogy, runSwitches, placer.numMutOnBranch),
      recWalk(genealogy, runSwitches, placer, reports) {
  placer.overflow = &tempFiles;
}

void TBatchData::startSimulation(TSiteLists& sites, int batch, const std::string& directory) {
  tempFiles.start(directory, batch);
  locusStore.polSitesInfo = &sites;
  placer.curPolSitesInfo = nullptr;
  totNumSites = 0;
  totNumPolymSites = 0;
  ascertainment.ascertainedSites.Flush();
  chromNumSites.clear();
  chromNumPolymSites.clear();
  locusStore.ReserveLoci(0);  // one empty locus list per deme
  reports.clear();
  collection.recPositions.clear();
  collection.totNumRecs = 0;
}

namespace {

// Growth step of the site list of a chromosome: a fifth of its sites (a tenth when it
// recombines), never above the in-memory limit.
int siteListStep(int64_t numSites, bool recombining, int64_t limit) {
  int64_t step = numSites / (recombining ? 10 : 5);
  if (limit > 0) step = std::min(step, limit);
  return static_cast<int>(std::min<int64_t>(step, 1 << 30));
}

void reportTreeFailure(int c) {
#pragma omp critical
  std::cerr << "Unable to build coalescent tree for chromosome " << c << std::endl;
}

}  // namespace

bool TBatchData::simulateIndependentChroms(int simIndex, int first, int end,
                                           const TSimSettings& settings) {
  TDemeCollection& c = collection;
  // The per-chromosome counts and locus matrices of a batch hold its own chromosomes only.
  const std::size_t numChroms = static_cast<std::size_t>(std::max(end - first, 0));
  chromNumSites.assign(numChroms, 0);
  chromNumPolymSites.assign(numChroms, 0);
  locusStore.storeFirstChrom = first;
  reports.simulationNumber = simIndex + 1;
  const bool writeTrees = switches.outputTree && !settings.differentChromStructures;
  for (int chrom = first; chrom < end; ++chrom) {
    // A stop request, or another batch's failure, abandons the simulation between two
    // chromosomes.
    if (interruptionRequested() || (simulationFailed && *simulationFailed)) return false;
    const int s = settings.differentChromStructures ? chrom : 0;
    placer.curChrom = chrom;
    MY_TArrayAsVector<TPolymSiteInfo>& siteList =
        keepLocusData ? (*locusStore.polSitesInfo)[static_cast<std::size_t>(chrom)] : siteScratch;
    if (!keepLocusData) siteScratch.Flush();
    placer.curPolSitesInfo = &siteList;
    const int64_t numSites = settings.totNumSites[static_cast<std::size_t>(s)];
    c.numSites = numSites;
    c.tree.numSites = numSites;
    tempFiles.flushCount = 0;
    reports.treeCounter = 0;
    placer.resetNodePolymSites();

    if (settings.totRecRate[static_cast<std::size_t>(s)] != 0) {
      siteList.delta = siteListStep(numSites, true, switches.numPolSitesToKeepInMemory);
      if (!recWalk.simulateRecombiningChrom(settings, s, chrom)) {
        if (c.tree.root == nullptr || c.stopped()) reportTreeFailure(chrom);
        return false;
      }
    } else {
      int result = c.buildTreeNoRecContinousTime();
      if (result != TDemeCollection::kMRCAFound) {
        reportTreeFailure(chrom);
        return false;
      }
      siteList.delta = siteListStep(numSites, false, switches.numPolSitesToKeepInMemory);
      placer.numMutsInSegment = 0;
      if (!placer.sprinkleMutationsNoRec(settings, s, chrom)) return false;
      if (switches.recordMRCAs) reports.appendNoRecMRCALine(chrom, placer.numMutsInSegment);
      if (writeTrees) reports.appendPAUPTrees(0);
    }

    const std::size_t own = static_cast<std::size_t>(chrom - first);
    chromNumSites[own] = numSites;
    totNumSites += numSites;
    if (chromSink) chromSink->chromosomeFinished(*this, chrom);
    // Once this batch writes to its files, every chromosome it finishes goes there too.
    if (!tempFiles.usesTempFiles) {
      if (keepLocusData) locusStore.writeLocusDataToArrayNew();
    } else if (placer.numSitesInMemory() > 0) {
      tempFiles.writePolymLociToTempFiles();
    }
    const int64_t polym = siteList.GetItemsInContainer();
    chromNumPolymSites[own] = polym;
    totNumPolymSites += polym;
    c.reset(settings.demeSizes, settings.growthRates);
    // A temporary file that could not be written (disk full) loses the data set.
    if (tempFiles.tempStoreFailed) return false;
  }
  // The batch's chromosomes are captured, written or streamed: its node states are not
  // kept while the other batches run, so memory does not grow with the batch count.
  placer.polymSites.release();
  return true;
}

void TBatchData::startMerge(int numChroms, bool inTempFiles) {
  totNumSites = 0;
  totNumPolymSites = 0;
  chromNumSites.assign(static_cast<std::size_t>(numChroms), 0);
  chromNumPolymSites.assign(static_cast<std::size_t>(numChroms), 0);
  ascertainment.ascertainedSites.Flush();
  collection.recPositions.clear();
  collection.totNumRecs = 0;
  locusStore.ReserveLoci(numChroms);
  tempFiles.flushCount = 0;
  tempFiles.usesTempFiles = inTempFiles;
}

void TBatchData::collectSimulatedDataInBatch(TBatchData& batch, int first, int end) {
  totNumSites += std::max(batch.totNumSites, batch.totNumPolymSites);
  totNumPolymSites += batch.totNumPolymSites;
  for (int c = first; c < end; ++c) {
    const std::size_t own = static_cast<std::size_t>(c - batch.locusStore.storeFirstChrom);
    chromNumSites[static_cast<std::size_t>(c)] = batch.chromNumSites[own];
    chromNumPolymSites[static_cast<std::size_t>(c)] = batch.chromNumPolymSites[own];
  }
  if (tempFiles.usesTempFiles)
    tempFiles.appendBatchToTempFiles(batch.tempFiles);
  else
    locusStore.takeLoci(batch.locusStore);
  const MY_TArrayAsVector<int>& ascertained = batch.ascertainment.ascertainedSites;
  for (int i = 0; i < ascertained.GetItemsInContainer(); ++i)
    ascertainment.ascertainedSites.Add(ascertained[i]);
  const std::vector<TRecPosInfo>& recs = batch.collection.recPositions;
  collection.recPositions.insert(collection.recPositions.end(), recs.begin(), recs.end());
  collection.totNumRecs += batch.collection.totNumRecs;
}

void TBatchData::releaseSimulation() {
  locusStore.flushLoci();
  if (dataInTempFiles()) tempFiles.removeTempFiles();
  tempFiles.flushCount = 0;
}
