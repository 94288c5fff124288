// Reading of a parameter file: the overall sequence, then demes, samples and growth.
#include <iostream>
#include <sstream>
#include <string>

#include "model/par_echo.h"
#include "model/par_line_reader.h"
#include "model/par_numbers.h"
#include "model/sim_settings.h"
#include "model/time_unit.h"

using std::to_string;

bool TSimSettings::readInputFile(std::istream& in, bool createStructures, int /*iteration*/,
                                 bool writeSimParam) {
  if (in.fail()) return false;
  TParLineReader r(in, readerLabel());
  if (!r.readable) {
    std::cerr << "ERROR: unable to read the parameter file \"" << r.label << "\"" << std::endl;
    return false;
  }
  TParEcho echo;
  if (switches.consoleOutput) echo.console = &std::cout;
  if (writeSimParam) {
    if (TsySimulConditions.is_open()) TsySimulConditions.close();
    TsySimulConditions.clear();
    my_string path = my_string("./") + simParamFileName;
    TsySimulConditions.open(path.c_str(), std::ios::out | std::ios::trunc);
    if (!TsySimulConditions) {
      std::cerr << "ERROR: unable to open the simulation-conditions file \"" << path << "\""
                << std::endl;
      return false;
    }
    echo.file = &TsySimulConditions;
    TsySimulConditions << "Simulation parameters for current simulations\n"
                       << "=============================================\n\n";
  }
  clearModelRecords();
  if (!readDemes(r, echo) || !readSamples(r, echo) || !readGrowthRates(r, echo) ||
      !readMigrationMatrices(r, echo) || !readEvents(r, echo) ||
      !readChromosomes(r, echo, createStructures))
    return false;
  if (hasInstantBottleneck && isRecombiningModel) {
    std::cerr << "\nError: Instantaneous bottlenecks  are not allowed in presence of "
                 "recombination. Please modify your input file\n"
              << std::endl;
    return false;
  }
  if (echo.file) *echo.file << "\n" << std::flush;
  return true;
}

my_string TSimSettings::readerLabel() const {
  if (!inputFileName.empty()) return inputFileName;
  if (!switches.parFileName.empty() && switches.parFileName != " ") return switches.parFileName;
  return "parameter file";
}

// Everything a reading fills is rebuilt, so that a model read again (at every
// likelihood evaluation of an estimation) never accumulates entries of earlier readings.
void TSimSettings::clearModelRecords() {
  numDemes = 0;
  totSampleSize = 0;
  migrMatrices = MY_TArrayAsVector<TMigrationMatrix>(0, 10);
  events = MY_TSArrayAsVector<THistoricalEvent>(10, 10);
  numEvents = 0;
  numMigMat = 0;
  isPopGrowthInParFile = false;
  writeExpectedSFS = false;
  hasInstantBottleneck = false;
  isRecombiningModel = false;
  sfsPools.clear();
  numSFSPools = 0;
  foundSFSPool = false;
  connectablePops = MY_TArrayAsVector<int>(10, 10);
  popToConnectFound = false;
  popToConnect = -1;
  findBestConnection = false;
  popToConnectAge = 0;
}

bool TSimSettings::readDemes(TParLineReader& r, const TParEcho& echo) {
  r.skipLine();  // title
  my_string line;
  if (!r.firstNonBlankLine(line, "the number of demes")) return false;
  std::istringstream is(line.str());
  long long n = 0;
  is >> n;
  if (n <= 0) {
    r.error("the number of demes must be at least 1, read " + quoted(line));
    return false;
  }
  if (n > kMaxDemes) {
    r.error("the number of demes (" + to_string(n) + ") exceeds the limit of " +
            to_string(kMaxDemes));
    return false;
  }
  if (3 * n > r.remainingBytes()) {
    r.error("the file is too short to hold the deme, sample and growth lines of " + to_string(n) +
            " demes");
    return false;
  }
  numDemes = static_cast<int>(n);
  demeSizes.Reallocate(numDemes);
  admixedDemes.Reallocate(numDemes);
  for (int i = 0; i < numDemes; ++i) admixedDemes.Add(false);
  deathTimes.Reallocate(numDemes);
  for (int i = 0; i < numDemes; ++i) deathTimes.Add(0);
  sfsPools.assign(static_cast<std::size_t>(numDemes), -1);

  r.skipLine();
  for (int i = 0; i < numDemes; ++i)
    if (!readDemeLine(r, i)) return false;
  echo.write([this](std::ostream& out, bool toFile) { echoDemeSizes(out, toFile); });
  return true;
}

namespace {

// The pool number is the number after the keyword, separators such as "=" allowed;
// a keyword without a number gives pool 0, as any missing number reads as 0.
bool readPoolNumber(const std::string& lower, std::size_t keyword, double& pool,
                    std::string& text) {
  std::string rest = lower.substr(keyword + 7);
  std::size_t start = rest.find_first_not_of(" \t,:=");
  rest = start == std::string::npos ? "" : rest.substr(start);
  text = rest.substr(0, rest.find_first_of(" \t\r"));
  std::istringstream is(rest);
  pool = 0;
  is >> pool;
  return isCountAtLeast(pool, 0);
}

}  // namespace

