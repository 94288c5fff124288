/*
 * Minimises a function of one variable on an interval by Brent's method: a parabola through the
 * three best points gives the next point when that step is short enough and stays inside,
 * otherwise a golden-section step goes into the larger part. bracketedBrentMinimize first walks
 * out from its start in steps growing by the golden ratio until the function rises, then hands
 * that bracket to brentMinimize. Both take a known value at the start to spare one evaluation, and
 * compare through the tolerant tests.
 */
#include "estimation/brent.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGolden = 0.381966;
constexpr double kGoldenRatio = 1.618034;
constexpr double kEpsilon = 2.220446049250313e-19;

double withSignOf(double magnitude, double sign) {
  return sign >= 0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

}  // namespace

bool tolerantLessOrEqual(double a, double b) {
  // Equality is relative to a: a = 100 and b = 99.999995 differ by 5e-6 < 1e-5 and pass, while a =
  // 0 leaves no tolerance at all.
  return a <= b || std::fabs(a - b) < 1e-7 * std::fabs(a);
}

bool tolerantGreaterOrEqual(double a, double b) {
  return a >= b || std::fabs(a - b) < 1e-7 * std::fabs(a);
}

TBrentResult brentMinimize(const std::function<double(double)>& f, double a, double b, double start,
                           double tol, double absTol, std::optional<double> fStart) {
  TBrentResult r;
  double x = start, w = start, v = start;
  // With fStart given, start is not evaluated and the count begins at 0; start is not checked
  // against [a, b].
  double fx = fStart ? *fStart : f(start);
  r.evaluations = fStart ? 0 : 1;
  double fw = fx, fv = fx;
  double d = 0, e = 0;
  for (int iter = 0; iter < kBrentMaxIterations; ++iter) {
    const double xm = 0.5 * (a + b);
    const double tol1 = tol * std::fabs(x) + absTol + kEpsilon;
    const double tol2 = 2 * tol1;
    if (tolerantLessOrEqual(std::fabs(x - xm), tol2 - 0.5 * (b - a))) {
      r.x = x;
      r.fx = fx;
      return r;
    }
    bool golden = true;
    if (std::fabs(e) > tol1) {
      double rr = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * rr;
      q = 2 * (q - rr);
      if (q > 0) p = -p;
      q = std::fabs(q);
      const double etemp = e;
      e = d;
      // The parabolic step p/q is refused, for a golden one, when it is not below half of the step
      // before last or lands outside (a, b); a point within tol2 of an end becomes a step of tol1
      // toward the midpoint.
      if (!(tolerantGreaterOrEqual(std::fabs(p), std::fabs(0.5 * q * etemp)) ||
            tolerantLessOrEqual(p, q * (a - x)) || tolerantGreaterOrEqual(p, q * (b - x)))) {
        golden = false;
        d = p / q;
        const double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = withSignOf(tol1, xm - x);
      }
    }
    if (golden) {
      e = x >= xm ? a - x : b - x;
      d = kGolden * e;
    }
    // A step shorter than tol1 is lengthened to tol1, so f is never asked for a point almost equal
    // to x.
    const double u = std::fabs(d) >= tol1 ? x + d : x + withSignOf(tol1, d);
    const double fu = f(u);
    ++r.evaluations;
    // An accepted point becomes x and the interval loses the side beyond the old x; a rejected one
    // becomes the end on its side and may still replace w or v.
    if (tolerantLessOrEqual(fu, fx)) {
      if (tolerantGreaterOrEqual(u, x))
        a = x;
      else
        b = x;
      v = w;
      w = x;
      x = u;
      fv = fw;
      fw = fx;
      fx = fu;
    } else {
      if (u < x)
        a = u;
      else
        b = u;
      if (tolerantLessOrEqual(fu, fw) || w == x) {
        v = w;
        w = u;
        fv = fw;
        fw = fu;
      } else if (tolerantLessOrEqual(fu, fv) || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  r.x = x;
  r.fx = fx;
  r.tooManyIterations = true;
  return r;
}

TBrentResult bracketedBrentMinimize(const std::function<double(double)>& f, double a, double b,
                                    double start, double step, double absTol,
                                    std::optional<double> fStart, double slack) {
  const auto clamp = [a, b](double x) { return std::min(std::max(x, a), b); };
  // These calls pass a relative tolerance of 0, and the count they return leaves out the
  // evaluations made while bracketing.
  const auto within = [&](double low, double high, double x, double fx) {
    return brentMinimize(f, std::min(low, high), std::max(low, high), x, 0, absTol, fx);
  };
  const double f0 = fStart ? *fStart : f(start);
  // The first step is at least 2 absTol; at b it is turned toward a, and an interval of one point
  // goes straight to brentMinimize.
  double h = std::max(std::fabs(step), 2 * absTol);
  double x1 = clamp(start + h);
  if (x1 == start) {
    h = -h;
    x1 = clamp(start + h);
  }
  if (x1 == start) return within(a, b, start, f0);
  double f1 = f(x1);
  // The point beyond the start on the other side, when the steps go on from a first
  // step that rose by less than the slack.
  double behind = start;
  if (f1 >= f0) {
    // No fall that way: the other way, or the minimum lies between the two steps.
    const double x2 = clamp(start - h);
    if (x2 == start) {
      if (f1 >= f0 + slack) return within(start, x1, start, f0);
    } else {
      const double f2 = f(x2);
      // The other side is taken when it falls, or when it stays within slack and no higher than
      // the first; otherwise a rise of slack or more on the first side brackets the minimum
      // between the two steps.
      if (f2 < f0 || (f2 < f0 + slack && f2 <= f1)) {
        behind = x1;
        x1 = x2;
        f1 = f2;
      } else if (f1 >= f0 + slack) {
        return within(x2, x1, start, f0);
      } else {
        behind = x2;
      }
    }
  }
  // The steps go on while f stays below its lowest value plus the slack; the bracket is
  // then the lowest point and its neighbours.
  double previous = start, current = x1;
  double beforeLowest = f1 < f0 ? start : behind;
  double lowest = f1 < f0 ? x1 : start, fLowest = std::min(f1, f0);
  for (;;) {
    // Each step is 1.618 times the one before: from start 0 and x1 = 1 the points are 2.618, then
    // about 5.236. Reaching a bound makes next equal current, which ends the walk.
    const double next = clamp(current + kGoldenRatio * (current - previous));
    if (next == current) return within(beforeLowest, current, lowest, fLowest);
    const double fNext = f(next);
    if (fNext >= fLowest + slack) return within(beforeLowest, next, lowest, fLowest);
    if (fNext < fLowest) {
      beforeLowest = current;
      lowest = next;
      fLowest = fNext;
    }
    previous = current;
    current = next;
  }
}
