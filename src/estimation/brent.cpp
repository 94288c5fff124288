#include "estimation/brent.h"

#include <cmath>

namespace {

constexpr double kGolden = 0.381966;
constexpr double kEpsilon = 2.220446049250313e-19;

double withSignOf(double magnitude, double sign) {
  return sign >= 0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

}  // namespace

bool tolerantLessOrEqual(double a, double b) {
  return a <= b || std::fabs(a - b) < 1e-7 * std::fabs(a);
}

bool tolerantGreaterOrEqual(double a, double b) {
  return a >= b || std::fabs(a - b) < 1e-7 * std::fabs(a);
}

TBrentResult brentMinimize(const std::function<double(double)>& f, double a, double b, double start,
                           double tol, double absTol) {
  TBrentResult r;
  double x = start, w = start, v = start;
  double fx = f(start);
  r.evaluations = 1;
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
    const double u = std::fabs(d) >= tol1 ? x + d : x + withSignOf(tol1, d);
    const double fu = f(u);
    ++r.evaluations;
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
