#include "estimation/connection_search.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "estimation/result_files.h"
#include "foundation/interruption.h"
#include "foundation/output_file.h"

TConnectionBounds connectionTimeBounds(const TSimSettings& s, int sink) {
  TConnectionBounds b;
  const double age = s.sampleAges[s.popToConnect];
  const double sinkAge = s.sampleAges[sink];
  b.lower =
      sinkAge > age ? static_cast<int64_t>(sinkAge) : static_cast<int64_t>(std::floor(age + 1));
  const int64_t death = s.deathTimes[sink];
  if (death > 0) {
    b.upper = death - 1;
  } else {
    // The events of the detached deme itself are left out: their time is the connection
    // time being searched.
    int64_t lastEvent = 0;
    for (int e = 0; e < s.numEvents; ++e)
      if (s.events[e].source != s.popToConnect) lastEvent = std::max(lastEvent, s.events[e].time);
    b.upper = std::max(lastEvent, b.lower) + 1000;
  }
  return b;
}

void setConnectionParameters(TSampleParameters& params, int sink, const TConnectionBounds& b) {
  TParameter& sinkParam = params.params[0];
  sinkParam.value = sink;
  sinkParam.fixed = true;
  TParameter& time = params.params[1];
  time.min = time.searchMin = static_cast<double>(b.lower);
  time.max = time.searchMax = static_cast<double>(b.upper);
  time.range = time.searchRange = time.max - time.min;
  time.bounded = true;
}

bool checkCompatibilityOfBoundaryConditionsForIsBetweenparameters(TSampleParameters& params) {
  std::cout << "\nChecking compatibility of isBetween parameters ...";
  bool compatible = true;
  std::vector<TParameter>& list = params.params;
  for (int i = 0; i < params.numSimpleParams; ++i) {
    TParameter& p = list[static_cast<std::size_t>(i)];
    if (!p.paramInRange) continue;
    const TParameter* low = p.minIsParam ? &list[static_cast<std::size_t>(p.leftParam)] : nullptr;
    const TParameter* high = p.maxIsParam ? &list[static_cast<std::size_t>(p.rightParam)] : nullptr;
    // The widest range the bounds can take: from the lower bound's minimum to the upper
    // bound's maximum.
    const double lowest = low ? low->min : p.leftConst;
    const double highest = high ? high->max : p.rightConst;
    const std::string name = p.compBetweenOwner >= 0
                                 ? list[static_cast<std::size_t>(p.compBetweenOwner)].name.str()
                                 : p.name.str();
    if (lowest > highest) {
      std::cerr << "\nParameter " << name << " lies between "
                << (low ? low->name.str() : "a number") << " (at least " << lowest << ") and "
                << (high ? high->name.str() : "a number") << " (at most " << highest
                << "): these bounds can never be in order" << std::endl;
      compatible = false;
      continue;
    }
    p.min = lowest;
    p.max = highest;
  }
  std::cout << " done!" << std::endl;
  return compatible;
}

namespace {

// The search's results file: the header written once, then one line per maximisation.
class TConnectionResults {
 public:
  explicit TConnectionResults(const std::string& fileName) : name(fileName) {
    out.open(name, std::ios::trunc);
  }
  void header(const TSampleParameters& params) {
    if (headerWritten) return;
    params.writeParameters(-1, out, true, true);
    out << "\n";
    headerWritten = true;
  }
  bool close() { return closeOutputFile(out, name); }

  std::string name;
  std::ofstream out;
  bool headerWritten = false;
  int maximisations = 0;  // lines of best values written
};

struct TSearch {
  TLhoodObjective& objective;
  const TEstimationOptions& options;
  TConnectionResults& results;
  TSearchResult best;
  bool haveBest = false;
  bool fatal = false;
  bool stopped = false;
  TResultFiles failedFiles;  // files of the maximisations that could not be written
  // With OUTEXP: the expected spectra of the best maximisation, as its last evaluation
  // (of its best values) left them; the maximisations after it overwrite the simulator's.
  std::optional<TExpectedSFS> bestSpectra;

