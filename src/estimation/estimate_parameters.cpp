/*
 * Runs the estimation: one maximisation by the algorithm the options name, or the connection
 * search when the settings found a deme to connect, each followed by the report of failed
 * genealogies.
 */
#include "estimation/estimate_parameters.h"

#include "estimation/connection_search.h"

TSearchResult maximiseLikelihood(TLhoodObjective& objective, const TEstimationOptions& options,
                                 std::ostream* connectionResults) {
  switch (options.algorithm) {
    // brent and classicBrent share performBrenMinimization; only brent passes its options through
    // withConjugateDirections.
    case TSearchAlgorithm::brent:
      return performBrenMinimization(objective, withConjugateDirections(options.search),
                                     connectionResults);
    case TSearchAlgorithm::classicBrent:
      return performBrenMinimization(objective, options.search, connectionResults);
  }
  return TSearchResult();  // every algorithm has its case above
}

TEstimationOutcome estimateParameters(TLhoodObjective& objective,
                                      const TEstimationOptions& options) {
  if (objective.settings.popToConnectFound) {
    const TEstimationOutcome outcome = connectDetachedDeme(objective, options);
    // Reported after the search so the tally covers every maximisation of every sink.
    reportSearchFailures(objective);
    return outcome;
  }
  const TSearchResult result = maximiseLikelihood(objective, options);
  reportSearchFailures(objective);
  TEstimationOutcome outcome;
  outcome.fatal = result.fatal;
  outcome.stopped = result.stopped;
  // Not done when the best likelihood stayed kWorstLhood, the value every failed evaluation gives.
  outcome.done = result.bestLhood != kWorstLhood;
  outcome.files = result.files;
  return outcome;
}
