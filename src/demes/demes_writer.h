// Writing a TDemesModel as demes YAML: every field stated (no defaults relied on but
// the sizes of constant epochs), migrations of a pair that agree both ways written once
// as symmetric.
#pragma once

#include <iosfwd>

#include "demes/demes_model.h"

void writeDemesYaml(const TDemesModel& model, std::ostream& out);