  // One maximisation from the current values; the best result is replaced only by a
  // strictly better one.
  bool run() {
    const TSearchResult current = maximiseLikelihood(objective, options, &results.out);
    failedFiles.failed.insert(failedFiles.failed.end(), current.files.failed.begin(),
                              current.files.failed.end());
    if (current.stopped) {
      stopped = true;
      return false;
    }
    if (current.fatal) {
      fatal = true;
      return false;
    }
    ++results.maximisations;
    if (!haveBest || current.bestLhood > best.bestLhood) {
      best = current;
      haveBest = true;
      if (objective.settings.writeExpectedSFS) bestSpectra.emplace(objective.sfs.expSFS);
    }
    return true;
  }

  bool draw() { return drawTemplateValues(objective.settings.templateParams, objective.generator); }

  // The maximisations of one sink: at each time of the grid, or one with the time
  // estimated too.
  bool searchSink(int sink) {
    TSimSettings& settings = objective.settings;
    TSampleParameters& params = settings.templateParams.sampleParams;
    const TConnectionBounds bounds = connectionTimeBounds(settings, sink);
    setConnectionParameters(params, sink, bounds);
    if (!checkCompatibilityOfBoundaryConditionsForIsBetweenparameters(params)) return false;
    const int64_t t0 = bounds.lower, t1 = bounds.upper;
    if (t1 < t0) {
      const std::string line = "Connection of deme " + std::to_string(settings.popToConnect) +
                               " to sink deme " + std::to_string(sink) + " is not possible";
      results.out << line << std::endl;
      std::cout << line << std::endl;
      return true;
    }
    TParameter& time = params.params[1];
    if (settings.findBestConnection) {
      time.fixed = false;
      results.header(params);
      return draw() && run();
    }
    time.fixed = true;
    if (!draw()) return false;
    int64_t t = t0;
    time.value = static_cast<double>(t);
    while (t < t1) {
      results.header(params);
      if (!draw() || !run()) return false;
      t += options.timeScan;
      time.value = static_cast<double>(t);
      if (t > t1) {
        time.value = static_cast<double>(t1);
        return run();
      }
    }
    // The last time of the grid, from the values the previous run left.
    results.header(params);
    return run();
  }
};

}  // namespace

namespace {

// Where a stopped search was (the sink and the connection time of the maximisation under
// way), and what it left.
void reportStoppedConnectionSearch(const TLhoodObjective& objective,
                                   const TConnectionResults& results) {
  const TSampleParameters& p = objective.settings.templateParams.sampleParams;
  std::cerr << "Connection search stopped by " << interruptionSignalName(interruptionSignal())
            << " in the maximisation of sink deme " << p.params[0].value << " at time "
            << p.params[1].value << ": " << results.name << " holds the " << results.maximisations
            << " maximisation(s) completed, and no best connection was written" << std::endl;
}

}  // namespace

TEstimationOutcome connectDetachedDeme(TLhoodObjective& objective,
                                       const TEstimationOptions& options) {
  TSimSettings& settings = objective.settings;
  TConnectionResults results(resultFileName(
      settings, settings.findBestConnection ? ".bestConnectLhoods" : ".allConnectLhoods"));
  TSearch search{objective, options, results, {}, false, false, false, {}, std::nullopt};
  TEstimationOutcome outcome;
  TResultFiles& files = outcome.files;
  bool searched = true;
  for (int k = 0; k < settings.connectablePops.GetItemsInContainer() && searched; ++k)
    searched = search.searchSink(settings.connectablePops[k]);
  bool written = files.add(results.name, results.close());
  files.append(search.failedFiles);
  outcome.fatal = search.fatal;
  outcome.stopped = search.stopped;
  if (search.stopped) reportStoppedConnectionSearch(objective, results);
  if (!searched) return outcome;
  if (search.haveBest) {
    const TSearchResult& best = search.best;
    const double maxObs =
        maxObservedLhood(objective.observed, settings.switches, settings.switches.includeMonoSites);
    written = writeBestValueFiles(settings, best.bestParams, best.bestLhood, maxObs, files,
                                  best.independentLhood) &&
              written;
    written = writeBestModelFile(settings, best.bestParams, files) && written;
    // The collection gives the samples of the spectra, which no connection changes.
    if (search.bestSpectra)
      written = writeBestExpectedSpectra(settings, *search.bestSpectra,
                                         objective.sfs.demeCollection, best.bestLhood, files) &&
                written;
  }
  outcome.done = written && search.failedFiles.failed.empty();
  return outcome;
}
