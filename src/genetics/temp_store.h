// TTempFileStore: the polymorphic-site store of very large data sets.  Beyond
// numPolSitesToKeepInMemory states per node, the sampled genes' states go as text to one
// temporary file per gene in the batch's directory, gathered at the merge in the main
// data's files in chromosome order.
#pragma once

#include <cstdint>
#include <string>

#include "coalescent/deme_collection.h"
#include "model/run_switches.h"

class TLocusStore;
class TMutationPlacer;

class TTempFileStore {
 public:
  // The files of the sampled genes of `genealogy`, whose states come from `states` (the
  // chromosome under way) and `matrices` (the chromosomes finished before the first
  // flush); all must outlive the store.
  TTempFileStore(const TDemeCollection& genealogy, const TRunSwitches& runSwitches,
                 const TMutationPlacer& states, TLocusStore& matrices)
      : collection(genealogy), switches(runSwitches), placer(states), locusStore(matrices) {}
  TTempFileStore(const TTempFileStore&) = delete;
  TTempFileStore& operator=(const TTempFileStore&) = delete;

  // Empty, for a simulation whose files go under directory, batch `batch`.
  void start(const std::string& directory, int batch);
  // Once a batch has written to its files, every chromosome it finishes goes there too,
  // so each file keeps chromosome order.  One flush: the states held in memory from
  // column numPolSitesToKeepInMemory x flushCount of the current site list are appended
  // to the files; the first flush of a simulation truncates the files and first writes
  // the chromosomes this batch had captured into locus matrices (which are then freed).
  void writePolymLociToTempFiles();
  // Appends the text of `count` states of node n, the first at column firstColumn of
  // the current site list; a state the node does not hold reads as 0.
  void writeAndFormatPolymLoci(const TNode& n, std::string& text, int64_t firstColumn,
                               int count) const;
  // Deletes these files and their directory; clears usesTempFiles.
  void removeTempFiles();
  // Merge of a batch into the main data when the simulation's data go to the main
  // directory's files: the batch's files, or its locus matrices as text, are appended
  // in chromosome order (the first batch merged truncates the files).
  void appendBatchToTempFiles(TTempFileStore& batch);
  // The data of a simulation live in these files rather than in locus matrices.
  bool dataInTempFiles() const { return usesTempFiles || flushCount != 0; }

  const TDemeCollection& collection;  // whose sampled genes have a file each
  const TRunSwitches& switches;       // the run's switches, read-only
  const TMutationPlacer& placer;      // the node states of the chromosome under way
  TLocusStore& locusStore;            // the matrices of chromosomes finished in memory

  std::string workingDirectory;  // output directory, holding the temporary files
  int batchIndex = 0;            // batch these files belong to
  int flushCount = 0;            // flushes to temporary files of the current chromosome
  bool usesTempFiles = false;    // this simulation's data went to temporary files
  bool tempStoreFailed = false;  // a temporary file could not be written (message written)
};
