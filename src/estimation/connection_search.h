// The connection search of a detached deme: to which deme (the sink) and when the deme
// whose line says "connectionscan" or "findbestconnection" is best joined, by one
// maximisation per sink and connection time (scan mode: a grid of fixed times, each
// with the other parameters estimated) or one per sink with the time estimated too
// (best-connection mode).
#pragma once

#include <cstdint>

#include "estimation/estimate_parameters.h"
#include "estimation/lhood_objective.h"

// The range of connection times to sink `sink` (generations): from the later of the
// two demes' sample ages (at least one generation after the detached deme's), to one
// generation before the sink dies, or, for a sink that never dies, 1000 generations
// after the latest of the model's last event (the detached deme's own events, timed by
// the search, left out) and that lower bound.
struct TConnectionBounds {
  int64_t lower = 0;
  int64_t upper = 0;
};
TConnectionBounds connectionTimeBounds(const TSimSettings& settings, int sink);

// Gives the sink and time parameters of the search (the first two of the list) the
// sink, fixed, and the bounds of its connection times.
void setConnectionParameters(TSampleParameters& params, int sink, const TConnectionBounds& b);

// The bounds of every parameter-range parameter narrowed to the range of its bound
// parameters; false, each conflict named on the error stream, when they cannot meet.
bool checkCompatibilityOfBoundaryConditionsForIsBetweenparameters(TSampleParameters& params);

// Runs the search over every sink of the objective's settings.connectablePops, each
// maximisation by the algorithm of the options; writes the results file
// (".allConnectLhoods" in scan mode, ".bestConnectLhoods" in best-connection mode: one
// line per maximisation), then ".bestlhoods" (ending with the independent likelihood of
// the best values when the search scores it), ".pv", "_maxL.par" and, with OUTEXP, the
// expected spectra of the best connection.  The parameter draws come from the
// objective's generator.  Not done, with the message, when a parameter draw or the
// parameter-range check fails or a file cannot be written; `fatal` when a report of the
// maximisation ends the program; `stopped` when a stop request ended a maximisation (the
// results file then holds the maximisations completed, and nothing else is written).
TEstimationOutcome connectDetachedDeme(TLhoodObjective& objective,
                                       const TEstimationOptions& options);
