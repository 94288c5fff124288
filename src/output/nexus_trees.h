// NEXUS tree files: their fixed parts, and the three files of a run (branch lengths in
// generations, in mutations, and the ascertained trees) that receive the trees every
// batch keeps until its merge.
#pragma once

#include <array>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>

class TBatchReports;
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
  void writeBatchTrees(TBatchReports& batch);
  void writePAUPTreeFooter(const TSimSettings& s);
  // Every write so far reached the files; a file that fails is reported once.
  bool intact();
  // Closes the files; false when some part of one could not be written.
  bool close();

 private:
  using TNamedFile = std::pair<std::unique_ptr<std::ofstream>*, const std::string*>;
  std::array<TNamedFile, 3> files();

  std::unique_ptr<std::ofstream> PaupTrueTreesFile;
  std::unique_ptr<std::ofstream> PaupMutTreesFile;
  std::unique_ptr<std::ofstream> PaupAscTreesFile;
  std::string trueTreesName, mutTreesName, ascTreesName;
  bool failed = false;  // a tree file could not be opened or written (reported)
};