bool TSimSettings::readDemeLine(TParLineReader& r, int i) {
  const std::string deme = "deme " + to_string(i);
  my_string line;
  if (!r.cleanLine(line, "the size of " + deme)) return false;
  std::istringstream is(line.str());
  double size = 0;
  is >> size;
  if (!fitsInt64(size)) {
    r.error("the size of " + deme + " is out of range: " + quoted(firstToken(line)));
    return false;
  }
  if (static_cast<int64_t>(size) < 0) {
    r.error("the size of " + deme + " is negative: " + quoted(firstToken(line)));
    return false;
  }
  demeSizes.Add(static_cast<int64_t>(size));

  my_string lower(line);
  lower.to_lower();
  std::size_t keyword = lower.str().find("sfspool");
  if (keyword != std::string::npos) {
    foundSFSPool = true;
    double pool = 0;
    std::string text;
    if (!readPoolNumber(lower.str(), keyword, pool, text)) {
      r.error("the sfspool number of " + deme + " must be 0 or more, read " + quoted(text));
      return false;
    }
    sfsPools[static_cast<std::size_t>(i)] = static_cast<int>(pool);
  }

  const bool connect = lower.contains("connectionscan") || lower.contains("findbestconnection");
  if (connect) {
    if (popToConnectFound) {
      std::cerr << "Impossible to connect population " << i << " to existing ones" << (i + 1)
                << "as another one has already been selected. Exiting program" << std::endl;
      return false;
    }
    popToConnectFound = true;
    popToConnect = i;
    if (lower.contains("findbestconnection")) findBestConnection = true;
  }
  if (!connect && !lower.contains("nopossibleconnection")) connectablePops.Add(i);
  return true;
}

bool TSimSettings::readSamples(TParLineReader& r, const TParEcho& echo) {
  r.skipLine();
  sampleSizes.Reallocate(numDemes);
  sampleAges.Reallocate(numDemes);
  inbreedingCoefs.Reallocate(numDemes);
  for (int i = 0; i < numDemes; ++i)
    if (!readSampleLine(r, i)) return false;

  // Without sfspool the sampled demes are pools 0, 1, 2, ... in deme order.
  int nextPool = 0;
  std::vector<bool> poolUsed;
  for (int i = 0; i < numDemes; ++i) {
    int& pool = sfsPools[static_cast<std::size_t>(i)];
    if (sampleSizes[i] == 0)
      pool = -1;
    else if (!foundSFSPool)
      pool = nextPool++;
    if (pool < 0) continue;
    if (static_cast<std::size_t>(pool) >= poolUsed.size())
      poolUsed.resize(static_cast<std::size_t>(pool) + 1, false);
    if (!poolUsed[static_cast<std::size_t>(pool)]) ++numSFSPools;
    poolUsed[static_cast<std::size_t>(pool)] = true;
  }

  // A dated sample enters the genealogy at its exact age; a deme without a sample
  // has nothing to activate.
  for (int i = 0; i < numDemes; ++i)
    if (sampleSizes[i] > 0 && sampleAges[i] != 0)
      events.Add(THistoricalEvent::sampleActivation(i, sampleAges[i]));
  if (popToConnectFound) {
    double age = sampleAges[popToConnect];
    popToConnectAge = fitsInt(age) ? static_cast<int>(age) : static_cast<int>(kIntMax);
  }
  echo.write([this](std::ostream& out, bool toFile) { echoSamples(out, toFile); });
  return true;
}

bool TSimSettings::readSampleLine(TParLineReader& r, int i) {
  const std::string deme = "deme " + to_string(i);
  my_string line;
  if (!r.cleanLine(line, "the sample of " + deme)) return false;
  std::istringstream is(line.str());
  double size = 0, age = 0, coef = 0;
  is >> size >> age >> coef;
  if (!isCountAtLeast(size, 0)) {
    r.error("the sample size of " + deme + " must be 0 or more, read " + quoted(firstToken(line)));
    return false;
  }
  if (totSampleSize + static_cast<int64_t>(size) > kMaxTotalSampleSize) {
    r.error("the total sample size exceeds the limit of " + to_string(kMaxTotalSampleSize) +
            " gene copies, read " + quoted(firstToken(line)));
    return false;
  }
  if (age < 0) {
    r.error("the sample age of " + deme + " is negative, read " + quoted(line));
    return false;
  }
  if (!fitsInt64(age)) {
    r.error("the sample age of " + deme + " is out of range, read " + quoted(line));
    return false;
  }
  sampleSizes.Add(static_cast<int>(size));
  totSampleSize += static_cast<int>(size);
  sampleAges.Add(age);
  inbreedingCoefs.Add(coef);
  return true;
}

bool TSimSettings::readGrowthRates(TParLineReader& r, const TParEcho& echo) {
  r.skipLine();
  growthRates.Reallocate(numDemes);
  for (int i = 0; i < numDemes; ++i) {
    my_string line;
    if (!r.cleanLine(line, "the growth rate of deme " + to_string(i))) return false;
    std::istringstream is(line.str());
    double rate = 0;
    is >> rate;
    growthRates.Add(rate);
    if (rate != 0) isPopGrowthInParFile = true;
  }
  echo.write([this](std::ostream& out, bool) { echoGrowthRates(out); });
  return true;
}
