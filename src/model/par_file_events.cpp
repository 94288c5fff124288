// Reading of a parameter file: migration matrices and historical events.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/par_echo.h"
#include "model/par_line_reader.h"
#include "model/par_numbers.h"
#include "model/sim_settings.h"
#include "model/time_unit.h"

using std::to_string;

bool TSimSettings::readMigrationMatrices(TParLineReader& r, const TParEcho& echo) {
  if (!r.commentAfter()) return false;
  std::string line;
  int numMatrices = 0;
  if (!r.countLine(line, "the number of migration matrices", 0, numMatrices)) return false;
  // A matrix takes a comment line and N rows of N numbers, at least 2N bytes a row.
  const int64_t n = numDemes;
  if (numMatrices * (1 + 2 * n * n) - 1 > r.remainingBytes()) {
    r.error("the file is too short to hold " + to_string(numMatrices) + " migration matrices of " +
            to_string(n) + " x " + to_string(n) + " rates");
    return false;
  }
  numMigMat = numMatrices;
  migrMatrices.Reallocate(std::max(numMatrices, 1));

  if (numMatrices == 0) {
    // Events may name matrix 0 of a model without matrices: it is a matrix of the demes'
    // size without rows, that is without any migration (numDemes^2 zeros would take
    // 800 MB at 10,000 demes).
    TMigrationMatrix zero;
    zero.size = numDemes;
    migrMatrices.Add(std::move(zero));
    return true;
  }
  for (int m = 0; m < numMatrices; ++m) {
    // The rows of a matrix are the lines announced by the number of demes.
    if (m == 0)
      r.skipLine();
    else if (!r.commentAfter())
      return false;
    TMigrationMatrix matrix;
    matrix.size = numDemes;
    matrix.rows.reserve(static_cast<std::size_t>(numDemes));
    for (int row = 0; row < numDemes; ++row)
      if (!readMatrixRow(r, matrix, m, row)) return false;
    migrMatrices.Add(std::move(matrix));
    echo.write([this, m](std::ostream& out, bool toFile) { echoMigrationMatrix(out, toFile, m); });
  }
  return true;
}

bool TSimSettings::readMatrixRow(TParLineReader& r, TMigrationMatrix& m, int matrix, int row) {
  const std::string where = "row " + to_string(row) + " of migration matrix " + to_string(matrix);
  std::string line;
  if (!r.seriesLine(line, where)) return false;
  TParNumbers numbers(line);
  std::vector<double> rates;
  rates.reserve(static_cast<std::size_t>(numDemes));
  for (int j = 0; j < numDemes; ++j) {
    double rate = 0;
    const TParNumbers::Result read = numbers.next(rate);
    if (read == TParNumbers::kEnd || read == TParNumbers::kNotANumber) {
      r.error(where + " needs " + to_string(numDemes) + " rates, only " + to_string(j) +
              " could be read from " + quoted(line));
      return false;
    }
    // A rate per generation is a probability.  The diagonal is no rate: it is read and
    // kept, but the demes never use it.
    if (read == TParNumbers::kOutOfRange || (j != row && !(rate >= 0 && rate <= 1))) {
      r.error(where + ": the rate to deme " + to_string(j) + " must be from 0 to 1, read " +
              quoted(numbers.token()));
      return false;
    }
    rates.push_back(rate * kCTTimeUnit);
  }
  m.rows.push_back(std::move(rates));
  return true;
}

