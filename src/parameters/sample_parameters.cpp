/*
 * Recomputes the complex parameters in list order and counts the simple parameters left free to
 * search.
 */
#include "parameters/sample_parameters.h"

bool TSampleParameters::computeComplexParameters() {
  bool computed = true;
  for (std::size_t i = static_cast<std::size_t>(numSimpleParams); i < params.size(); ++i)
    computed = params[i].calcEquation(params) && computed;
  return computed;
}

int TSampleParameters::numFreeParameters() const {
  int free = 0;
  for (int i = 0; i < numSimpleParams; ++i) {
    const TParameter& p = params[static_cast<std::size_t>(i)];
    if (!p.fixed && (p.minIsParam || p.maxIsParam || p.min != p.max)) ++free;
  }
  return free;
}
