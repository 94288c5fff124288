#include "parameters/sample_parameters.h"

void TSampleParameters::computeComplexParameters() {
  for (std::size_t i = static_cast<std::size_t>(numSimpleParams); i < params.size(); ++i)
    params[i].calcEquation(params);
}
