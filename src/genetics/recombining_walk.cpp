// The walk along a recombining chromosome: between adjacent sites, recombination
// points drawn on the genealogy in force make the next genealogy (by replay of the
// previous one); mutations of every site are placed on the genealogy of that site.
// DNA blocks jump from one recombination to the next and place mutations on whole
// stretches at once.
#include "genetics/recombining_walk.h"

#include <algorithm>
#include <cmath>

#include "coalescent/engine_message.h"
#include "genetics/batch_reports.h"
#include "genetics/mutation_placer.h"
#include "model/sim_settings.h"

namespace {

double treeLength(const TTree& tree) {
  return tree.root ? tree.root->calcTreeSizeC() : 0.0;
}

const char* mrcaTypeName(DataType type) {
  switch (type) {
    case MICROSAT:
      return "MICROSAT";
    case STANDARD:
      return "STANDARD";
    case SNP:
      return "SNP";
    default:
      return "DNA";
  }
}

void reportUnchangedGenealogy(const TTree& tree, int64_t pos, bool consoleOutput) {
  if (!consoleOutput) return;
  writeConsoleMessage(messageText(
      "MRCA time on tree at locus ", pos, ": ",
      static_cast<int64_t>(tree.root->time * TDemeCollection::CTTimeUnit), "\t(0 recs)\n"));
}

}  // namespace

bool TRecombiningWalk::simulateRecombiningChrom(const TSimSettings& settings, int s, int chrom) {
  TDemeCollection& c = collection;
  c.isRecombining = true;
  const int result = c.buildFirstTreeForRecCT(chrom, switches.consoleOutput);
  c.isRecombining = false;
  if (result != TDemeCollection::kMRCAFound) return false;
  c.isRecombining = true;
  if (!startPainting(settings, chrom)) return false;
  bool ok = sprinkleMutationsRec(settings, s);
  c.isRecombining = false;
  ok = painting.close() && ok;
  return ok;
}

bool TRecombiningWalk::sprinkleMutationsRec(const TSimSettings& settings, int s) {
  placer.numMutsInSegment = 0;
  genealogyStart = 0;
  treePending = switches.outputTree && !settings.differentChromStructures;
  std::fill(placer.numMutOnBranch.begin(), placer.numMutOnBranch.end(), 0);
  const bool ok = buildNextRecTreesCT(settings, s, 0);
  if (ok) writePendingTree();
  if (switches.consoleOutput) writeConsoleMessage("\n");
  return ok;
}

bool TRecombiningWalk::buildNextRecTreesCT(const TSimSettings& settings, int s, int firstBlock) {
  const MY_TArrayAsVector<TBlock>& blocks = settings.blocks[static_cast<std::size_t>(s)];
  for (int b = firstBlock; b < blocks.GetItemsInContainer(); ++b) {
    const TBlock& block = blocks[b];
    if (block.numSites <= 0) continue;
    if (block.firstPos > 0 && !recombineBetweenSites(settings, block.leftRecRate, block.firstPos))
      return false;
    if (block.dataType == MICROSAT || block.dataType == STANDARD) {
      for (int64_t p = block.firstPos; p <= block.lastPos; ++p) {
        if (p > block.firstPos && !recombineBetweenSites(settings, block.recRate, p)) return false;
        int64_t m = 0;
        const bool placed = block.dataType == MICROSAT
                                ? placer.sprinkleMicrosatMutationsRec(p, block, m)
                                : placer.sprinkleStandardMutationsRec(p, block, m);
        if (!placed) return false;
        placer.numMutsInSegment += m;
        reports.appendRecMRCALine(p, p + 1, mrcaTypeName(block.dataType), m);
      }
    } else {
      // DNA, and RFLP blocks, which carry no mutation but still recombine.
      int64_t m = 0;
      if (!sprinkleDNAMutationsRec(settings, block, m)) return false;
    }
  }
  return true;
}

