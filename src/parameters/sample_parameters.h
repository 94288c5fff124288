// TSampleParameters: the parameter list of an estimation file, simple parameters first
// (in file order), then complex ones (in file order), each referred to by its index.
#pragma once

#include <vector>

#include "parameters/parameter.h"

class TSampleParameters {
 public:
  // Evaluates every complex parameter, in list order, from the current values: each
  // sees the new values of the parameters above it.
  void computeComplexParameters();

  std::vector<TParameter> params;
  int numSimpleParams = 0;
  double rescalingFactor = 1;  // of the reference parameters, set by the maximisation
};
