// The frequency-data mode of a parameter set: the observed spectra (read once for the
// run), the expected spectra simulated from the model, scored against every observation
// into the likelihood file and written when the model asks for them (OUTEXP).
#pragma once

#include "coalescent/deme_collection.h"
#include "driver/run_context.h"
#include "model/sim_settings.h"
#include "simulation/expected_sfs_simulator.h"

// The simulator of a parameter set's expected spectra, on a copy of the collection built
// from its settings, with the observed spectra of the run (read by its first parameter
// set of frequency data from the files named after the model in the current folder).
// With `observationsOptional`, a run whose observed files are all absent goes on without
// them (context.observationsAbsent, announced in one line).  False, with the message,
// when either cannot be made.
bool prepareExpectedSpectra(TRunContext& context, const TDemeCollection& built,
                            TExpectedSFSSimulator& sfs, bool observationsOptional = false);

// Runs parameter set k of frequency data on the collection built from `settings`.
TIterationOutcome runExpectedSpectraIteration(TRunContext& context, TSimSettings& settings,
                                              const TDemeCollection& built, int k);
