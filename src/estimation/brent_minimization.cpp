#include "estimation/brent_minimization.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>

#include "estimation/brent.h"
#include "estimation/result_files.h"
#include "estimation/step_range.h"
#include "foundation/interruption.h"
#include "foundation/output_file.h"
#include "sfs/sfs_format.h"
#include "sfs/sfs_lhood.h"

namespace {

// The parameter values line of a set on the console.
void writeValues(const TSampleParameters& params) {
  params.writeParameters(-1, std::cout, false, false);
}

// The report of a fault that ends the program.
void reportFatal(const char* what, int line) {
  std::cout << "ERROR: " << what << "\n     in file mins at line " << line << "\n";
}

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The tolerance of a Brent step on its scale: tol x |x| (classic), or tol x the width of
// the parameter's prior range / 20.
double stepAbsoluteTolerance(const TParameter& p, const TStepRange& range, double tol) {
  const auto scale = [&range](double x) { return range.logScale ? std::log10(x) : x; };
  return tol * std::fabs(scale(p.max) - scale(p.min)) / 20;
}

}  // namespace

TSearchOptions withCommonStreams(TSearchOptions classic) {
  classic.commonStreams = true;
  classic.rangeTolerance = true;
  classic.independentLhood = true;
  classic.countEvaluations = true;
  classic.bracketedSteps = true;
  return classic;
}

TSearchOptions withConjugateDirections(TSearchOptions classic) {
  TSearchOptions options = withCommonStreams(classic);
  options.conjugateDirections = true;
  return options;
}

uint64_t stepStreamKey(int c, int i) {
  return (static_cast<uint64_t>(c + 2) << 32) | static_cast<uint64_t>(i + 1);
}

TBrentMinimization::TBrentMinimization(TObjective& f, TSampleParameters& work,
                                       const TSearchOptions& searchOptions, std::ostream& stepLines)
    : objective(f),
      workParams(work),
      options(searchOptions),
      lhoodStream(stepLines),
      simsPerLhood(searchOptions.simsPerLhood),
      stopRequested(interruptionRequested) {
  objective.setSimsPerLhood(simsPerLhood);
}

void TBrentMinimization::updateComplexParameterValues(int index) {
  for (TParameter& p : workParams.params) {
    if (!p.paramInRange || p.paramIndex != index) continue;
    p.uniformDraw = p.min == p.max ? 0 : (p.value - p.min) / (p.max - p.min);
  }
  // A complex parameter that cannot be computed (named by its equation) ends the search:
  // its model would hold a value the user never allowed.
  if (fatal || workParams.computeComplexParameters()) return;
  std::cerr << "The estimation stops: the complex parameters cannot be computed from the "
               "values of the search"
            << std::endl;
  fatal = true;
}

void TBrentMinimization::takeValues(const TSampleParameters& params) {
  workParams = params;
  updateComplexParameterValues(-1);
}

void TBrentMinimization::setParameterValue(int index, double value) {
  TParameter& p = workParams.params[static_cast<std::size_t>(index)];
  p.value = value;
  updateComplexParameterValues(p.paramIndex);
}

// An evaluation a stop request interrupted, or one that finished as it came, is not
// used: the step under way is dropped whole.
double TBrentMinimization::evaluate() {
  if (fatal) return kWorstLhood;
  if (stopped || stopRequested()) {
    stopped = true;
    return kWorstLhood;
  }
  ++evaluations;
  const double lhood = objective.lhood(workParams);
  if (stopRequested()) stopped = true;
  return lhood;
}

double TBrentMinimization::computeLhood(const TSampleParameters& params) {
  takeValues(params);
  return evaluate();
}

double TBrentMinimization::computeLhoodForParameterNew(int index, double value) {
  if (fatal) return kWorstLhood;
  curParam = index;
  setParameterValue(index, value);
  return evaluate();
}

void TBrentMinimization::initialiseSearchRanges() {
  for (int i = 0; i < workParams.numSimpleParams; ++i) {
    TParameter& p = workParams.params[static_cast<std::size_t>(i)];
    if (p.paramInRange) {
      p.updateInBetweenParamBoundaries(workParams.params);
    } else {
      p.searchMin = p.min;
      p.searchMax = p.max;
      p.searchRange = p.max - p.min;
    }
  }
}

// From here on the reference parameters stay at their best values and the likelihoods
// use the polymorphic sites alone.
void TBrentMinimization::leaveOutReferenceParameters() {
  takeValues(bestParams);
  objective.leaveOutMonoSites();
}

