// The command line of orvenna-sfs: which VCF and population map, which spectra, and how
// sites are chosen and polarised.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/run_switches.h"

struct TSfsOptions {
  std::string vcfFile;                // --vcf
  std::string fsFile;                 // --from-fs: an .fs spectrum instead of a VCF
  std::string popmapFile;             // --popmap
  std::string outName;                // --out: prefix of the spectrum files
  std::string callableBed;            // --callable
  std::string ancestralField = "AA";  // --ancestral-field
  int64_t monomorphicSites = -1;      // --monomorphic (-1: not given)
  bool allFilters = false;            // --all-filters
  bool allowEmpty = false;            // --allow-empty: all-zero spectra are written
  // --pops: the deme names in the order of their indices (empty: order of the map).
  std::vector<std::string> demeOrder;
  int numModelDemes = 0;  // --num-demes (0: not checked)
  bool quiet = false;     // -q: no summary
  bool help = false;      // -h
  // Deme (index or name, as in the map) and the gene copies it is projected to.
  std::vector<std::pair<std::string, int>> projections;  // --project
  // The spectra asked for: compDAF (-d), compMAF (-m), isMultiSFS (-u), computePooledSFS (-P);
  // fsFiles (--fs): each also as a .fs file.
  TRunSwitches switches;
};

// Reads the arguments (program name excluded): "--name value", "--name=value" and the
// flags -d -m -u -P -q -h --fs --all-filters --allow-empty.  False with `error` on an unknown
// option, a missing value, a value that is not a number where one is needed, a --pops list with
// an empty or repeated name, or a missing --vcf, --popmap, --out or spectrum kind (unless -h).
// With --from-fs the spectrum kinds default to the file's own (-d unfolded, -m folded), and
// --vcf, --popmap, --callable and --project are refused.
bool parseSfsCommandLine(const std::vector<std::string>& args, TSfsOptions& options,
                         std::string& error);

// The help text.
const char* sfsUsage();
