// Reading of a parameter file: migration matrices and historical events.
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "model/par_echo.h"
#include "model/par_line_reader.h"
#include "model/par_numbers.h"
#include "model/sim_settings.h"
#include "model/time_unit.h"

using std::to_string;

bool TSimSettings::readMigrationMatrices(TParLineReader& r, const TParEcho& echo) {
  r.skipLine();
  my_string line;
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
    TMigrationMatrix zero;
    zero.size = numDemes;
    if (!zero.allocate_matrix()) return false;
    migrMatrices.Add(zero);
    return true;
  }
  for (int m = 0; m < numMatrices; ++m) {
    r.skipLine();
    TMigrationMatrix matrix;
    matrix.size = numDemes;
    matrix.rows.reserve(static_cast<std::size_t>(numDemes));
    for (int row = 0; row < numDemes; ++row)
      if (!readMatrixRow(r, matrix, m, row)) return false;
    migrMatrices.Add(matrix);
    echo.write([this, m](std::ostream& out, bool toFile) { echoMigrationMatrix(out, toFile, m); });
  }
  return true;
}

bool TSimSettings::readMatrixRow(TParLineReader& r, TMigrationMatrix& m, int matrix, int row) {
  const std::string where = "row " + to_string(row) + " of migration matrix " + to_string(matrix);
  my_string line;
  if (!r.cleanLine(line, where)) return false;
  std::istringstream is(line.str());
  std::vector<double> rates(static_cast<std::size_t>(numDemes));
  for (int j = 0; j < numDemes; ++j) {
    double rate = 0;
    if (!(is >> rate)) {
      r.error(where + " needs " + to_string(numDemes) + " rates, only " + to_string(j) +
              " could be read from " + quoted(line));
      return false;
    }
    rates[static_cast<std::size_t>(j)] = rate * kCTTimeUnit;
  }
  m.rows.push_back(std::move(rates));
  return true;
}

bool TSimSettings::readEvents(TParLineReader& r, const TParEcho& echo) {
  r.skipLine();
  my_string line;
  int numFileEvents = 0;
  if (!r.countLine(line, "the number of historical events", 0, numFileEvents)) return false;
  for (int k = 1; k <= numFileEvents; ++k) {
    if (!r.cleanLine(line, "historical event " + to_string(k) + " of " + to_string(numFileEvents)))
      return false;
    THistoricalEvent e;
    my_string problem;
    if (!e.readFromCleanLine(line, problem)) {
      r.error("event no." + to_string(k) + ": " + problem.str());
      return false;
    }
    if (!checkEvent(r, e, k)) return false;
    events.Add(e);
    if (e.newGrowthRate != 0) isPopGrowthInParFile = true;
    if (e.instantBottleneck) hasInstantBottleneck = true;
    // The death time is that of the latest event emptying the deme.
    if (e.migrants >= 1 && e.source != e.sink)
      deathTimes[e.source] = std::max(deathTimes[e.source], e.time);
  }
  numEvents = events.GetItemsInContainer();
  echo.write([this](std::ostream& out, bool) { echoEvents(out); });
  return true;
}

bool TSimSettings::checkEvent(TParLineReader& r, const THistoricalEvent& e, int k) {
  if (e.instantBottleneck && e.source != e.sink) {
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
  if (e.instantBottleneck && e.newSize <= 0) {
    std::cerr << "ERROR in event no." << k
              << ": Instantaneous bottleneck intensity must be larger than zero. Exiting program"
              << std::endl;
    return false;
  }
  const int lastMatrix = numMigMat > 0 ? numMigMat - 1 : 0;
  if (!e.keepMigrMatrix && (e.newMigrMatrix < 0 || e.newMigrMatrix > lastMatrix)) {
    std::cerr << "ERROR in event no." << k
              << ": Specified migration matrix does not exist!. Exiting program" << std::endl;
    return false;
  }
  return true;
}
