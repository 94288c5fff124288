#include "estimation/conjugate_directions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "estimation/brent.h"

namespace {

// The start of the bracket along a direction never seen before: a tenth of the box.
constexpr double kFirstStep = 0.1;

// The steps of a bracket go on past falls of the likelihood smaller than this (log10
// units): the likelihood on common random numbers has bumps of a few tenths.
constexpr double kRoughness = 0.5;

double clampToBox(double v) {
  return std::min(std::max(v, 0.0), 1.0);
}

double squared(double v) {
  return v * v;
}

}  // namespace

TConjugateDirections::TConjugateDirections(int dims, double tolerance)
    : tol(tolerance), steps(static_cast<std::size_t>(dims), kFirstStep) {
  for (int i = 0; i < dims; ++i) {
    TBoxPoint axis(static_cast<std::size_t>(dims), 0.0);
    axis[static_cast<std::size_t>(i)] = 1;
    directions.push_back(axis);
  }
}

double TConjugateDirections::lineSearch(const std::function<double(const TBoxPoint&)>& f,
                                        const TBoxPoint& d, double step, TBoxPoint& x,
                                        double& fx) const {
  // The distances along d that stay in the box.
  double low = -std::numeric_limits<double>::infinity();
  double high = std::numeric_limits<double>::infinity();
  for (std::size_t j = 0; j < d.size(); ++j) {
    if (d[j] == 0) continue;
    const double a = -x[j] / d[j], b = (1 - x[j]) / d[j];
    low = std::max(low, std::min(a, b));
    high = std::min(high, std::max(a, b));
  }
  low = std::min(low, 0.0);
  high = std::max(high, 0.0);
  const TBoxPoint origin = x;
  const auto at = [&origin, &d](double t) {
    TBoxPoint y(origin.size());
    for (std::size_t j = 0; j < y.size(); ++j) y[j] = clampToBox(origin[j] + t * d[j]);
    return y;
  };
  const TBrentResult r = bracketedBrentMinimize([&](double t) { return -f(at(t)); }, low, high, 0.0,
                                                step, tol, -fx, kRoughness);
  if (!(-r.fx > fx)) return 0;
  x = at(r.x);
  fx = -r.fx;
  return std::fabs(r.x);
}

bool TConjugateDirections::cycle(const std::function<double(const TBoxPoint&)>& f, TBoxPoint& x,
                                 double& fx, const TLineDone& onLine) {
  const std::size_t k = directions.size();
  const TBoxPoint start = x;
  const double fStart = fx;
  std::size_t largest = 0;
  double largestGain = 0;
  for (std::size_t i = 0; i < k; ++i) {
    const double before = fx;
    const double moved = lineSearch(f, directions[i], steps[i], x, fx);
    steps[i] = std::max(2 * moved, 4 * tol);
    if (!onLine(x, fx, leadingCoordinate(directions[i]))) return false;
    if (fx - before > largestGain) {
      largest = i;
      largestGain = fx - before;
    }
  }
  if (k < 2) return true;
  TBoxPoint shift(k), ahead(k);
  double length = 0;
  for (std::size_t j = 0; j < k; ++j) {
    shift[j] = x[j] - start[j];
    ahead[j] = clampToBox(x[j] + shift[j]);
    length += shift[j] * shift[j];
  }
  length = std::sqrt(length);
  if (length == 0) return true;
  const double fAhead = f(ahead);
  // Powell's test, on -f: the displacement becomes a direction when the point as far
  // again beyond it is better than the start and the function is not too curved along
  // it compared with the gain of the direction it replaces.
  const double f0 = -fStart, f1 = -fx, fe = -fAhead;
  if (fe < f0 &&
      2 * (f0 - 2 * f1 + fe) * squared(f0 - f1 - largestGain) < largestGain * squared(f0 - fe)) {
    for (double& s : shift) s /= length;
    const double moved = lineSearch(f, shift, length, x, fx);
    directions[largest] = directions.back();
    steps[largest] = steps.back();
    directions.back() = shift;
    steps.back() = std::max(2 * moved, 4 * tol);
    return onLine(x, fx, leadingCoordinate(shift));
  }
  if (fAhead > fx) {
    x = ahead;
    fx = fAhead;
    return onLine(x, fx, leadingCoordinate(shift));
  }
  return true;
}

int leadingCoordinate(const TBoxPoint& d) {
  std::size_t best = 0;
  for (std::size_t j = 1; j < d.size(); ++j)
    if (std::fabs(d[j]) > std::fabs(d[best])) best = j;
  return static_cast<int>(best);
}

TBoxPoint haltonPoint(int i, const std::vector<double>& shifts) {
  static const int kPrimes[] = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,
                                43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97};
  constexpr std::size_t kNumPrimes = sizeof(kPrimes) / sizeof(kPrimes[0]);
  TBoxPoint point(shifts.size());
  for (std::size_t j = 0; j < shifts.size(); ++j) {
    // Beyond the table's dimensions the bases repeat; the shifts still differ.
    const int base = kPrimes[j % kNumPrimes];
    double value = 0, scale = 1.0 / base;
    for (int n = i; n > 0; n /= base, scale /= base) value += (n % base) * scale;
    point[j] = std::fmod(value + shifts[j], 1.0);
  }
  return point;
}