// One Brent step of parameter i in cycle c.  False when the run must end (the messages
// are written; fatal when the program must stop).
bool TBrentMinimization::optimiseParameter(int i, int c, double shrink, double& lastLhood,
                                           bool& improved) {
  TSampleParameters& work = workParams;
  TParameter& p = work.params[static_cast<std::size_t>(i)];
  const bool console = options.console;
  curParam = i;
  if (stopRequested()) stopped = true;
  if (stopped || fatal) return false;
  if (p.paramInRange) p.updateInBetweenParamBoundaries(work.params);
  const TStepRange range = stepRange(p, c, options.numLoops, shrink);
  logScale = range.logScale;
  const double v = logScale ? std::log10(p.value) : p.value;
  if (console) {
    const auto shown = [&](double x) { return logScale ? std::pow(10.0, x) : x; };
    std::cout << "Current search range : [  " << shown(range.low) << "  ;  " << shown(range.high)
              << "  ]\n";
  }
  double estimate = p.value;
  double lhood = lastLhood;
  if (options.commonStreams) objective.useCommonStreams(stepStreamKey(c, i));
  if (p.searchMin != p.searchMax) {
    const auto minusLhood = [&](double x) {
      return -computeLhoodForParameterNew(i, logScale ? std::pow(10.0, x) : x);
    };
    const double relTol = options.rangeTolerance ? 0.0 : options.tol;
    const double absTol =
        options.rangeTolerance ? stepAbsoluteTolerance(p, range, options.tol) : 0.0;
    const double low = std::min(range.low, range.high), high = std::max(range.low, range.high);
    TBrentResult r;
    if (options.bracketedSteps) {
      bracketSteps.resize(static_cast<std::size_t>(work.numSimpleParams), 0.0);
      double& step = bracketSteps[static_cast<std::size_t>(i)];
      r = bracketedBrentMinimize(minusLhood, low, high, v, step > 0 ? step : (high - low) / 10,
                                 absTol);
      step = std::max(2 * std::fabs(r.x - v), 4 * absTol);
    } else {
      r = brentMinimize(minusLhood, low, high, v, relTol, absTol);
    }
    // Once stopped, the evaluations returned the worst likelihood without computing it.
    if (stopped || fatal) return false;
    if (r.tooManyIterations) {
      reportFatal("Too many iterations in brent", 309);
      fatal = true;
      return false;
    }
    if (range.low > r.x) {
      std::cerr << "\nError 1: estimate (" << r.x << ") is smaller than minimum value ("
                << range.low << ") (bx, cx): \t\t" << v << "\t" << range.high << "\n";
      reportFatal("Estimated parameters not within min-max values", 187);
      fatal = true;
      return false;
    }
    estimate = logScale ? std::pow(10.0, r.x) : r.x;
    lhood = -r.fx;
  }
  if (estimate < p.searchMin || estimate < p.min) {
    std::cout << "\n (new best, min, inf,ax, bx, cx)\t" << estimate << "\t" << p.min << "\t"
              << p.searchMin << "\t" << range.low << "\t" << v << "\t" << range.high << "\n";
    std::cerr << "Error: Estimated value of parameter " << p.name
              << " is smaller than predefined minimum" << std::endl;
    return false;
  }
  // The working set holds the estimate; the next evaluation substitutes it into the model.
  setParameterValue(i, estimate);
  p.searchMax = nextSearchMax(p);
  if (console)
    std::cout << "Brent minimization result: " << p.name << " = " << p.value
              << " (lhood = " << lhood << ")\n";
  if (lhood >= bestLhood) {
    bestParams = work;
    bestLhood = lhood;
    improved = true;
  }
  lastLhood = lhood;
  writeStepLine(i, lhood);
  if (console) {
    std::cout << "\nCurrent parameters:\n";
    writeValues(work);
    std::cout << "\t(lhood=" << lhood << ")\n\n";
  }
  std::cout << std::flush;
  ++stepsDone;
  showProgress(c, i);
  return true;
}

void TBrentMinimization::writeStepLine(int i, double lhood) {
  workParams.writeParameters(i, lhoodStream, false, false);
  lhoodStream << "\t" << sfsFixed(lhood, 5);
  if (options.countEvaluations) lhoodStream << "\t" << evaluations;
  lhoodStream << "\n" << std::flush;
}

