// Brent's one-dimensional minimisation (golden-section search with parabolic
// interpolation), with comparisons that treat values within a relative 1e-7 as equal:
// the function it minimises is a likelihood estimated by simulation.
#pragma once

#include <functional>
#include <optional>

struct TBrentResult {
  double x = 0;                    // the estimate
  double fx = 0;                   // the function's value there
  int evaluations = 0;             // one for the start point and one per iteration
  bool tooManyIterations = false;  // no convergence within kBrentMaxIterations
};

constexpr int kBrentMaxIterations = 100;

// Minimises f on [a, b] (a <= b) from the start point, to within tol x |x| + absTol;
// fStart is f(start) when already known.
TBrentResult brentMinimize(const std::function<double(double)>& f, double a, double b, double start,
                           double tol, double absTol = 0,
                           std::optional<double> fStart = std::nullopt);

// The same search inside a bracket of the minimum found first: steps outward from the
// start, the first of `step`, growing by the golden ratio while f falls, all within
// [a, b].  For a deterministic f whose minimum lies near the start, fewer evaluations
// than a search of the whole of [a, b]; the tolerance is absTol.  fStart is f(start)
// when already known.  With a slack the outward steps go on past rises of f smaller
// than it (a rough f whose small bumps would end the bracket too soon).
TBrentResult bracketedBrentMinimize(const std::function<double(double)>& f, double a, double b,
                                    double start, double step, double absTol,
                                    std::optional<double> fStart = std::nullopt, double slack = 0);

// a <= b, and a >= b, counting values within a relative 1e-7 of a as equal.
bool tolerantLessOrEqual(double a, double b);
bool tolerantGreaterOrEqual(double a, double b);
