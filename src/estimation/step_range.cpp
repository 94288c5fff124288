/*
 * Computes the Brent step range of a parameter per cycle, narrowing it around the current value,
 * and the next cycle's searchMax.
 */
#include "estimation/step_range.h"

#include <algorithm>
#include <cmath>

TStepRange stepRange(const TParameter& p, int c, int numLoops, double shrink) {
  TStepRange r;
  r.logScale = p.distribution != 0;
  const auto scale = [&r](double x) { return r.logScale ? std::log10(x) : x; };
  const double lo = scale(p.searchMin), hi = scale(p.searchMax), v = scale(p.value);
  // searchMin 0, searchMax 10, shrink 0.5, numLoops 3: delta = 10 x 0.5 / 2 x 0.5 = 1.25; cycle 2
  // searches [2.5, 7.5].
  const double delta = numLoops > 1 ? (hi - lo) * shrink / (numLoops - 1) * 0.5 : 0.0;
  const double offset = c * delta;
  r.low = lo + offset;
  if (v <= r.low) r.low = std::max(v - delta, lo);
  r.high = v >= hi - offset ? v + delta : hi - offset;
  // On the log scale the clamp to max always applies, compared as log10(max).
  if (r.logScale)
    r.high = std::min(r.high, std::log10(p.max));
  else if (p.bounded)
    r.high = std::min(r.high, p.max);
  return r;
}

double nextSearchMax(const TParameter& p) {
  if (p.bounded) return p.max;
  // max 10 and value 9: the ratio 0.9 exceeds 0.8, so 9 + searchRange / 3 is returned.
  if ((p.max > p.value && p.value / p.max > 0.8) || p.value > p.max)
    return p.value + p.searchRange / 3;
  return p.max;
}
