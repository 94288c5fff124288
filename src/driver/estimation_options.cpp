// Options of the likelihood maximisation (-M -w -L -l -z -y), of the spectrum
// likelihood (-C -0) and the repetitions of a parameter-file run (-R).
#include <cmath>
#include <iostream>

#include "driver/option_steps.h"
#include "driver/option_values.h"
#include "model/sim_settings.h"
#include "sfs/afs.h"

namespace {

// Bounds for -w: a value outside them is clamped with a warning rather than rejected.
constexpr double kMinBrentTol = 1e-5;
constexpr double kMaxBrentTol = 0.1;
constexpr int kDefaultCycles = 20;
constexpr int kDefaultMinCycles = 10;
// Bounds for -z, which are handled the same way: clamped with a warning.
constexpr double kMinFinalRange = 0.001;
constexpr double kMaxFinalRange = 1.0;

bool evaluateBrentTolerance(AnyOption& options, TRunSwitches& switches) {
  const char* tol = options.getValue("brentol");
  // Without -w, brentTOL keeps the value it already had.
  if (!tol) return true;
  if (!readFiniteNumber("-w", tol, switches.brentTOL)) return false;
  if (switches.brentTOL < kMinBrentTol) {
    switches.brentTOL = kMinBrentTol;
    std::cerr << "Warning: parameter -w set to too small value. Resetting it to min value of 1e-5"
              << "\n";
  } else if (switches.brentTOL > kMaxBrentTol) {
    switches.brentTOL = kMaxBrentTol;
    std::cerr << "Warning: parameter -w set to too large value. Resetting it to max value of 0.1"
              << "\n";
  }
  return true;
}

bool evaluateCycles(AnyOption& options, TRunOptions& run) {
  if (const char* cycles = options.getValue("numloops")) {
    // -L 0 runs no cycle: the initial values are scored and written as the result.
    if (!wholeNumberInRange("-L", cycles, 0, kIntMax, run.numCycles)) return false;
  } else {
    std::cerr << "Unspecified number of loops to perform. Setting it to 20"
              << "\n";
    run.numCycles = kDefaultCycles;
  }
  // Without -l the minimum equals the cycle count, and minCyclesGiven records whether -l was
  // supplied.
  const char* minCycles = options.getValue("minnumloops");
  run.minCyclesGiven = minCycles != nullptr;
  if (!minCycles) {
    run.minNumCycles = run.numCycles;
    return true;
  }
  double value = 0;
  if (!readWholeNumber("-l", minCycles, value)) return false;
  // A minimum below 1 becomes 10 and is then capped by the check further down: "-L 5 -l 0" gives
  // 10, which is reset to 5.
  if (value < 1) {
    std::cerr << "Unspecified number of loops to perform. Setting it to 10"
              << "\n";
    run.minNumCycles = kDefaultMinCycles;
  } else if (!numberInRange("-l", minCycles, value, 1, kIntMax, run.minNumCycles)) {
    return false;
  }
  if (run.minNumCycles > run.numCycles) {
    std::cerr << "Minimum number of loops is larger than predefined number of loops. Resetting it "
                 "to "
              << run.numCycles << " loops."
              << "\n";
    run.minNumCycles = run.numCycles;
  }
  return true;
}

}  // namespace

bool evaluateMaximisation(AnyOption& options, TRunOptions& run) {
  run.maxLikelihood = options.getFlag("maxlhood");
  run.classicSearch = options.getFlag("classic-search");
  // Without the maxlhood flag none of -w, -L or -l is read, so their values go unchecked.
  if (!run.maxLikelihood) return true;
  // Maximisation needs both a template run and an estimation file; if either is missing the run
  // fails.
  if (!run.isTemplateRun || !run.hasEstimationFile) {
    std::cerr << "Brent minimization procedure requires the presence of \"est\" and \"tpl\" "
                 "files,\n "
              << "which are not found here"
              << "\n";
    return false;
  }
  return evaluateBrentTolerance(options, run.switches) && evaluateCycles(options, run);
}

bool evaluateSpectrumLikelihood(AnyOption& options, TRunSwitches& switches) {
  if (const char* count = options.getValue("minSFSCount")) {
    if (!readFiniteNumber("-C", count, switches.minValidSFSEntry)) return false;
  }
  // removeZeroSFS clears includeMonoSites; without the flag that switch keeps its earlier value.
  if (options.getFlag("removeZeroSFS")) switches.includeMonoSites = false;
  return true;
}

bool evaluateRepetitions(AnyOption& options, TRunOptions& run) {
  const char* repetitions = options.getValue("repetition");
  if (!repetitions) return true;
  // -R together with a template or definition file is not an error: a message goes to standard
  // output, repetitions are forced to 1, and the run continues.
  if (run.isTemplateRun || run.hasDefinitionFile) {
    std::cout << "Cannot use the -R option when -t option or -d options are used. Use -E option "
                 "in that case\n";
    run.numRepetitions = 1;
    return true;
  }
  return wholeNumberInRange("-R", repetitions, kIntMin, kIntMax, run.numRepetitions);
}

bool evaluateFinalRange(AnyOption& options, TRunSwitches& switches) {
  const char* range = options.getValue("finalRange");
  if (!range) return true;
  if (!readFiniteNumber("-z", range, switches.brentFinalRange)) return false;
  // The value is printed before clamping, as a percentage: 0.05 prints "5%", even if it is then
  // reset.
  std::cout << "Final search range will be " << 100 * switches.brentFinalRange
            << "% of initial search range for all parameters"
            << "\n";
  if (switches.brentFinalRange < kMinFinalRange) {
    switches.brentFinalRange = kMinFinalRange;
    // The warning has always named 0.01 although the bound is 0.001.
    std::cerr << "Warning: command line parameter -z set to too small value. Resetting it to min "
                 "value of 0.01"
              << "\n";
  } else if (switches.brentFinalRange > kMaxFinalRange) {
    switches.brentFinalRange = kMaxFinalRange;
    std::cerr << "Warning: command line parameter -z set to too large value. Resetting it to max "
                 "value of 1"
              << "\n";
  }
  return true;
}

bool evaluateResetParam(AnyOption& options, TRunSwitches& switches) {
  const char* reset = options.getValue("resetParam");
  if (!reset) return true;
  double value = 0;
  if (!readNumber("-y", reset, value)) return false;
  value = std::trunc(value);  // the integer part: 3.9 resets after 3 cycles
  // Truncation runs first, so -2.5 becomes -2 and is reset to 0 with a warning, while -0.5 becomes
  // -0, which is not below 0, and goes on to the range check.
  if (value < 0) {
    switches.brentResetParam = 0;
    std::cerr << "Warning: command line parameter -y set to too small value. Resetting it to 0"
              << "\n";
    return true;
  }
  // Values of 0 or more are passed to numberInRange with the bounds 0 to kIntMax, which decides
  // the stored brentResetParam.
  return numberInRange("-y", reset, value, 0, kIntMax, switches.brentResetParam);
}
