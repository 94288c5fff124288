// TAscertainmentPanel: SNP ascertainment on the panel of the first ascertainedSize genes
// of the ascertainment deme: the branches of a genealogy that lead to the panel, and the
// DNA sites of a simulation at which the panel differs.
#pragma once

#include <cstdint>
#include <vector>

#include "coalescent/deme_collection.h"
#include "foundation/array_as_vector.h"
#include "model/run_switches.h"

class TLocusStore;

class TAscertainmentPanel {
 public:
  // The panel of the run's switches among the genes of `genealogy`, whose sites are
  // read from `matrices`; all must outlive the panel.
  TAscertainmentPanel(const TDemeCollection& genealogy, const TRunSwitches& runSwitches,
                      const TLocusStore& matrices)
      : collection(genealogy), switches(runSwitches), locusStore(matrices) {}
  TAscertainmentPanel(const TAscertainmentPanel&) = delete;
  TAscertainmentPanel& operator=(const TAscertainmentPanel&) = delete;

  // --- branches of a genealogy ---------------------------------------------------------
  void resetBranchAscertainmentScores();
  // Scores the branches leading to the first ascertainedSize sampled genes of deme
  // ascertainedDeme and returns the panel's root (the genealogy root when the panel
  // is empty); scores must be zero beforehand (resetBranchAscertainmentScores).
  TNode* flagSNPAscertainedBranchesIndirectAccessToNodes();
  // Adds to ascTreeLength the branches (time units) of the nodes below `top` that lead
  // to the panel (non-zero ascScore), descending only into those.
  void computeAscertainedTreelength(const TNode* top);

  // --- sites of a simulation -------------------------------------------------------------
  // Fills ascertainedSites with the global indices (chromosome order, then site order)
  // of the DNA sites at which deme d's first ascertainedSize genes differ, among the
  // numPolymSites sites of the simulation.  False, with a message, only when an index
  // would not fit the list.
  bool flagSitesMeetingAscertainmentCondition(int d, int64_t numPolymSites);

  const TDemeCollection& collection;  // the genealogy and its sampled genes
  const TRunSwitches& switches;       // the run's switches: the panel and whether it applies
  const TLocusStore& locusStore;      // the locus matrices and site lists of a simulation

  std::vector<int> ascScore;                // per node: panel genes below it while marking
  double ascTreeLength = 0;                 // length (time units) of the branches to the panel
  MY_TArrayAsVector<int> ascertainedSites;  // global indices of ascertained sites
};
