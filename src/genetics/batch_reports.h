// TBatchReports: the report texts a batch keeps until the merge writes them in
// chromosome order: the NEXUS lines of its genealogies (-T) and its MRCA lines
// (--recordMRCA).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coalescent/deme_collection.h"
#include "model/run_switches.h"

class TBatchReports {
 public:
  // Reports on the genealogies of `genealogy`, whose branches carry the mutation counts
  // of `mutationsPerNode` (one per node); all must outlive the reports.
  TBatchReports(const TDemeCollection& genealogy, const TRunSwitches& runSwitches,
                const std::vector<int64_t>& mutationsPerNode)
      : collection(genealogy), switches(runSwitches), numMutOnBranch(mutationsPerNode) {}
  TBatchReports(const TBatchReports&) = delete;
  TBatchReports& operator=(const TBatchReports&) = delete;

  // Empties every text: start of a simulation.
  void clear();
  // Appends the current genealogy (whose first site is at `position`) to the kept tree
  // texts, named after the simulation number and the tree counter.
  void appendPAUPTrees(int64_t position);
  // The MRCA line of chromosome `chrom`, simulated without recombination on one
  // genealogy carrying numMuts mutations.
  void appendNoRecMRCALine(int chrom, int64_t numMuts);
  // The MRCA line of sites [begin, end) of a recombining chromosome (with --recordMRCA).
  void appendRecMRCALine(int64_t begin, int64_t end, const char* type, int64_t numMuts);

  const TDemeCollection& collection;           // the genealogy in force
  const TRunSwitches& switches;                // the run's switches, read-only
  const std::vector<int64_t>& numMutOnBranch;  // mutations on the branch above each node

  std::string trueTreesText;  // NEXUS tree lines, branch lengths in generations
  std::string mutTreesText;   // the same trees, branch lengths in mutations
  std::string mrcaText;       // lines of the MRCA report
  int treeCounter = 0;        // trees written for the current chromosome
  // The simulation these genealogies belong to, counted from 1 in its parameter set
  // (names the trees and the painting files).
  int simulationNumber = 0;
};
