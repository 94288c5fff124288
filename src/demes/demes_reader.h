// Reading of a demes YAML model (yaml-cpp) into a TDemesModel, with its defaults
// resolved and the model validated.  What a parameter file cannot express (linear
// sizes, selfing or cloning) is refused with the field named.
#pragma once

#include <string>

#include "demes/demes_model.h"

// Parses `text`; `label` names the input in messages ("ERROR in file "<label>", line
// <n>: <what>" on the error stream).  False on any error, the first one reported.
bool readDemesText(const std::string& text, const std::string& label, TDemesModel& model);
// Reads the file at `path`.
bool readDemesFile(const std::string& path, TDemesModel& model);
