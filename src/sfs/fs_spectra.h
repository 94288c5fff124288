// The program's spectra as .fs files (--fs): beside every spectrum file of a run, the
// same spectrum in the exchange layout of the spectrum-fitting tools, named like it
// with the extension .fs.  Derived-allele spectra are unfolded; a minor-allele
// spectrum is a folded spectrum only when it covers every pool (the multidimensional
// and pooled spectra, a pool's own spectrum when it is the only pool, the pair's when
// there are two pools): the others have no .fs form and get none.  The usual entries
// are masked (the all-derived corner, the folded-out half) except the all-zero entry,
// which holds the monomorphic sites.
#pragma once

#include <string>
#include <vector>

#include "sfs/fs_file.h"

class AFS;
class multiSFS;
class TDemeCollection;

// Where and under which names the .fs files of one observation or expectation go.
struct TFsFileJob {
  std::string dir, prefix;
  int definition = 0;  // 0-based, in names with two or more definitions
  int numDefinitions = 1;
  // Added to the names of files of one observation among several ("_obs3"), empty else.
  std::string observationSuffix;
  // Population name of each pool; empty: "pop<index>" as in the file names.
  std::vector<std::string> poolNames;
  bool isObs = true;  // observed counts (else expected values)
};

// The .fs form of pool i's spectrum, of the pair (i, j) (the lower pool index first),
// and of a multidimensional spectrum, for the pools of `c`.
TFsSpectrum fsOfPool(const AFS& a, int i, const TDemeCollection& c, const TFsFileJob& job);
TFsSpectrum fsOfPair(const AFS& a, int i, int j, const TDemeCollection& c, const TFsFileJob& job);
TFsSpectrum fsOfMulti(const multiSFS& m, const TDemeCollection& c, const TFsFileJob& job);

// The .fs files of the spectra of `a` (folded copies with --foldedSFS, as the other
// files are) and of `m`; either may be null.  `pools` writes the pools' own spectra,
// `pairs` those of the pairs.  False when a file cannot be written (message written).
bool writeFsFiles(const AFS* a, const multiSFS* m, const TDemeCollection& c, const TFsFileJob& job,
                  bool pools, bool pairs);
