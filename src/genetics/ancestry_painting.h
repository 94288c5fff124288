// Ancestry painting along a recombining chromosome: for every sampled gene of the demes
// marked by an event that records admixture origins, the deme an admixture event moved
// its lineage to, written at every site where a new genealogy starts.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class TDemeCollection;
class TSimSettings;

class TAncestryPainting {
 public:
  // Creates the files of chromosome `chrom` (0-based) of simulation `simulationNumber`
  // (from 1), one per marked deme, with their header line; nothing when no deme is
  // marked.  False, with a message naming the file, when one cannot be created.
  bool start(const TSimSettings& settings, const TDemeCollection& c, int chrom,
             int simulationNumber);
  // One line per file: `position` and the colour of every sampled gene of its deme (-1
  // when none), each colour then reset to -1.  False when a file no longer takes writes.
  bool printPaintedChromosomes(TDemeCollection& c, int64_t position);
  // Closes the files; false when one could not be written completely.
  bool close();
  bool active() const { return !files.empty(); }

 private:
  std::vector<std::ofstream> files;
  std::vector<std::string> fileNames;
  std::vector<int> demes;  // the marked deme of each file
};
