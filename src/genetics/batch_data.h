// TBatchData: the genetic data a batch of chromosomes (or the main collection after the
// merge of a simulation) adds to its genealogies, as the parts that each do one job:
// mutation placement and node states (TMutationPlacer), locus matrices and site lists
// (TLocusStore), temporary files (TTempFileStore), the walk along recombining
// chromosomes (TRecombiningWalk), the ascertainment panel (TAscertainmentPanel) and
// the report texts (TBatchReports).  It simulates the chromosomes of a batch and
// merges batches; the coalescent engine (TDemeCollection) knows nothing of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "coalescent/deme_collection.h"
#include "genetics/ascertainment_panel.h"
#include "genetics/batch_reports.h"
#include "genetics/chrom_sink.h"
#include "genetics/locus_store.h"
#include "genetics/mutation_placer.h"
#include "genetics/recombining_walk.h"
#include "genetics/temp_store.h"
#include "model/run_switches.h"

class TSimSettings;

class TBatchData {
 public:
  // The data annotate the genealogies of `genealogy` under the run's switches; both
  // must outlive them.
  TBatchData(TDemeCollection& genealogy, const TRunSwitches& runSwitches);
  TBatchData(const TBatchData&) = delete;
  TBatchData& operator=(const TBatchData&) = delete;

  // Empties everything a simulation fills and points at the simulation's site lists;
  // temporary files go under workingDirectory.
  void startSimulation(TSiteLists& sites, int batch, const std::string& workingDirectory);
  // Chromosomes [first, end): genealogy, mutations, locus matrices (or temporary
  // files), and the kept MRCA lines and trees when they are asked for; simIndex (from 0
  // in the parameter set) names the trees and painting files.
  bool simulateIndependentChroms(int simIndex, int first, int end, const TSimSettings& settings);
  // Empties the merged data of a simulation of numChroms chromosomes before its batches
  // are collected: into temporary files when inTempFiles (some batch wrote files), else
  // into locus matrices.
  void startMerge(int numChroms, bool inTempFiles);
  // Moves the results of a batch holding chromosomes [first, end) into these data:
  // into their temporary files when the merge started so, else into their matrices.
  void collectSimulatedDataInBatch(TBatchData& batch, int first, int end);
  // Frees the locus matrices and temporary files of a simulation whose files are written.
  void releaseSimulation();
  // The data of a simulation live in temporary files rather than in locus matrices.
  bool dataInTempFiles() const { return tempFiles.dataInTempFiles(); }

  TDemeCollection& collection;   // the engine whose genealogies these data annotate
  const TRunSwitches& switches;  // the run's switches, read-only
  // Set by the batch of the same simulation that failed (when the simulator gives one):
  // the other batches give up at their next chromosome, as on a stop request.
  const std::atomic<bool>* simulationFailed = nullptr;
  // Fed every chromosome the batch finishes (the VCF written as the batches run); none
  // when null.
  TChromSink* chromSink = nullptr;
  // Whether the locus matrices and site lists of finished chromosomes are kept for the
  // simulation's outputs.  When nothing reads them (the outputs are fed by chromSink
  // alone), a chromosome's sites go to siteScratch, reused from chromosome to
  // chromosome, and no matrix is captured: memory does not grow with the chromosomes.
  bool keepLocusData = true;

  // --- the parts, each reading the ones declared before it ---------------------------
  TMutationPlacer placer;             // node states and mutation placement
  TLocusStore locusStore;             // locus matrices per deme and the site lists
  TTempFileStore tempFiles;           // the states of very large data sets, in files
  TAscertainmentPanel ascertainment;  // the panel's branches and ascertained sites
  TBatchReports reports;              // trees and MRCA lines kept until the merge
  TRecombiningWalk recWalk;           // the walk along a recombining chromosome

  // Per chromosome from locusStore.storeFirstChrom on (a batch: its own chromosomes;
  // the main data: every chromosome of the simulation): numbers of sites and
  // polymorphic sites.
  std::vector<int64_t> chromNumSites;
  std::vector<int64_t> chromNumPolymSites;
  int64_t totNumSites = 0;  // over the chromosomes simulated or merged
  int64_t totNumPolymSites = 0;

 private:
  // The site list of the chromosome under way when keepLocusData is off.
  MY_TArrayAsVector<TPolymSiteInfo> siteScratch{-1, 16};
};
