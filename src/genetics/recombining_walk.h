// TRecombiningWalk: a recombining chromosome simulated from its first site to its last:
// between adjacent sites, recombination points on the genealogy in force make the next
// genealogy, and every site's mutations are placed on the genealogy of that site.
#pragma once

#include <cstdint>

#include "coalescent/deme_collection.h"
#include "genetics/ancestry_painting.h"
#include "model/block.h"
#include "model/run_switches.h"

class TBatchReports;
class TMutationPlacer;
class TSimSettings;

class TRecombiningWalk {
 public:
  // The walk along the genealogies of `genealogy`, placing mutations with `mutations`
  // and keeping its trees and MRCA lines in `texts`; all must outlive the walk.
  TRecombiningWalk(TDemeCollection& genealogy, const TRunSwitches& runSwitches,
                   TMutationPlacer& mutations, TBatchReports& texts)
      : collection(genealogy), switches(runSwitches), placer(mutations), reports(texts) {}
  TRecombiningWalk(const TRecombiningWalk&) = delete;
  TRecombiningWalk& operator=(const TRecombiningWalk&) = delete;

  // Chromosome `chrom` of structure s: its first genealogy, then the walk along it.
  bool simulateRecombiningChrom(const TSimSettings& settings, int s, int chrom);
  // The walk over every block of structure s, from the first genealogy on.
  bool sprinkleMutationsRec(const TSimSettings& settings, int s);
  // The walk from block firstBlock on.
  bool buildNextRecTreesCT(const TSimSettings& settings, int s, int firstBlock);
  // A DNA (or RFLP) block: stretches of sites between recombinations, the distance to
  // the next recombination drawn directly; numMuts receives the mutations placed.
  bool sprinkleDNAMutationsRec(const TSimSettings& settings, const TBlock& block, int64_t& numMuts);
  // Recombination points between site pos - 1 and site pos at `rate` per generation;
  // when some fall on the genealogy, site pos gets a new one.
  bool recombineBetweenSites(const TSimSettings& settings, double rate, int64_t pos);
  // The genealogy of site pos from the points placed on the current one.
  bool startNewGenealogy(const TSimSettings& settings, int64_t pos);
  // The genealogy in force, named after its first site, to the kept trees (once).
  void writePendingTree();
  // Painting files of chromosome `chrom`, painted at site 0.
  bool startPainting(const TSimSettings& settings, int chrom);
  bool paintChromosome(int64_t pos);

  TDemeCollection& collection;   // the engine that rebuilds the genealogies
  const TRunSwitches& switches;  // the run's switches, read-only
  TMutationPlacer& placer;       // the mutations of every site, and the walk order
  TBatchReports& reports;        // the trees and MRCA lines of the chromosome

  int64_t genealogyStart = 0;  // first site of the genealogy in force
  bool treePending = false;    // that genealogy is still to be written to the trees
  TAncestryPainting painting;  // the painting files of the chromosome being walked

 private:
  GlobalRandom& random() { return *collection.random; }
};
