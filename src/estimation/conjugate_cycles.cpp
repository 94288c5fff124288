// The conjugate-direction cycles of TBrentMinimization: the free simple parameters as a
// point of the unit box, the start from the best of several draws, and the cycles of
// TConjugateDirections with their lines in the step file.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "estimation/brent_minimization.h"
#include "estimation/conjugate_directions.h"
#include "foundation/global_random.h"

namespace {

// The streams of the seed that shift the draws of the start, one per coordinate.
constexpr uint64_t kDrawStreamKey = uint64_t{1} << 62;

// A parameter's position on its search scale: log10 for a log-uniform prior.
double onScale(const TParameter& p, double x) {
  return p.distribution != 0 ? std::log10(x) : x;
}

double fromScale(const TParameter& p, double s) {
  return p.distribution != 0 ? std::pow(10.0, s) : s;
}

// A uniform deviate in [0, 1) from 64 random bits.
double unitFraction(uint64_t bits) {
  return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

}  // namespace

bool TBrentMinimization::directionsApply() const {
  for (int i = 0; i < workParams.numSimpleParams; ++i) {
    const TParameter& p = workParams.params[static_cast<std::size_t>(i)];
    if (!p.fixed && p.paramInRange) return false;
  }
  return true;
}

std::vector<int> TBrentMinimization::boxParameters(bool withReference) const {
  std::vector<int> moved;
  for (int i = 0; i < workParams.numSimpleParams; ++i) {
    const TParameter& p = workParams.params[static_cast<std::size_t>(i)];
    if (p.fixed || p.min == p.max || (p.reference && !withReference)) continue;
    moved.push_back(i);
  }
  return moved;
}

std::vector<double> TBrentMinimization::toBox(const std::vector<int>& moved) const {
  std::vector<double> z;
  for (int i : moved) {
    const TParameter& p = workParams.params[static_cast<std::size_t>(i)];
    const double lo = onScale(p, p.min), hi = onScale(p, p.max);
    z.push_back(std::min(std::max((onScale(p, p.value) - lo) / (hi - lo), 0.0), 1.0));
  }
  return z;
}

void TBrentMinimization::fromBox(const std::vector<int>& moved, const std::vector<double>& z) {
  for (std::size_t j = 0; j < moved.size(); ++j) {
    TParameter& p = workParams.params[static_cast<std::size_t>(moved[j])];
    const double lo = onScale(p, p.min), hi = onScale(p, p.max);
    // The ends of the box are the prior's bounds exactly, not their round trip.
    p.value = z[j] <= 0 ? p.min : z[j] >= 1 ? p.max : fromScale(p, lo + z[j] * (hi - lo));
  }
  updateComplexParameterValues(-1);
}

// The start: the best of the working set and 4 (k - 1) points of a shifted Halton
// sequence over the box of the k parameters (none for one parameter, whose likelihood
// a line search covers whole).
bool TBrentMinimization::startFromBestDraw(const std::vector<int>& moved) {
  const int draws = 4 * (static_cast<int>(moved.size()) - 1);
  if (draws <= 0) return true;
  std::vector<double> shifts;
  for (std::size_t j = 0; j < moved.size(); ++j)
    shifts.push_back(unitFraction(deriveStreamSeed(options.drawSeed, kDrawStreamKey + j)));
  for (int d = 1; d <= draws; ++d) {
    fromBox(moved, haltonPoint(d, shifts));
    const double lhood = evaluate();
    if (stopped || fatal) return false;
    if (lhood > bestLhood) {
      bestParams = workParams;
      bestLhood = lhood;
    }
  }
  takeValues(bestParams);
  if (options.console) {
    std::cout << "Best of the initial values and " << draws << " draws:\n";
    bestParams.writeParameters(-1, std::cout, false, false);
    std::cout << "\t(lhood=" << bestLhood << ")\n\n";
  }
  return true;
}

// The line of a line search that ended at the working set: false when a stop request or
// a fault ended it, which then writes nothing.
bool TBrentMinimization::writeDirectionLine(int c, int i, double lhood) {
  if (stopped || fatal) return false;
  bestParams = workParams;
  bestLhood = lhood;
  writeStepLine(i, lhood);
  if (options.console) {
    std::cout << "Line search result (lhood = " << lhood << "):\n";
    workParams.writeParameters(-1, std::cout, false, false);
    std::cout << "\n";
  }
  std::cout << std::flush;
  ++stepsDone;
  showProgress(c, i);
  return true;
}

bool TBrentMinimization::runDirections() {
  std::vector<int> moved = boxParameters(true);
  const bool referencePhase =
      workParams.isReferenceParameters() && options.minLoops < options.numLoops;
  stepsPlanned = options.numLoops * (static_cast<int>(moved.size()) + 1);
  curParam = -1;
  if (options.console) {
    // Every line search stays within the priors.
    for (int i : moved) {
      const TParameter& p = workParams.params[static_cast<std::size_t>(i)];
      std::cout << "Current search range : [  " << p.min << "  ;  " << p.max << "  ]\n";
    }
  }
  if (options.numLoops > 0 && !startFromBestDraw(moved)) return false;
  // The line searches first end within tol x the width of the box / 4, then, once a
  // cycle gains less than kConvergedGain, within tol / 20 (as a step of the single-
  // parameter cycles on a prior range).  On common random numbers the likelihood is
  // rough at small scales (a genealogy whose coalescence crosses an event's time draws
  // anew beyond it): fine line searches far from the maximum stop at its small bumps, and
  // the directions never turn along a ridge.
  const double coarse = options.tol / 4, fine = options.tol / 20;
  TConjugateDirections search(static_cast<int>(moved.size()), coarse);
  std::vector<double> x = toBox(moved);
  double fx = bestLhood;
  const auto f = [this, &moved](const std::vector<double>& z) {
    fromBox(moved, z);
    return evaluate();
  };
  for (int c = 0; c < options.numLoops; ++c) {
    cycle = c;
    bool rescore = false;
    if (c == options.minLoops && referencePhase) {
      // The reference parameters stay at their best values, the monomorphic sites are
      // left out, and the others start again from the coordinate axes.
      leaveOutReferenceParameters();
      moved = boxParameters(false);
      search = TConjugateDirections(static_cast<int>(moved.size()), coarse);
      rescore = true;
    }
    const int sims = std::min(simsPerLhood, options.maxSimsPerLhood);
    if (sims != simsPerLhood || c == 0) {
      rescore = rescore || sims != simsPerLhood;
      simsPerLhood = sims;
      objective.setSimsPerLhood(simsPerLhood);
    }
    if (rescore) {
      // Another surface: the likelihood of the current values on it.
      x = toBox(moved);
      fx = f(x);
      if (stopped || fatal) return false;
      bestParams = workParams;
      bestLhood = fx;
    }
    if (options.console)
      std::cout << "\n" << simsPerLhood << " simulations per lhood estimation\n\n";
    const double before = fx;
    const bool completed =
        search.cycle(f, x, fx, [&](const std::vector<double>& z, double fz, int coordinate) {
          fromBox(moved, z);
          return writeDirectionLine(c, moved[static_cast<std::size_t>(coordinate)], fz);
        });
    if (!completed || stopped || fatal) return false;
    fromBox(moved, x);
    bestParams = workParams;
    bestLhood = fx;
    std::cout << "Iter " << c + 1 << "\tCurr best params:\t";
    bestParams.writeParameters(-1, std::cout, false, false);
    std::cout << "\tlhood=" << bestLhood << "\n";
    simsPerLhood += 5000;
    const bool referencePending = referencePhase && c + 1 <= options.minLoops;
    if (fx - before >= kConvergedGain) continue;
    if (search.tol > fine) {
      search.tol = fine;
    } else if (c + 1 >= options.leastLoops && !referencePending) {
      break;
    }
  }
  simsPerLhood = std::min(simsPerLhood, options.maxSimsPerLhood);
  objective.setSimsPerLhood(simsPerLhood);
  endProgress();
  return true;
}
