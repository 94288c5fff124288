// The estimation of a parameter set, with the search algorithm chosen in one place:
// the options of the run as one value, one maximisation by the algorithm they name, and
// the whole estimation (a connection search when the model has a deme to connect).
#pragma once

#include <iosfwd>

#include "estimation/brent_minimization.h"
#include "estimation/lhood_objective.h"

// The algorithms a maximisation can run.
enum class TSearchAlgorithm {
  // Cycles of Powell's conjugate-direction search in the box of the priors, on one set
  // of common random numbers, from the best of several draws, ending when a cycle gains
  // nothing more; the result scored again on fresh streams (withConjugateDirections).
  brent,
  // The same cycles with new genealogies at every evaluation and a tolerance relative to
  // the value (--classic-search).
  classicBrent,
};

struct TEstimationOptions {
  TSearchAlgorithm algorithm = TSearchAlgorithm::brent;
  TSearchOptions search;
  int timeScan = 50;  // generations between the connection times of a scan (--timeScan)
};

// One maximisation of the objective from the current values of its settings, by the
// algorithm of the options (see performBrenMinimization for the files and for
// connectionResults).
TSearchResult maximiseLikelihood(TLhoodObjective& objective, const TEstimationOptions& options,
                                 std::ostream* connectionResults = nullptr);

// How an estimation ended: its results written (done), or not; fatal when a report
// ends the program; stopped by a stop request.  `files` lists the result files written
// and those that could not be.
struct TEstimationOutcome {
  bool done = false;
  bool fatal = false;
  bool stopped = false;
  TResultFiles files;
};

// The estimation of the objective's parameter set: the connection search when the
// settings have a deme to connect, else one maximisation.
TEstimationOutcome estimateParameters(TLhoodObjective& objective,
                                      const TEstimationOptions& options);
