// The frequency-data mode of a parameter set: the observed spectra (read once for the
// run), the expected spectra simulated from the model, scored against every observation
// into the likelihood file and written when the model asks for them (OUTEXP).
#pragma once

#include "coalescent/deme_collection.h"
#include "driver/run_context.h"
#include "model/sim_settings.h"

// Runs parameter set k of frequency data on the collection built from `settings`.
TIterationOutcome runExpectedSpectraIteration(TRunContext& context, TSimSettings& settings,
                                              const TDemeCollection& built, int k);