// On a terminal, one line on the error stream that each step rewrites: the cycle, the
// parameter, the best likelihood, the evaluations, the time spent and the time left.
void TBrentMinimization::showProgress(int c, int i) {
  static const bool terminal = isatty(STDERR_FILENO) != 0;
  if (!terminal) return;
  const double elapsed = secondsNow() - startedAt;
  const double left = stepsDone > 0 && stepsPlanned > stepsDone
                          ? elapsed / stepsDone * (stepsPlanned - stepsDone)
                          : 0.0;
  std::cerr << "\rcycle " << c + 1 << "/" << options.numLoops << "  "
            << workParams.params[static_cast<std::size_t>(i)].name << "  best lhood "
            << sfsFixed(bestLhood, 3) << "  evaluations " << evaluations << "  "
            << static_cast<long>(elapsed) << " s, about " << static_cast<long>(left) << " s left   "
            << std::flush;
}

bool TBrentMinimization::run(double initial) {
  TSampleParameters& work = workParams;
  const bool console = options.console;
  std::cout << "\nEstimation of parameters by conditional maximization via Brent algorithm "
               "(initial lhood = "
            << initial << ")\n";
  bestParams = work;
  bestLhood = initial;
  double lastLhood = initial;
  if (console) {
    std::cout << "\nInitial parameters:\n";
    writeValues(work);
    std::cout << std::setprecision(10) << "\tlhood=" << initial << "\n\n";
  }
  initialiseSearchRanges();
  startedAt = secondsNow();
  for (int i = 0; i < work.numSimpleParams; ++i)
    if (!work.params[static_cast<std::size_t>(i)].fixed) stepsPlanned += options.numLoops;
  if (options.conjugateDirections && directionsApply()) return runDirections();
  const int numLoops = options.numLoops;
  const int minLoops = options.minLoops;
  const double shrink = 1 - options.finalRange;
  const int resetAfter = options.resetAfter > 0 ? options.resetAfter : numLoops;
  std::cout << "\n";

  int unsuccessful = 0;
  for (int c = 0; c < numLoops; ++c) {
    cycle = c;
    if (unsuccessful == resetAfter) {
      takeValues(bestParams);
      std::cout << "\n***  Restoring parameters to current best values since there was no "
                   "improvement during "
                << unsuccessful << " cycles ... ***\n";
      unsuccessful = 0;
    }
    simsPerLhood = std::min(simsPerLhood, options.maxSimsPerLhood);
    objective.setSimsPerLhood(simsPerLhood);
    if (console) {
      if (c == 0) {
        std::cout << "\nCurrent parameters:\n";
        writeValues(work);
        std::cout << "\n";
      }
      std::cout << "\n" << simsPerLhood << " simulations per lhood estimation\n\n";
    }
    bool improved = false;
    for (int i = 0; i < work.numSimpleParams; ++i) {
      if (work.params[static_cast<std::size_t>(i)].fixed) continue;
      if (c == minLoops && i == 0 && work.isReferenceParameters()) leaveOutReferenceParameters();
      if (c >= minLoops && work.params[static_cast<std::size_t>(i)].reference) continue;
      if (!optimiseParameter(i, c, shrink, lastLhood, improved)) return false;
    }
    unsuccessful = improved ? 0 : unsuccessful + 1;
    std::cout << "Iter " << c + 1 << "\tCurr best params:\t";
    writeValues(bestParams);
    std::cout << "\tlhood=" << bestLhood << "\n";
    simsPerLhood += 5000;
  }
  simsPerLhood = std::min(simsPerLhood, options.maxSimsPerLhood);
  objective.setSimsPerLhood(simsPerLhood);
  endProgress();
  return true;
}

void TBrentMinimization::endProgress() const {
  if (stepsDone > 0 && isatty(STDERR_FILENO)) std::cerr << "\n";
  if (options.countEvaluations) std::cout << "Likelihood evaluations: " << evaluations << "\n";
}

