// One batch of a simulation: a worker copy of the main deme collection and its data
// simulate a run of consecutive chromosomes, and the results are merged in batch order.
#include <algorithm>
#include <iostream>
#include <sstream>

#include "foundation/interruption.h"
#include "genetics/batch_data.h"
#include "genetics/mrca_report.h"
#include "model/sim_settings.h"

void TBatchData::startSimulation(TSiteLists& sites, int batch, const std::string& directory) {
  workingDirectory = directory;
  polSitesInfo = &sites;
  curPolSitesInfo = nullptr;
  batchIndex = batch;
  totNumSites = 0;
  totNumPolymSites = 0;
  ascertainedSites.Flush();
  usesTempFiles = false;
  tempStoreFailed = false;
  flushCount = 0;
  chromNumSites.clear();
  chromNumPolymSites.clear();
  ReserveLoci(0);  // one empty locus list per deme
  trueTreesText.clear();
  mutTreesText.clear();
  mrcaText.clear();
  collection.recPositions.clear();
  collection.totNumRecs = 0;
}

namespace {

// Growth step of the node state arrays and the site list of a chromosome: a fifth of
// its sites (a tenth when it recombines), never above the in-memory limit.
int stateArrayStep(int64_t numSites, bool recombining, int64_t limit) {
  int64_t step = numSites / (recombining ? 10 : 5);
  if (limit > 0) step = std::min(step, limit);
  return static_cast<int>(std::min<int64_t>(step, 1 << 30));
}

// One line of a NEXUS trees block: the genealogy below `root` named after the
// simulation, the tree and the position of its first site.
void appendNexusTree(std::string& text, const char* kind, int sim, int tree, int64_t position,
                     const TNode& root, tree_output_type type, const int64_t* mutationsPerNode) {
  std::ostringstream line;
  line << "\ttree " << kind << "_tree_" << sim << "_" << tree << "_pos_" << position << " = [&U] ";
  root.print_tree_structure(line, type, mutationsPerNode);
  text += line.str();
}

void reportTreeFailure(int c) {
#pragma omp critical
  std::cerr << "Unable to build coalescent tree for chromosome " << c << std::endl;
}

}  // namespace

bool TBatchData::simulateIndependentChroms(int /*simIndex*/, int first, int end,
                                           const TSimSettings& settings) {
  TDemeCollection& c = collection;
  // The per-chromosome counts and locus matrices of a batch hold its own chromosomes only.
  const std::size_t numChroms = static_cast<std::size_t>(std::max(end - first, 0));
  chromNumSites.assign(numChroms, 0);
  chromNumPolymSites.assign(numChroms, 0);
  storeFirstChrom = first;
  const bool writeTrees = switches.outputTree && !settings.differentChromStructures;
  for (int chrom = first; chrom < end; ++chrom) {
    // A stop request abandons the simulation between two chromosomes.
    if (interruptionRequested()) return false;
    const int s = settings.differentChromStructures ? chrom : 0;
    curChrom = chrom;
    curPolSitesInfo = &(*polSitesInfo)[static_cast<std::size_t>(chrom)];
    const int64_t numSites = settings.totNumSites[static_cast<std::size_t>(s)];
    c.numSites = numSites;
    c.tree.numSites = numSites;
    flushCount = 0;
    treeCounter = 0;
    resetNodePolymSites();

    if (settings.totRecRate[static_cast<std::size_t>(s)] != 0) {
      const int step = stateArrayStep(numSites, true, switches.numPolSitesToKeepInMemory);
      resetStepPolymSites(step);
      curPolSitesInfo->delta = step;
      if (!simulateRecombiningChrom(settings, s, chrom)) {
        if (c.tree.root == nullptr || c.stopped()) reportTreeFailure(chrom);
        return false;
      }
    } else {
      int result = c.buildTreeNoRecContinousTime();
      if (result != TDemeCollection::kMRCAFound) {
        reportTreeFailure(chrom);
        return false;
      }
      const int step = stateArrayStep(numSites, false, switches.numPolSitesToKeepInMemory);
      resetStepPolymSites(step);
      curPolSitesInfo->delta = step;
      numMutsInSegment = 0;
      if (!sprinkleMutationsNoRec(settings, s, chrom)) return false;
      if (switches.recordMRCAs) appendNoRecMRCALine(mrcaText, *this, chrom);
      if (writeTrees) appendPAUPTrees(0, settings.simulationCounter);
    }

    const std::size_t own = static_cast<std::size_t>(chrom - first);
    chromNumSites[own] = numSites;
    totNumSites += numSites;
    // Once this batch writes to its files, every chromosome it finishes goes there too.
    if (!usesTempFiles)
      writeLocusDataToArrayNew();
    else if (polymSites.numColumns() > 0)
      writePolymLociToTempFiles();
    const int64_t polym = curPolSitesInfo->GetItemsInContainer();
    chromNumPolymSites[own] = polym;
    totNumPolymSites += polym;
    c.reset(settings.demeSizes, settings.growthRates);
    // A temporary file that could not be written (disk full) loses the data set.
    if (tempStoreFailed) return false;
  }
  return true;
}

void TBatchData::collectSimulatedDataInBatch(TBatchData& batch, int first, int end) {
  totNumSites += std::max(batch.totNumSites, batch.totNumPolymSites);
  totNumPolymSites += batch.totNumPolymSites;
  for (int c = first; c < end; ++c) {
    const std::size_t own = static_cast<std::size_t>(c - batch.storeFirstChrom);
    chromNumSites[static_cast<std::size_t>(c)] = batch.chromNumSites[own];
    chromNumPolymSites[static_cast<std::size_t>(c)] = batch.chromNumPolymSites[own];
  }
  if (usesTempFiles) {
    appendBatchToTempFiles(batch);
  } else {
    for (std::size_t d = 0; d < loci.size(); ++d) {
      if (collection.demes[d].sampleSize == 0) continue;
      for (auto& matrix : batch.loci[d].items) loci[d].Add(std::move(matrix));
      batch.loci[d].FlushFast();
    }
  }
  for (int i = 0; i < batch.ascertainedSites.GetItemsInContainer(); ++i)
    ascertainedSites.Add(batch.ascertainedSites[i]);
  const std::vector<TRecPosInfo>& recs = batch.collection.recPositions;
  collection.recPositions.insert(collection.recPositions.end(), recs.begin(), recs.end());
  collection.totNumRecs += batch.collection.totNumRecs;
}

void TBatchData::appendPAUPTrees(int64_t position, int simulationCounter) {
  const TNode* root = collection.tree.root;
  if (root == nullptr) return;
  ++treeCounter;
  appendNexusTree(trueTreesText, "NumGen", simulationCounter, treeCounter, position, *root,
                  NUM_GENERATIONS, nullptr);
  appendNexusTree(mutTreesText, "NumMut", simulationCounter, treeCounter, position, *root,
                  NUM_MUTATIONS, numMutOnBranch.data());
}
