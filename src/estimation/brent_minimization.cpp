#include "estimation/brent_minimization.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>

#include "coalescent/build_deme_collection.h"
#include "estimation/brent.h"
#include "estimation/step_range.h"
#include "foundation/output_file.h"
#include "sfs/sfs_format.h"
#include "sfs/sfs_lhood.h"

namespace {

// The likelihood of the last observation of one kind against the expected spectra.
double lastObservationLhood(TExpectedSFS& acc, const TObsAFS& obs, bool isMAF, bool multi) {
  if (multi) {
    const std::vector<multiSFS>& list = obs.multi(isMAF);
    if (list.empty()) return 0;
    return (isMAF ? acc.expMultiMAF : acc.expMultiDAF).computeLhood(list.back());
  }
  const std::vector<AFS>& list = obs.afs(isMAF);
  if (list.empty()) return 0;
  return (isMAF ? acc.expMAF : acc.expDAF).computeTotLogLHood(list.back());
}

}  // namespace

void TBrentMinimization::setupBrenMinimizationSettings(int sims, int maxSims, std::ostream* stream,
                                                       TSimSettings* simSettings) {
  simsPerLhood = sims;
  maxSimsPerLhood = maxSims;
  lhoodStream = stream;
  settings = simSettings;
  paramValues = TParamValues(simSettings->templateParams.sampleParams.params);
}

double TBrentMinimization::computeLhoodBySimulationNoRec() {
  const TRunSwitches& sw = settings->switches;
  if (sfs->generateSFSPerSimulationNoRec(simsPerLhood) != 1) {
    ++failedEvaluations;
    return kWorstLhood;
  }
  TExpectedSFS& acc = sfs->expSFS;
  acc.setMutRate(settings->blocks[0][0].mutRate);
  acc.setNumSims(sfs->numGenealogies);
  acc.setRelativeValues(observed);
  double lhood = 0;
  if (sw.compMAF) lhood += lastObservationLhood(acc, *observed, true, sw.isMultiSFS);
  if (sw.compDAF) lhood += lastObservationLhood(acc, *observed, false, sw.isMultiSFS);
  return lhood;
}

void TBrentMinimization::rewriteText(int i) {
  const TParameter& p = workParams->params[static_cast<std::size_t>(i)];
  paramValues.values[static_cast<std::size_t>(i)] = templateValueText(p.value, p.isInt != 0);
}

void TBrentMinimization::updateComplexParameterValues(int index) {
  std::vector<TParameter>& params = workParams->params;
  for (TParameter& p : params) {
    if (!p.paramInRange || p.paramIndex != index) continue;
    p.uniformDraw = p.min == p.max ? 0 : (p.value - p.min) / (p.max - p.min);
  }
  workParams->computeComplexParameters();
  for (std::size_t i = static_cast<std::size_t>(workParams->numSimpleParams); i < params.size();
       ++i)
    rewriteText(static_cast<int>(i));
}

// The model of the current texts, read from memory into the settings, and its collection.
bool TBrentMinimization::rebuildModel() {
  if (!settings->createParFileFromTemplateFileNew(paramValues, false)) return false;
  if (!settings->readParFileFromString(true, 0)) return false;
  sfs->demeCollection = TDemeCollection();
  if (!buildDemeCollection(*settings, sfs->demeCollection)) return false;
  sfs->demeCollection.random = generator;
  return true;
}

double TBrentMinimization::rebuildAndScore() {
  if (!rebuildModel()) {
    ++failedEvaluations;
    return kWorstLhood;
  }
  return computeLhoodBySimulationNoRec();
}

void TBrentMinimization::takeValues(const TSampleParameters& params) {
  *workParams = params;
  for (int i = 0; i < workParams->numSimpleParams; ++i) rewriteText(i);
  updateComplexParameterValues(-1);
}

void TBrentMinimization::setParameterValue(int index, double value) {
  TParameter& p = workParams->params[static_cast<std::size_t>(index)];
  p.value = value;
  rewriteText(index);
  updateComplexParameterValues(p.paramIndex);
}

