// Reading of a parameter file: the overall sequence, then demes, samples and growth.
#include <cctype>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "model/par_echo.h"
#include "model/par_line_reader.h"
#include "model/par_numbers.h"
#include "model/sim_settings.h"
#include "model/time_unit.h"

using std::to_string;

// Fails at once on a stream already in a failed state, such as one whose file did not open;
// otherwise the stream is wrapped in a line reader labelled by readerLabel and the whole model is
// read through readModel, with the iteration argument unused.
bool TSimSettings::readInputFile(std::istream& in, bool createStructures, int /*iteration*/,
                                 bool writeSimParam) {
  if (in.fail()) return false;
  TParLineReader r(in, readerLabel());
  return readModel(r, createStructures, writeSimParam, false);
}

bool TSimSettings::readModel(TParLineReader& r, bool createStructures, bool writeSimParam,
                             bool quiet) {
  if (!r.readable) {
    std::cerr << "ERROR: unable to read the parameter file \"" << r.label << "\"" << std::endl;
    return false;
  }
  // The echo writes to the console only when console output is switched on and the reading is not
  // quiet; the simulation-conditions file is added below only when asked for.
  TParEcho echo;
  if (switches.consoleOutput && !quiet) echo.console = &std::cout;
  if (writeSimParam) {
    // Closing and clearing first lets the same stream be opened again on a later reading, with no
    // error flags left from an earlier open or close.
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
  // The read steps below Add onto these containers, so they must be emptied first or a second
  // reading would stack onto the first.
  clearModelRecords();
  // The sections are read in file order, and the || stops at the first failure; the order also
  // carries data: readSamples needs the deme count and pools from readDemes, and readEvents needs
  // numMigMat and the sample-activation events that readSamples put into events.
  if (!readDemes(r, echo) || !readSamples(r, echo) || !readGrowthRates(r, echo) ||
      !readMigrationMatrices(r, echo) || !readEvents(r, echo) ||
      !readChromosomes(r, echo, createStructures))
    return false;
  // Both flags are checked only after every section is read, since each is set by a different
  // section.
  if (hasInstantBottleneck && isRecombiningModel) {
    std::cerr << "\nError: Instantaneous bottlenecks  are not allowed in presence of "
                 "recombination. Please modify your input file\n"
              << std::endl;
    return false;
  }
  if (hasRecombiningStructure()) {
    // The two genes of an individual coalesce at sampling only on a genealogy without
    // recombination: refused here rather than failing every chromosome.
    for (int d = 0; d < inbreedingCoefs.GetItemsInContainer(); ++d) {
      // Only a positive coefficient is refused; a deme at 0 passes.
      if (!(inbreedingCoefs[d] > 0)) continue;
      std::cerr << "\nError: deme " << d << " of " << readerLabel()
                << " has the inbreeding coefficient " << inbreedingCoefs[d]
                << ", but inbreeding is not allowed in presence of recombination. Please "
                   "modify your input file\n"
                << std::endl;
      return false;
    }
  }
  // The trailing blank line closes the echo, and the flush puts all the echoed text in the file
  // before the simulation starts.
  if (echo.file) *echo.file << "\n" << std::flush;
  return true;
}

// The name used in messages is the input file name, else the switch's file name unless it is empty
// or a single blank, else a generic label.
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
  // Fresh containers replace the old ones, so a re-read model starts with no matrices, events or
  // connectable demes.
  migrMatrices = MY_TArrayAsVector<TMigrationMatrix>(0, 10);
  events = MY_TSArrayAsVector<THistoricalEvent>(10, 10);
  numEvents = 0;
  numMigMat = 0;
  isPopGrowthInParFile = false;
  writeExpectedSFS = false;
  hasInstantBottleneck = false;
  isRecombiningModel = false;
  // Emptied here and sized again to numDemes (all -1) by readDemes.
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
  std::string line;
  // Reading n from the first non-blank line ignores anything after the number; a line that is not
  // a number leaves n at 0 and is refused below.
  if (!r.firstNonBlankLine(line, "the number of demes")) return false;
  std::istringstream is(line);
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
  // Each deme needs a deme, a sample and a growth line, so n is refused before any array is sized
  // by it when the rest of the file has fewer than 3n bytes: 1,000 demes need at least 3,000 bytes
  // left.
  if (3 * n > r.remainingBytes()) {
    r.error("the file is too short to hold the deme, sample and growth lines of " + to_string(n) +
            " demes");
    return false;
  }
  numDemes = static_cast<int>(n);
  // The count and its line are handed to the reader, tying the deme lines that follow to this
  // count.
  r.series = {"the number of demes", r.lineNumber(), n};
  demeSizes.Reallocate(numDemes);
  admixedDemes.Reallocate(numDemes);
  // Every deme gets an entry up front, so that events and admixture records can index any deme
  // directly.
  for (int i = 0; i < numDemes; ++i) admixedDemes.Add(false);
  deathTimes.Reallocate(numDemes);
  // Death times start at 0, and readEvents only raises them with std::max.
  for (int i = 0; i < numDemes; ++i) deathTimes.Add(0);
  // -1 marks a deme in no spectrum pool until readDemeKeywords or readSamples sets one.
  sfsPools.assign(static_cast<std::size_t>(numDemes), -1);

  r.skipLine();
  for (int i = 0; i < numDemes; ++i)
    if (!readDemeLine(r, i)) return false;
  echo.write([this](std::ostream& out, bool toFile) { echoDemeSizes(out, toFile); });
  return true;
}

