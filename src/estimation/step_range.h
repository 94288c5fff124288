// The range of one Brent step of the maximisation: the parameter's search range, shrunk
// from cycle to cycle (-z) around the current value, on the log10 scale for parameters
// with a log-uniform prior; and the search range's upper end for the next cycle.
#pragma once

#include "parameters/parameter.h"

struct TStepRange {
  double low = 0;
  double high = 0;
  bool logScale = false;  // low and high are log10 values
};

// Step range of parameter p in cycle c of numLoops, shrink = 1 - final range (-z).  The
// half-width step is (searchMax - searchMin) x shrink / (numLoops - 1) / 2, and the
// range loses one step at each end per cycle, reaching out to the current value when it
// lies beyond.  A single cycle searches the whole search range.
TStepRange stepRange(const TParameter& p, int c, int numLoops, double shrink);

// The upper end of p's search range for the next cycle, p.value being its new estimate:
// max for a bounded parameter; value + searchRange / 3 when the estimate came within 20 %
// of max or beyond it, so the search can move past max; else max.
double nextSearchMax(const TParameter& p);