namespace {

// An event of the file with the line it was read from (0 for the activation of a dated
// sample, which the reader makes) and its number among the event lines.
struct TLineEvent {
  THistoricalEvent event;
  int line = 0;
  int number = 0;
};

// The largest deme size the coalescent represents, in gene copies: beyond it the engine
// holds the size there and warns at every step (TDemeCollection::adjustDemeSizesCT).
const double kLogMaxDemeSize = std::log(static_cast<double>(FLT_MAX) * kCTTimeUnit);

std::string numberText(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// Follows the size of deme d back in time through the events, as the engine will, and
// refuses a growth rate that takes it beyond the largest size the engine represents
// before an event stops the growth.  A deme is followed while it may hold its own
// lineages: from the start, and again once an event sends it migrants or activates its
// sample; an event that moves all its lineages away ends that.  A positive rate (the
// size grows going back) in force after the last event that concerns the deme grows
// the size without bound.
bool checkDemeGrowth(const TSimSettings& s, const TParLineReader& r,
                     const std::vector<TLineEvent>& events, int d) {
  const double size = static_cast<double>(s.demeSizes[d]);
  double logSize = size > 0 ? std::log(size) : -HUGE_VAL;
  double rate = s.growthRates[d];
  int rateLine = s.growthRatesLine + d;
  double from = 0;
  bool holds = true;
  const std::string deme = "deme " + std::to_string(d);
  const std::string limit = numberText(std::exp(kLogMaxDemeSize)) +
                            " gene copies, the largest size the simulation holds,";
  for (const TLineEvent& le : events) {
    const THistoricalEvent& e = le.event;
    const double t = e.timeCT * kCTTimeUnit;
    if (rate > 0 && logSize > -HUGE_VAL) {
      const double grown = logSize + rate * (t - from);
      if (holds && grown > kLogMaxDemeSize) {
        r.errorAt(rateLine, "the growth rate of " + deme + " (" + numberText(rate) +
                                ") takes its size beyond " + limit + " at generation " +
                                numberText(from + (kLogMaxDemeSize - logSize) / rate) +
                                ", before any event stops its growth");
        return false;
      }
      logSize = grown;
    } else if (logSize > -HUGE_VAL) {
      logSize += rate * (t - from);
    }
    from = t;
    if (e.activatesSample) {
      if (e.source == d) holds = true;
      continue;
    }
    if (e.source == d && e.movesAllLineages()) holds = false;
    if (e.sink != d) continue;
    if (e.movesLineages()) holds = true;
    if (e.resizesSink()) {
      const double resized = e.newSize > 0 ? std::log(e.newSize) : -HUGE_VAL;
      logSize = e.absoluteResize ? resized : logSize + resized;
      if (holds && logSize > kLogMaxDemeSize) {
        r.errorAt(le.line, "event no." + std::to_string(le.number) + ": the new size takes " +
                               deme + " beyond " + limit.substr(0, limit.size() - 1));
        return false;
      }
    }
    if (e.changesGrowth()) {
      rate = e.newGrowthRate;
      rateLine = le.line;
    }
  }
  if (holds && rate > 0 && logSize > -HUGE_VAL) {
    r.errorAt(rateLine, "the growth rate of " + deme + " (" + numberText(rate) +
                            ") makes its size grow without bound going back in time: no later "
                            "event gives " +
                            deme + " another growth rate or moves all its lineages away");
    return false;
  }
  return true;
}

}  // namespace

bool TSimSettings::readEvents(TParLineReader& r, const TParEcho& echo) {
  // After matrices, the rows announced by the number of demes end here.
  if (numMigMat == 0)
    r.skipLine();
  else if (!r.commentAfter())
    return false;
  std::string line;
  int numFileEvents = 0;
  if (!r.countLine(line, "the number of historical events", 0, numFileEvents)) return false;
  r.series = {"the number of historical events", r.lineNumber(), numFileEvents};
  // The growth check follows the events in the order the engine applies them: by time,
  // the activations of dated samples (already held) before file events of equal time.
  std::vector<TLineEvent> lineEvents;
  for (int k = 0; k < events.GetItemsInContainer(); ++k) lineEvents.push_back({events[k], 0, 0});
  for (int k = 1; k <= numFileEvents; ++k) {
    if (!r.seriesLine(line, "historical event " + to_string(k) + " of " + to_string(numFileEvents)))
      return false;
    THistoricalEvent e;
    my_string problem;
    std::vector<std::string> unknownWords;
    const bool read = e.readFromCleanLine(line, problem, &unknownWords);
    for (const std::string& word : unknownWords)
      r.unknownWord(word, "an event line", "instbot, absoluteresize, recordadmorigin");
    if (!read) {
      r.error("event no." + to_string(k) + ": " + problem.str());
      return false;
    }
    if (!checkEvent(r, e, k)) return false;
    events.Add(e);
    lineEvents.push_back({e, r.lineNumber(), k});
    if (e.newGrowthRate != 0) isPopGrowthInParFile = true;
    if (e.isInstantBottleneck()) hasInstantBottleneck = true;
    // The death time is that of the latest event emptying the deme.
    if (e.movesAllLineages()) deathTimes[e.source] = std::max(deathTimes[e.source], e.time);
  }
  numEvents = events.GetItemsInContainer();
  std::stable_sort(lineEvents.begin(), lineEvents.end(),
                   [](const TLineEvent& a, const TLineEvent& b) { return a.event < b.event; });
  for (int d = 0; d < numDemes; ++d)
    if (!checkDemeGrowth(*this, r, lineEvents, d)) return false;
  echo.write([this](std::ostream& out, bool) { echoEvents(out); });
  return true;
}

bool TSimSettings::checkEvent(TParLineReader& r, const THistoricalEvent& e, int k) {
  if (e.isInstantBottleneck() && e.source != e.sink) {
    std::cerr << "ERROR in event no." << k
              << ": (instantaneous bottleneck): source and sink are different. Exiting program"
              << std::endl;
    return false;
  }
  // An index outside the model would address demes that do not exist.
  for (int deme : {e.source, e.sink}) {
    if (deme >= 0 && deme < numDemes) continue;
    r.error("event no." + to_string(k) + ": " + (deme == e.source ? "source" : "sink") + " deme " +
            to_string(deme) + " is not a deme of the model (0 to " + to_string(numDemes - 1) + ")");
    return false;
  }
  // std::vector<bool> storage: the slot is set through items, not a bool&.
  if (e.recordAdmixOrigin) admixedDemes.items[static_cast<std::size_t>(e.source)] = true;
  if (e.isInstantBottleneck() && e.newSize <= 0) {
    std::cerr << "ERROR in event no." << k
              << ": Instantaneous bottleneck intensity must be larger than zero. Exiting program"
              << std::endl;
    return false;
  }
  const int lastMatrix = numMigMat > 0 ? numMigMat - 1 : 0;
  if (e.setsMatrix() && (e.newMigrMatrix < 0 || e.newMigrMatrix > lastMatrix)) {
    std::cerr << "ERROR in event no." << k
              << ": Specified migration matrix does not exist!. Exiting program" << std::endl;
    return false;
  }
  return true;
}
