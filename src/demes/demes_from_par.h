// A demes model from a parameter file, read by the program's own model reader: deme
// sizes become individuals, events become the demes' starts, epochs and pulses, and
// the matrices in force between events become migrations.  A model that demes cannot
// state (instantaneous bottlenecks, inbreeding, lineages sent to a deme after its own
// lineages all left, growth in a deme's oldest epoch) is refused with the reason.
#pragma once

#include <string>

#include "demes/demes_model.h"

struct TYamlOptions {
  // Gene copies per individual; 0 takes the ploidy the file's title names (a file this
  // converter wrote), or 2.
  int ploidy = 0;
};

// Reads `text` (labelled `label` in messages) and fills `model`.  The title line of a
// file written by the converter gives time_units and generation_time, and a name after
// "//" on a deme line names the deme; other files give times in generations and demes
// named deme0, deme1, ...
bool demesFromParText(const std::string& text, const std::string& label,
                      const TYamlOptions& options, TDemesModel& model);
bool demesFromParFile(const std::string& path, const TYamlOptions& options, TDemesModel& model);