bool TRecombiningWalk::recombineBetweenSites(const TSimSettings& settings, double rate,
                                             int64_t pos) {
  const TTree& tree = collection.tree;
  const double length = treeLength(tree);
  const double mean = TDemeCollection::CTTimeUnit * rate * length;
  const int k = mean > 0 ? static_cast<int>(random().PoissonDistributionValue(mean)) : 0;
  if (k == 0) {
    reportUnchangedGenealogy(tree, pos, switches.consoleOutput);
    return true;
  }
  collection.tree.locateRecombinationsOnTreeC(k, length, collection);
  return startNewGenealogy(settings, pos);
}

bool TRecombiningWalk::startNewGenealogy(const TSimSettings& settings, int64_t pos) {
  TDemeCollection& c = collection;
  if (c.tree.numRecs == 0) {
    // No point could be placed (rounding): the genealogy stays (message written).
    c.replayBuildTreeWithRecs(pos, placer.curChrom, switches.consoleOutput);
    return true;
  }
  writePendingTree();
  if (c.replayBuildTreeWithRecs(pos, placer.curChrom, switches.consoleOutput) !=
      TDemeCollection::kMRCAFound)
    return false;
  genealogyStart = pos;
  treePending = switches.outputTree && !settings.differentChromStructures;
  std::fill(placer.numMutOnBranch.begin(), placer.numMutOnBranch.end(), 0);
  return paintChromosome(pos);
}

void TRecombiningWalk::writePendingTree() {
  if (!treePending) return;
  reports.appendPAUPTrees(genealogyStart);
  treePending = false;
}

bool TRecombiningWalk::sprinkleDNAMutationsRec(const TSimSettings& settings, const TBlock& block,
                                               int64_t& numMuts) {
  numMuts = 0;
  const double r = block.recRate;
  const bool mutates = block.dataType == DNA;
  int64_t pos = block.firstPos;
  int64_t n = block.numSites;  // sites from pos to the end of the block
  // The mutations of sites [first, end) on the genealogy in force, and their report line.
  auto placeStretch = [&](int64_t first, int64_t end, int64_t lineEnd) {
    if (!mutates) return true;
    int64_t m = 0;
    if (!placer.sprinkleDNAMutationsNoRec(first, end, block.mutRate, block.transitionRate,
                                          placer.curTreeLength, m, true))
      return false;
    numMuts += m;
    reports.appendRecMRCALine(first, lineEnd, "DNA", m);
    return true;
  };
  // Each genealogy is laid out once: its walk gives the length, places the
  // mutations of its stretch and the recombination point that ends the stretch.
  placer.curTreeLength = placer.layOutGenealogy();
  while (r > 0) {
    // Expected recombinations between two adjacent sites under this genealogy (its
    // length in whole generations).
    const double t = std::floor(placer.curTreeLength * TDemeCollection::CTTimeUnit) * r;
    if (t < 1) {
      // Distance to the next recombination, geometric: the sites in between share
      // the genealogy.
      const double logU = random().logNormalizedFlatDistributionValue();
      const double a = std::floor(logU / std::log1p(-t)) + 1;
      if (!(a < static_cast<double>(n))) break;
      const auto jump = static_cast<int64_t>(a);
      if (!placeStretch(pos, pos + jump, pos + jump)) return false;
      pos += jump;
      n -= jump;
      collection.tree.locateRecombinationsOnWalk(1, placer.walkOrder(), placer.walkLengths(),
                                                 collection);
      if (!startNewGenealogy(settings, pos)) return false;
    } else {
      if (n <= 1) break;
      if (!placeStretch(pos, pos + 1, pos + 1)) return false;
      ++pos;
      --n;
      if (!recombineBetweenSites(settings, r, pos)) return false;
    }
    placer.curTreeLength = placer.layOutGenealogy();
  }
  // The rest of the block on the genealogy in force; its line ends at the last site.
  return placeStretch(pos, block.lastPos + 1, block.lastPos);
}

bool TRecombiningWalk::startPainting(const TSimSettings& settings, int chrom) {
  if (!collection.printChromAdmOrigins) return true;
  return painting.start(settings, collection, chrom, reports.simulationNumber) &&
         paintChromosome(0);
}

bool TRecombiningWalk::paintChromosome(int64_t pos) {
  if (!painting.active()) return true;
  return painting.printPaintedChromosomes(collection, pos);
}
