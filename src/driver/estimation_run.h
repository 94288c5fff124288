// The estimation mode of a parameter set (-M with frequency data): the parameters of the
// template model are estimated by maximising the composite likelihood of the observed
// spectra, starting from the values the parameter set was read with; with a deme to
// connect, the connection search finds its best sink and time, the other parameters
// estimated for each.
#pragma once

#include "coalescent/deme_collection.h"
#include "driver/run_context.h"
#include "model/sim_settings.h"

TIterationOutcome runEstimationIteration(TRunContext& context, TSimSettings& settings,
                                         const TDemeCollection& built, int k);