namespace {

// The keywords listed in the warning for an unknown word on a deme line.
const char* const kDemeKeywords =
    "sfspool <pool number>, connectionscan, findbestconnection, nopossibleconnection";

// The words of a deme line after its size, in lower case: blanks and the separators
// , ; : = between them are dropped ("1000, sfspool=2" gives sfspool and 2).
std::vector<std::string> demeLineWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The blank appended to the text flushes the last word, which has no separator after it.
  for (char c : text + " ") {
    if (std::string(" \t\r,;:=").find(c) == std::string::npos) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// A plain substring test: "sfspool2" holds "sfspool", and so does any longer word that contains
// it.
bool holdsWord(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

}  // namespace

bool TSimSettings::readDemeLine(TParLineReader& r, int i) {
  const std::string deme = "deme " + to_string(i);
  std::string line;
  if (!r.seriesLine(line, "the size of " + deme)) return false;
  TParNumbers numbers(line);
  double size = 0;
  const TParNumbers::Result read = numbers.next(size);
  if (read == TParNumbers::kNotANumber) {
    r.error("the size of " + deme + " is not a number, read " + quoted(numbers.token()));
    return false;
  }
  // The size is range-checked as a double before the cast; a fractional size is truncated, so
  // 1000.7 becomes 1000.
  if (read == TParNumbers::kOutOfRange || !fitsInt64(size)) {
    r.error("the size of " + deme + " is out of range: " + quoted(numbers.token()));
    return false;
  }
  if (static_cast<int64_t>(size) < 0) {
    r.error("the size of " + deme + " is negative: " + quoted(numbers.token()));
    return false;
  }
  demeSizes.Add(static_cast<int64_t>(size));
  return readDemeKeywords(r, i, numbers.rest());
}

// The keywords after a deme's size: the spectrum pool, and whether the deme is the one
// to connect or may receive it.  Other words are warned about and ignored.
bool TSimSettings::readDemeKeywords(TParLineReader& r, int i, const std::string& text) {
  const std::string deme = "deme " + to_string(i);
  const std::vector<std::string> words = demeLineWords(text);
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string& word = words[k];
    if (holdsWord(word, "sfspool")) {
      // The pool number follows the keyword, in the same word or as the next one.
      std::string number = word.substr(word.find("sfspool") + 7);
      if (number.empty() && k + 1 < words.size()) number = words[++k];
      double pool = 0;
      const TParNumbers::Result read = TParNumbers(number).next(pool);
      const std::string what = "the sfspool number of " + deme;
      if (read == TParNumbers::kEnd) {
        r.error(what + " is missing");
        return false;
      }
      if (read == TParNumbers::kNotANumber) {
        r.error(what + " is not a number, read " + quoted(number));
        return false;
      }
      if (read == TParNumbers::kRead && pool <= -1) {
        r.error(what + " must be 0 or more, read " + quoted(number));
        return false;
      }
      // Pools are numbered from 0 and a deme belongs to one pool at most.
      if (read == TParNumbers::kOutOfRange || pool >= numDemes) {
        r.error(what + " is too large, read " + quoted(number) + " (at most " +
                to_string(numDemes - 1) + ": pools are numbered from 0, one deme or more each)");
        return false;
      }
      foundSFSPool = true;
      sfsPools[static_cast<std::size_t>(i)] = static_cast<int>(pool);
    } else if (!holdsWord(word, "connectionscan") && !holdsWord(word, "findbestconnection") &&
               !holdsWord(word, "nopossibleconnection")) {
      r.unknownWord(word, "a deme line", kDemeKeywords);
    }
  }

  // The connection keywords are searched in the whole lower-cased text rather than in the word
  // list, and findbestconnection also makes the deme the one to connect.
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool findBest = holdsWord(lower, "findbestconnection");
  const bool connect = findBest || holdsWord(lower, "connectionscan");
  if (connect) {
    // Only one deme may be the one to connect: a second deme that asks for it stops the reading.
    if (popToConnectFound) {
      std::cerr << "Impossible to connect population " << i << " to existing ones" << (i + 1)
                << "as another one has already been selected. Exiting program" << std::endl;
      return false;
    }
    popToConnectFound = true;
    popToConnect = i;
    if (findBest) findBestConnection = true;
  }
  // Every deme that is neither the one to connect nor marked nopossibleconnection is a candidate
  // to receive it.
  if (!connect && !holdsWord(lower, "nopossibleconnection")) connectablePops.Add(i);
  return true;
}

bool TSimSettings::readSamples(TParLineReader& r, const TParEcho& echo) {
  if (!r.commentAfter()) return false;
  sampleSizes.Reallocate(numDemes);
  sampleAges.Reallocate(numDemes);
  inbreedingCoefs.Reallocate(numDemes);
  for (int i = 0; i < numDemes; ++i)
    if (!readSampleLine(r, i)) return false;

  // Without sfspool the sampled demes are pools 0, 1, 2, ... in deme order.
  int nextPool = 0;
  // Unsampled demes leave every pool, and the others either keep their sfspool numbers or, with
  // none given, are numbered in deme order; with sample sizes 5, 0, 3 and no sfspool the pools are
  // 0, -1 and 1, making 2 pools.
  std::vector<bool> poolUsed(static_cast<std::size_t>(numDemes), false);
  for (int i = 0; i < numDemes; ++i) {
    int& pool = sfsPools[static_cast<std::size_t>(i)];
    if (sampleSizes[i] == 0)
      pool = -1;
    else if (!foundSFSPool)
      pool = nextPool++;
    if (pool < 0) continue;
    // numSFSPools counts distinct pools, so two demes that share pool 0 count once; pool stays
    // below numDemes, which keeps this index in range.
    if (!poolUsed[static_cast<std::size_t>(pool)]) ++numSFSPools;
    poolUsed[static_cast<std::size_t>(pool)] = true;
  }

  // A dated sample enters the genealogy at its exact age; a deme without a sample
  // has nothing to activate.
  for (int i = 0; i < numDemes; ++i)
    if (sampleSizes[i] > 0 && sampleAges[i] != 0)
      events.Add(THistoricalEvent::sampleActivation(i, sampleAges[i]));
  if (popToConnectFound) {
    // The age of the deme to connect is truncated to an int, and an age too large for an int is
    // held at kIntMax.
    double age = sampleAges[popToConnect];
    popToConnectAge = fitsInt(age) ? static_cast<int>(age) : static_cast<int>(kIntMax);
  }
  echo.write([this](std::ostream& out, bool toFile) { echoSamples(out, toFile); });
  return true;
}

bool TSimSettings::readSampleLine(TParLineReader& r, int i) {
  const std::string deme = "deme " + to_string(i);
  std::string line;
  if (!r.seriesLine(line, "the sample of " + deme)) return false;
  TParNumbers numbers(line);
  double size = 0, age = 0, coef = 0;
  // The size must be there; the age and the coefficient may be left out (0).
  TParNumbers::Result read = numbers.next(size);
  if (read == TParNumbers::kNotANumber) {
    r.error("the sample size of " + deme + " is not a number, read " + quoted(numbers.token()));
    return false;
  }
  if (read == TParNumbers::kRead && size <= -1) {
    r.error("the sample size of " + deme + " must be 0 or more, read " + quoted(firstToken(line)));
    return false;
  }
  // The total is summed as a double so that a large size cannot overflow the int total before it
  // is compared with the limit.
  if (read == TParNumbers::kOutOfRange ||
      static_cast<double>(totSampleSize) + size > static_cast<double>(kMaxTotalSampleSize)) {
    r.error("the total sample size exceeds the limit of " + to_string(kMaxTotalSampleSize) +
            " gene copies, read " + quoted(firstToken(line)));
    return false;
  }
  read = numbers.next(age);
  if (read == TParNumbers::kNotANumber) {
    r.error("the sample age of " + deme + " is not a number, read " + quoted(numbers.token()));
    return false;
  }
  // A negative age is refused before the range test; an age of 0 means no activation event is made
  // for the sample.
  if (age < 0) {
    r.error("the sample age of " + deme + " is negative, read " + quoted(line));
    return false;
  }
  if (read == TParNumbers::kOutOfRange || !fitsInt64(age)) {
    r.error("the sample age of " + deme + " is out of range, read " + quoted(line));
    return false;
  }
  read = numbers.next(coef);
  if (read == TParNumbers::kNotANumber) {
    r.error("the inbreeding coefficient of " + deme + " is not a number, read " +
            quoted(numbers.token()));
    return false;
  }
  // A coefficient left out stays 0, while one outside 0 to 1 is refused.
  if (read == TParNumbers::kOutOfRange || coef < 0 || coef > 1) {
    r.error("the inbreeding coefficient of " + deme + " must be from 0 to 1, read " +
            quoted(numbers.token()));
    return false;
  }
  // Nothing is stored until all three values pass, so a refused line adds no entry to any of the
  // arrays.
  sampleSizes.Add(static_cast<int>(size));
  totSampleSize += static_cast<int>(size);
  sampleAges.Add(age);
  inbreedingCoefs.Add(coef);
  return true;
}

bool TSimSettings::readGrowthRates(TParLineReader& r, const TParEcho& echo) {
  if (!r.commentAfter()) return false;
  growthRates.Reallocate(numDemes);
  // The first growth line follows the comment line, so deme d's rate sits on growthRatesLine + d;
  // the growth check in the events file points its errors there.
  growthRatesLine = r.lineNumber() + 1;
  for (int i = 0; i < numDemes; ++i) {
    const std::string what = "the growth rate of deme " + to_string(i);
    std::string line;
    if (!r.seriesLine(line, what)) return false;
    TParNumbers numbers(line);
    double rate = 0;
    const TParNumbers::Result read = numbers.next(rate);
    // Unlike an age or a coefficient, a rate cannot be left out: any result other than a number
    // read is refused.
    if (read != TParNumbers::kRead) {
      r.error(what + (read == TParNumbers::kNotANumber ? " is not a number" : " is out of range") +
              ", read " + quoted(numbers.token()));
      return false;
    }
    growthRates.Add(rate);
    // Events with a new growth rate also set this flag, so it holds if any rate in the file is
    // non-zero.
    if (rate != 0) isPopGrowthInParFile = true;
  }
  echo.write([this](std::ostream& out, bool) { echoGrowthRates(out); });
  return true;
}
