// Draws of simple parameters from their priors, and of a whole parameter set.
#include <cmath>
#include <iostream>
#include <utility>

#include "foundation/global_random.h"
#include "parameters/sample_parameters.h"

namespace {

// A bound of a prior: the current value of its bound parameter, or its number.
double boundValue(bool isParam, int index, double number, const std::vector<TParameter>& params) {
  // Passing -1 for a numeric bound makes valueOrNumber return the number, whatever the index field
  // holds.
  return valueOrNumber(isParam ? index : -1, number, params);
}

void reportNegativeRange() {
#pragma omp critical
  std::cerr << "Parameter initial range is negative" << std::endl;
}

}  // namespace

void TParameter::computeRange() {
  range = distribution == 1 ? std::log10(max) - std::log10(min) : max - min;
}

void TParameter::updateInBetweenParamBoundaries(const std::vector<TParameter>& params) {
  // For a numeric bound the current min or max is passed as the number, so it stays unchanged.
  min = boundValue(minIsParam, leftParam, min, params);
  max = boundValue(maxIsParam, rightParam, max, params);
  searchMin = min;
  searchMax = max;
  searchRange = max - min;
}

void TParameter::generateRandomValue(GlobalRandom& generator,
                                     const std::vector<TParameter>& params) {
  const double u = generator.NormalizedFlatDistributionValue();
  uniformDraw = u;
  if (paramInRange) {
    double lower = boundValue(minIsParam, leftParam, leftConst, params);
    double upper = boundValue(maxIsParam, rightParam, rightConst, params);
    // A reversed pair is swapped unless the upper bound is a fixed parameter; then the range stays
    // negative and is reported, e.g. lower 5, upper 3, u 0.5 gives range -2 and value 4.
    const bool upperFixed = maxIsParam && rightParam >= 0 &&
                            rightParam < static_cast<int>(params.size()) &&
                            params[static_cast<std::size_t>(rightParam)].fixed;
    if (upper < lower && !upperFixed) std::swap(lower, upper);
    range = upper - lower;
    value = lower + u * range;
    if (range < 0) reportNegativeRange();
    return;
  }
  // A bound named by another parameter is that parameter's current value.
  if (minIsParam || maxIsParam) {
    min = boundValue(minIsParam, leftParam, min, params);
    max = boundValue(maxIsParam, rightParam, max, params);
    computeRange();
  }
  if (min == max) {
    value = min;
  } else if (distribution == 1) {
    // The deviate is placed between the logarithms of the bounds, e.g. min 1, max 100, u 0.5 gives
    // 10.
    value = std::pow(10.0, std::log10(min) + (std::log10(max) - std::log10(min)) * u);
  } else {
    value = min + range * u;
    if (range < 0) reportNegativeRange();
  }
}

bool TSampleParameters::drawParameterValues(GlobalRandom& generator) {
  bool drawn = true;
  for (TParameter& p : params) {
    // Complex parameters use the values already drawn for earlier parameters in the list; a failed
    // one makes the result false but the loop goes on, and fixed simple parameters keep their
    // value.
    if (p.isComplex)
      drawn = p.calcEquation(params) && drawn;
    else if (!p.fixed)
      p.generateRandomValue(generator, params);
  }
  return drawn;
}