double TBrentMinimization::computeLhood(const TSampleParameters& params) {
  takeValues(params);
  return rebuildAndScore();
}

double TBrentMinimization::computeLhoodForParameterNew(int index, double value) {
  curParam = index;
  setParameterValue(index, value);
  return rebuildAndScore();
}

namespace {

// The parameter values line of a set on the console.
void writeValues(const TSampleParameters& params) {
  params.writeParameters(-1, std::cout, false, false);
}

// The report of a fault that ends the program.
void reportFatal(const char* what, int line) {
  std::cout << "ERROR: " << what << "\n     in file mins at line " << line << "\n";
}

// The likelihood file's header: the parameter columns of its lines, then the likelihood.
void writeLhoodHeader(std::ostream& out, const TSampleParameters& params,
                      const TRunSwitches& switches) {
  params.writeParameters(0, out, true, false);
  if (switches.compMAF && switches.compDAF)
    out << "\tMAF+DAFLHood";
  else
    writeLhoodToFile(out, switches, true, 0);
  out << "\n";
}

struct TConsoleState {
  TRunSwitches& switches;
  bool console;
  bool includeMonoSites;
  void restore() {
    switches.consoleOutput = console;
    switches.includeMonoSites = includeMonoSites;
  }
};

// One Brent step of parameter i in cycle c.  False when the run must end (the messages
// are written; b.fatal when the program must stop).
bool optimiseParameter(TBrentMinimization& b, int i, int c, int numLoops, double shrink, double tol,
                       bool console, double& lastLhood, double& best, bool& improved) {
  TSampleParameters& work = *b.workParams;
  TParameter& p = work.params[static_cast<std::size_t>(i)];
  b.curParam = i;
  if (p.paramInRange) p.updateInBetweenParamBoundaries(work.params);
  const TStepRange range = stepRange(p, c, numLoops, shrink);
  b.logScale = range.logScale;
  const double v = b.logScale ? std::log10(p.value) : p.value;
  if (console) {
    const auto shown = [&](double x) { return b.logScale ? std::pow(10.0, x) : x; };
    std::cout << "Current search range : [  " << shown(range.low) << "  ;  " << shown(range.high)
              << "  ]\n";
  }
  double estimate = p.value;
  double lhood = lastLhood;
  if (p.searchMin != p.searchMax) {
    const auto minusLhood = [&](double x) {
      return -b.computeLhoodForParameterNew(i, b.logScale ? std::pow(10.0, x) : x);
    };
    const TBrentResult r = brentMinimize(minusLhood, std::min(range.low, range.high),
                                         std::max(range.low, range.high), v, tol);
    if (r.tooManyIterations) {
      reportFatal("Too many iterations in brent", 309);
      b.fatal = true;
      return false;
    }
    if (range.low > r.x) {
      std::cerr << "\nError 1: estimate (" << r.x << ") is smaller than minimum value ("
                << range.low << ") (bx, cx): \t\t" << v << "\t" << range.high << "\n";
      reportFatal("Estimated parameters not within min-max values", 187);
      b.fatal = true;
      return false;
    }
    estimate = b.logScale ? std::pow(10.0, r.x) : r.x;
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
  b.setParameterValue(i, estimate);
  p.searchMax = nextSearchMax(p);
  if (console)
    std::cout << "Brent minimization result: " << p.name << " = " << p.value
              << " (lhood = " << lhood << ")\n";
  if (lhood >= best) {
    b.bestParams = work;
    best = lhood;
    improved = true;
  }
  lastLhood = lhood;
  work.writeParameters(i, *b.lhoodStream, false, false);
  writeLhoodToFile(*b.lhoodStream, b.settings->switches, false, lhood);
  *b.lhoodStream << "\n";
  if (console) {
    std::cout << "\nCurrent parameters:\n";
    writeValues(work);
    std::cout << "\t(lhood=" << lhood << ")\n\n";
  }
  return true;
}

// The result files of a run whose best set is b.bestParams with likelihood best.
bool writeResults(TBrentMinimization& b, const TConsoleState& state, double best,
                  std::ostream* connectionResults) {
  TSimSettings& s = *b.settings;
  const TRunSwitches& sw = s.switches;
  bool written = connectionResults != nullptr ||
                 s.createParFileFromTemplateFileNew(TParamValues(b.bestParams.params), true);
  const double finalLhood = b.computeLhood(b.bestParams);
  const std::string dir = s.outputDirectory();
  if (s.writeExpectedSFS && !connectionResults)
    written = b.sfs->expSFS.outputExpectedSFS(dir, s.genericName.c_str(), 0, 1, true, false, 1,
                                              true, false, false, false, finalLhood, 0,
                                              b.sfs->demeCollection) &&
              written;
  if (sw.includeMonoSites != state.includeMonoSites) {
    // The reference parameters were left out: the factor that rescales the estimates.
    const bool isMAF = !sw.compDAF;
    const TExpectedSFS& acc = b.sfs->expSFS;
    double factor = 1;
    if (sw.isMultiSFS && !b.observed->multi(isMAF).empty())
      factor = (isMAF ? acc.expMultiMAF : acc.expMultiDAF)
                   .computeRescaleFactorFromMultiSFS(b.observed->multi(isMAF)[0]);
    else if (!sw.isMultiSFS && !b.observed->afs(isMAF).empty())
      factor =
          (isMAF ? acc.expMAF : acc.expDAF).computeRescaleFactorFromAFS(b.observed->afs(isMAF)[0]);
    b.bestParams.rescalingFactor = factor;
    const std::string name = resultFileName(s, "_maxL.rsf");
    std::ofstream rsf(name, std::ios::trunc);
    rsf << "Rescale_Factor\n" << factor << "\n";
    written = closeOutputFile(rsf, name) && written;
  }
  const double maxObs = maxObservedLhood(*b.observed, sw);
  if (connectionResults) {
    writeBestValuesLine(*connectionResults, b.bestParams, best, maxObs);
    return written;
  }
  return writeBestValueFiles(s, b.bestParams, best, maxObs) && written;
}

}  // namespace

std::string resultFileName(const TSimSettings& s, const char* suffix) {
  return std::string(s.workingDirectory.c_str()) + s.genericName.c_str() + suffix;
}

double maxObservedLhood(const TObsAFS& observed, const TRunSwitches& switches) {
  // With both kinds the likelihoods are sums of the two, and so is the best possible one.
  if (switches.compMAF && switches.compDAF)
    return computeMaxObsLhood(observed, true) + computeMaxObsLhood(observed, false);
  return computeMaxObsLhood(observed);
}

bool writeBestValueFiles(const TSimSettings& s, const TSampleParameters& params, double best,
                         double maxObs) {
  const std::string lhoodsName = resultFileName(s, ".bestlhoods");
  std::ofstream lhoods(lhoodsName, std::ios::trunc);
  params.writeParameters(-1, lhoods, true, true);
  lhoods << "\n";
  writeBestValuesLine(lhoods, params, best, maxObs);
  bool written = closeOutputFile(lhoods, lhoodsName);
  const std::string valuesName = resultFileName(s, ".pv");
  std::ofstream values(valuesName, std::ios::trunc);
  params.writeAllSimpleParameters(values, true);
  values << "\n";
  params.writeAllSimpleParameters(values, false);
  return closeOutputFile(values, valuesName) && written;
}

void writeBestValuesLine(std::ostream& out, const TSampleParameters& params, double best,
                         double maxObs) {
  params.writeParameters(-1, out, false, false);
  out << "\t" << sfsFixed(best, 3) << "\t" << sfsFixed(maxObs, 3) << std::endl;
}

TBrentMinimization performBrenMinimization(TSimSettings& settings, TRunSwitches& switches,
                                           TExpectedSFSSimulator& sfs, const TObsAFS& observed,
                                           GlobalRandom& generator, int simsPerLhood,
                                           int maxSimsPerLhood, int minLoops, int numLoops,
                                           std::ostream* connectionResults) {
  TBrentMinimization b;
  const std::string lhoodName = resultFileName(settings, ".brent_lhoods");
  std::ofstream lhoodFile(lhoodName, std::ios::trunc);
  b.setupBrenMinimizationSettings(simsPerLhood, maxSimsPerLhood, &lhoodFile, &settings);
  b.sfs = &sfs;
  b.observed = &observed;
  b.generator = &generator;
  b.workParams = &settings.templateParams.sampleParams;
  TSampleParameters& work = *b.workParams;
  writeLhoodHeader(lhoodFile, work, switches);
  TConsoleState state{switches, switches.consoleOutput, switches.includeMonoSites};
  const bool console = state.console;
  switches.consoleOutput = false;
  b.curParam = 0;

  std::cout << std::defaultfloat;
  // A connection search changes the sink and time between runs: the model is rebuilt
  // from the current values first.
  const double initial = connectionResults ? b.computeLhoodForParameterNew(0, work.params[0].value)
                                           : b.computeLhoodBySimulationNoRec();
  std::cout << "\nEstimation of parameters by conditional maximization via Brent algorithm "
               "(initial lhood = "
            << initial << ")\n";
  b.bestParams = work;
  double best = initial, lastLhood = initial;
  if (console) {
    std::cout << "\nInitial parameters:\n";
    writeValues(work);
    std::cout << std::setprecision(10) << "\tlhood=" << initial << "\n\n";
  }
  for (int i = 0; i < work.numSimpleParams; ++i) {
    TParameter& p = work.params[static_cast<std::size_t>(i)];
    if (p.paramInRange) {
      p.updateInBetweenParamBoundaries(work.params);
    } else {
      p.searchMin = p.min;
      p.searchMax = p.max;
      p.searchRange = p.max - p.min;
    }
  }
  const double tol = switches.brentTOL;
  const double shrink = 1 - switches.brentFinalRange;
  const int resetAfter = switches.brentResetParam > 0 ? switches.brentResetParam : numLoops;
  std::cout << "\n";

  int unsuccessful = 0;
  for (int c = 0; c < numLoops; ++c) {
    if (unsuccessful == resetAfter) {
      b.takeValues(b.bestParams);
      std::cout << "\n***  Restoring parameters to current best values since there was no "
                   "improvement during "
                << unsuccessful << " cycles ... ***\n";
      unsuccessful = 0;
    }
    b.simsPerLhood = std::min(b.simsPerLhood, b.maxSimsPerLhood);
    if (console) {
      if (c == 0) {
        std::cout << "\nCurrent parameters:\n";
        writeValues(work);
        std::cout << "\n";
      }
      std::cout << "\n" << b.simsPerLhood << " simulations per lhood estimation\n\n";
    }
    bool improved = false;
    for (int i = 0; i < work.numSimpleParams; ++i) {
      const TParameter& p = work.params[static_cast<std::size_t>(i)];
      if (p.fixed) continue;
      if (c == minLoops && i == 0 && settings.isReferenceParameters()) {
        // From here on the reference parameters stay at their best values and the
        // likelihoods use the polymorphic sites alone.
        b.takeValues(b.bestParams);
        switches.includeMonoSites = false;
      }
      if (c >= minLoops && work.params[static_cast<std::size_t>(i)].reference) continue;
      if (!optimiseParameter(b, i, c, numLoops, shrink, tol, console, lastLhood, best, improved)) {
        state.restore();
        b.bestLhood = kWorstLhood;
        return b;
      }
    }
    unsuccessful = improved ? 0 : unsuccessful + 1;
    std::cout << "Iter " << c + 1 << "\tCurr best params:\t";
    writeValues(b.bestParams);
    std::cout << "\tlhood=" << best << "\n";
    b.simsPerLhood += 5000;
  }
  b.simsPerLhood = std::min(b.simsPerLhood, b.maxSimsPerLhood);
  const bool written = writeResults(b, state, best, connectionResults);
  lhoodFile << "\n" << std::string(77, '-') << "\n" << std::endl;
  const bool lhoodWritten = closeOutputFile(lhoodFile, lhoodName);
  state.restore();
  b.bestLhood = written && lhoodWritten ? best : kWorstLhood;
  return b;
}