namespace {

// The likelihood file's header: the parameter columns of its lines, then the likelihood.
void writeLhoodHeader(std::ostream& out, const TSampleParameters& params,
                      const TRunSwitches& switches, bool countEvaluations) {
  params.writeParameters(0, out, true, false);
  if (switches.compMAF && switches.compDAF)
    out << "\tMAF+DAFLHood";
  else
    writeLhoodToFile(out, switches, true, 0);
  if (countEvaluations) out << "\tEvaluations";
  out << "\n" << std::flush;
}

// The result files of a search whose best set is b.bestParams: the model of the best
// values is evaluated once more, for its expected spectra and the rescale factor (on
// fresh streams when the options ask for the independent likelihood, which is then
// written with the best values).  In a connection search, the line of best values in
// connectionResults instead.  Nothing is written when a stop request interrupts that
// evaluation.
bool writeSearchResults(TBrentMinimization& b, TLhoodObjective& objective,
                        std::ostream* connectionResults, TSearchResult& result) {
  TSimSettings& s = objective.settings;
  TResultFiles& files = result.files;
  if (b.options.independentLhood) objective.useCommonStreams(kIndependentStreamKey);
  const double finalLhood = b.computeLhood(b.bestParams);
  if (b.stopped) return false;
  if (b.options.independentLhood) result.independentLhood = finalLhood;
  bool written = connectionResults != nullptr || writeBestModelFile(s, b.bestParams, files);
  if (s.writeExpectedSFS && !connectionResults)
    written = writeBestExpectedSpectra(s, objective.sfs, finalLhood, files) && written;
  if (objective.monoSitesLeftOut()) {
    // The reference parameters were left out: the factor that rescales the estimates.
    b.bestParams.rescalingFactor = objective.rescaleFactor();
    written = writeRescaleFactorFile(s, b.bestParams.rescalingFactor, files) && written;
  }
  const double maxObs = objective.maxObservedLhood();
  if (connectionResults) {
    writeBestValuesLine(*connectionResults, b.bestParams, b.bestLhood, maxObs);
    return written;
  }
  return writeBestValueFiles(s, b.bestParams, b.bestLhood, maxObs, files,
                             result.independentLhood) &&
         written;
}

// The lines of a search a stop request ended: where it was, and what it left.
void reportStoppedSearch(const TBrentMinimization& b, const std::string& lhoodName) {
  std::cout << std::endl;
  std::cerr << "Estimation stopped by " << interruptionSignalName(interruptionSignal()) << " in "
            << stopPlace(b) << ": " << lhoodName << " holds the " << b.stepsDone
            << " Brent step(s) completed, and no other result file was written" << std::endl;
}

}  // namespace

std::string stopPlace(const TBrentMinimization& b) {
  if (b.cycle < 0) return "the likelihood of the initial values";
  const TSampleParameters& p = b.workParams;
  const bool named = b.curParam >= 0 && b.curParam < static_cast<int>(p.params.size());
  return "cycle " + std::to_string(b.cycle + 1) + " of " + std::to_string(b.options.numLoops) +
         (named ? ", at the step of " + p.params[static_cast<std::size_t>(b.curParam)].name.str()
                : std::string());
}

TSearchResult performBrenMinimization(TLhoodObjective& objective, const TSearchOptions& options,
                                      std::ostream* connectionResults) {
  TSimSettings& settings = objective.settings;
  const std::string lhoodName = resultFileName(settings, ".brent_lhoods");
  std::ofstream lhoodFile(lhoodName, std::ios::trunc);
  TSampleParameters& work = settings.templateParams.sampleParams;
  writeLhoodHeader(lhoodFile, work, settings.switches, options.countEvaluations);
  objective.resetMonoSites();
  TBrentMinimization b(objective, work, options, lhoodFile);
  b.options.drawSeed = objective.runSeed;
  b.curParam = 0;

  std::cout << std::defaultfloat;
  // A connection search changes the sink and time between runs: the model is rebuilt
  // from the current values first.
  if (options.commonStreams) objective.useCommonStreams(stepStreamKey(-1, 0));
  double initial = 0;
  if (connectionResults) {
    initial = b.computeLhoodForParameterNew(0, work.params[0].value);
  } else if (b.stopRequested()) {
    b.stopped = true;
  } else {
    initial = objective.currentModelLhood();
    ++b.evaluations;
    if (b.stopRequested()) b.stopped = true;
  }
  TSearchResult result;
  const bool searched = !b.stopped && b.run(initial);
  const bool written = searched && writeSearchResults(b, objective, connectionResults, result);
  // The steps file ends with its separator line, whether the search ended or stopped.
  if (searched || b.stopped) lhoodFile << "\n" << std::string(77, '-') << "\n" << std::endl;
  const bool lhoodWritten = result.files.add(lhoodName, closeOutputFile(lhoodFile, lhoodName));
  if (b.stopped) reportStoppedSearch(b, lhoodName);
  if (written && lhoodWritten) result.bestLhood = b.bestLhood;
  result.bestParams = b.bestParams;
  result.fatal = b.fatal;
  result.stopped = b.stopped;
  return result;
}
