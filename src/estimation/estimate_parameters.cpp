#include "estimation/estimate_parameters.h"

#include "estimation/connection_search.h"

TSearchResult maximiseLikelihood(TLhoodObjective& objective, const TEstimationOptions& options,
                                 std::ostream* connectionResults) {
  switch (options.algorithm) {
    case TSearchAlgorithm::brent:
      return performBrenMinimization(objective, withCommonStreams(options.search),
                                     connectionResults);
    case TSearchAlgorithm::classicBrent:
      return performBrenMinimization(objective, options.search, connectionResults);
  }
  return TSearchResult();  // every algorithm has its case above
}

TEstimationOutcome estimateParameters(TLhoodObjective& objective,
                                      const TEstimationOptions& options) {
  TEstimationOutcome outcome;
  if (objective.settings.popToConnectFound) {
    outcome.done = connectDetachedDeme(objective, options, outcome.fatal);
    return outcome;
  }
  const TSearchResult result = maximiseLikelihood(objective, options);
  outcome.fatal = result.fatal;
  outcome.done = result.bestLhood != kWorstLhood;
  return outcome;
}
