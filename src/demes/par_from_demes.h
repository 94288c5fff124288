// A parameter file from a demes model: deme sizes in gene copies, times in whole
// generations, the demes' starts, epochs and pulses as historical events, the
// migrations as matrices put in force by events.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "demes/demes_model.h"

struct TParOptions {
  std::vector<std::pair<std::string, int>> samples;  // deme name, individuals sampled
  int ploidy = 2;                                    // gene copies per individual
  std::string block;                                 // the block line of every chromosome
  int chromosomes = 1;                               // independent chromosomes
  std::string source;                                // the demes file, named in the title
};

// Writes the parameter file of `model` to `out`.  False, with the reason on the error
// stream, when the model cannot be written (a sampled deme that does not reach the
// present, an epoch shorter than a generation once times are rounded, a size beyond
// what the file holds).  Times that are not whole generations are rounded, with a
// warning.
bool writeParFile(const TDemesModel& model, const TParOptions& options, std::ostream& out);
