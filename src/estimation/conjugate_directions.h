// Powell's conjugate-direction search for the maximum of a function on the unit box
// [0, 1]^k: each cycle is a line search along every direction of the set, then one along
// the cycle's displacement, which replaces the direction of the largest gain when the
// displacement is worth keeping (Powell's test).  On a ridge the directions turn along
// it within a few cycles, where steps of one coordinate at a time creep.
#pragma once

#include <functional>
#include <vector>

using TBoxPoint = std::vector<double>;

// The line searches: each a Brent search inside a bracket found by steps outward from
// the current point (bracketedBrentMinimize), within the box.
class TConjugateDirections {
 public:
  // `tol`: the tolerance of a line search, in units of the box.
  TConjugateDirections(int dims, double tol);

  // A line search has ended at `x` (the likelihood `fx`) along a direction whose largest
  // component is that of coordinate `coordinate`.  False ends the cycle (a stop request
  // or a fault the caller saw).
  using TLineDone = std::function<bool(const TBoxPoint& x, double fx, int coordinate)>;

  // One cycle from x (f(x) = fx), moving x and fx to its best point; the gain of the
  // cycle (fx after - fx before).  False when onLine ended it.
  bool cycle(const std::function<double(const TBoxPoint&)>& f, TBoxPoint& x, double& fx,
             const TLineDone& onLine);

  // The directions, unit vectors (the coordinate axes at the start).
  std::vector<TBoxPoint> directions;
  double tol;  // the tolerance of a line search, in units of the box

 private:
  // Maximises f along d from x: x and fx move to the best point, the first step of the
  // bracket is `step`; the distance moved.
  double lineSearch(const std::function<double(const TBoxPoint&)>& f, const TBoxPoint& d,
                    double step, TBoxPoint& x, double& fx) const;

  // The first bracketing step along each direction: twice its last move, at least four
  // tolerances (a tenth of the box at the start).
  std::vector<double> steps;
};

// The largest |component| of d: its index.
int leadingCoordinate(const TBoxPoint& d);

// Point i (from 1) of a Halton sequence in `dims` dimensions (bases 2, 3, 5, ...), each
// coordinate shifted by shifts[j] modulo 1: well-spread points of the unit box that a
// seed turns into a different set.
TBoxPoint haltonPoint(int i, const std::vector<double>& shifts);
