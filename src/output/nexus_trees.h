// NEXUS tree files: their fixed parts, and the three files of a run (branch lengths in
// generations, in mutations, and the ascertained trees) that receive the trees every
// batch keeps until its merge.
#pragma once

#include <fstream>
#include <iosfwd>
#include <memory>

class TBatchData;
class TSimSettings;

void write_PAUP_trees_section_header(std::ostream& out);
void write_PAUP_end(std::ostream& out);

class TNexusTreeFiles {
 public:
  // Header of the tree files for the parameter set of `s` (nothing when its
  // chromosomes have different structures); the files are opened at the first header
  // of the run and kept until close().
  void writePAUPHeader(const TSimSettings& s);
  // Writes the kept tree texts of a batch to the tree files and empties them.
  void writeBatchTrees(TBatchData& batch);
  void writePAUPTreeFooter(const TSimSettings& s);
  void close();

 private:
  std::unique_ptr<std::ofstream> PaupTrueTreesFile;
  std::unique_ptr<std::ofstream> PaupMutTreesFile;
  std::unique_ptr<std::ofstream> PaupAscTreesFile;
};
