// Reading of a parameter file: chromosomes, chromosome structures and block lines.
#include <iostream>
#include <sstream>
#include <string>

#include "model/par_echo.h"
#include "model/par_line_reader.h"
#include "model/par_numbers.h"
#include "model/sim_settings.h"

using std::to_string;

namespace {

void blockCountError(int counted, int announced) {
  std::cerr << "Number of listed linkage blocks (" << counted
            << ") does not correspond to that mentioned in input file (" << announced
            << "). Check your input file. \nExiting program... !" << std::endl;
}

// The first of the type names that the (upper-case) line contains, in this order of
// precedence; false when it names no type.
bool blockType(const my_string& line, DataType& type) {
  static const struct {
    const char* name;
    DataType type;
  } kTypes[] = {{"MICROSAT", MICROSAT}, {"DNA", DNA},           {"SNP", SNP},
                {"RFLP", RFLP},         {"STANDARD", STANDARD}, {"FREQ", FREQ}};
  for (const auto& t : kTypes) {
    if (!line.contains(t.name)) continue;
    type = t.type;
    return true;
  }
  return false;
}

}  // namespace

bool TSimSettings::readChromosomes(TParLineReader& r, const TParEcho& echo, bool createStructures) {
  if (!r.commentAfter()) return false;
  std::string line;
  if (!r.countLine(line, "the number of independent chromosomes", 1, numIndependentChroms))
    return false;
  // The second number of the line says whether every chromosome has its own structure.
  std::istringstream is(line);
  double chroms = 0, different = 0;
  is >> chroms >> different;
  differentChromStructures =
      different == 0 ? 0 : (fitsInt(different) ? static_cast<int>(different) : 1);
  writeExpectedSFS = false;
  const int structures = differentChromStructures ? numIndependentChroms : 1;
  // A structure takes at least a comment line and its block-count line.
  if (structures > 1 && 2 * static_cast<int64_t>(structures) > r.remainingBytes() + 1) {
    r.error("the file is too short to hold the " + to_string(structures) +
            " chromosome structures it announces");
    return false;
  }
  // Reading again keeps the structure arrays, unless the file now needs another number.
  if (createStructures || structures != numChromStructures ||
      static_cast<int>(blocks.size()) != structures)
    createNewChromStructures(structures);
  else
    resetChromStructures();
  echo.write([this](std::ostream& out, bool toFile) { echoChromosomes(out, toFile); });
  for (int s = 0; s < numChromStructures; ++s)
    if (!readStructure(r, echo, s)) return false;
  warnUnreadLines(r);
  return true;
}

namespace {

bool namesBlockType(const std::string& cleaned) {
  my_string upper(cleaned);
  upper.to_upper();
  DataType type = STANDARD;
  return blockType(upper, type);
}

}  // namespace

// The reader stops after the last block line; a block line after it means that some
// block count is smaller than the lines given.
void TSimSettings::warnUnreadLines(TParLineReader& r) {
  std::string line;
  while (!r.atEnd()) {
    r.cleanLine(line, "");
    if (line.empty()) continue;
    r.warning(quoted(r.rawLine) + " follows the last block line and is not read" +
              (namesBlockType(line)
                   ? ": " + r.series.what + " on line " + to_string(r.series.line) + " (" +
                         to_string(r.series.value) + ") may be too small"
                   : std::string()));
    return;
  }
}

bool TSimSettings::readStructure(TParLineReader& r, const TParEcho& echo, int s) {
  // After the block lines of the structure before, a block line shows a count too small.
  if (s == 0)
    r.skipLine();
  else if (!r.commentAfter(namesBlockType))
    return false;
  std::string line;
  const std::string what = "the number of linkage blocks of structure " + to_string(s + 1);
  if (!r.cleanLine(line, what)) return false;
  TParNumbers numbers(line);
  double count = 0;
  const TParNumbers::Result read = numbers.next(count);
  if (read == TParNumbers::kEnd || read == TParNumbers::kNotANumber) {
    r.error(what + (read == TParNumbers::kEnd
                        ? " is missing, read " + quoted(r.rawLine)
                        : " is not a number, read " + quoted(numbers.token())));
    return false;
  }
  if (read == TParNumbers::kOutOfRange || !fitsInt(count)) {
    r.error(what + " is out of range: " + quoted(firstToken(line)));
    return false;
  }
  numBlocks[s] = static_cast<int>(count);
  r.series = {what, r.lineNumber(), numBlocks[s]};
  echo.write([this, s](std::ostream& out, bool) { echoStructure(out, s); });
  r.skipLine();
  if (numBlocks[s] == 0) {
    totRecRate[s] = 0;
    return true;
  }
  if (numBlocks[s] < 0) {
    blockCountError(0, numBlocks[s]);
    return false;
  }
  int counted = 0;
  for (int k = 0; k < numBlocks[s]; ++k) {
    bool isBlock = false;
    if (!readBlockLine(r, echo, s, k, isBlock)) return false;
    if (isBlock) ++counted;
  }
  if (counted != numBlocks[s]) {
    blockCountError(counted, numBlocks[s]);
    return false;
  }
  finishStructure(s);
  return true;
}

bool TSimSettings::readBlockLine(TParLineReader& r, const TParEcho& echo, int s, int k,
                                 bool& isBlock) {
  const std::string where = "block line " + to_string(k + 1) + " of structure " + to_string(s + 1);
  std::string line;
  if (!r.cleanLine(line, where)) return false;
  my_string upper(line);
  upper.to_upper();
  DataType type = STANDARD;
  isBlock = blockType(upper, type);
  if (!isBlock) return true;
  if (type == SNP) {
    std::cerr
        << "\nERROR: SNP data type is not supported since ver 2.7.\n"
        << "       Please use DNA data type to generate SNPs instead (refer to the manual)\n\n"
        << "       Aborting computations ...\n"
        << std::endl;
    return false;
  }
  if (type == FREQ && !switches.compDAF && !switches.compMAF) {
    std::cerr << "\nError: FREQ data type is meaningless if one does not define -d or -m options "
                 "in command line.\n"
              << "       Check your input file...\n"
              << std::endl;
    return false;
  }
  if (!readBlockNumbers(r, line, type, where)) return false;

  TBlock b = blockReadValues;
  b.dataType = type;
  if (type != DNA) b.transitionRate = 0.333;
  if (type != MICROSAT) {
    b.geomParam = 0;
    b.rangeConstraint = 0;
  }
  if (!appendBlock(r, s, b)) return false;
  echo.write([this, &b](std::ostream& out, bool toFile) { echoBlock(out, toFile, b); });
  return true;
}

// The numbers of a block line after its type word, into blockReadValues.  Numbers
// missing at the end of the line keep the values of the previous block line; a word
// where a number belongs, or a value outside its range, is an error.
bool TSimSettings::readBlockNumbers(TParLineReader& r, const std::string& line, DataType type,
                                    const std::string& where) {
  TBlock& v = blockReadValues;
  if (type == DNA) v.transitionRate = 0.33;
  if (type == MICROSAT) {
    v.geomParam = 0;
    v.rangeConstraint = 0;
  }
  TParNumbers numbers(line);
  numbers.skipWord();
  // Reads the next number into value when the line holds one; false after a message
  // when it is no number or out of range: a count below `limit` (exclusive; `maxText`
  // names its largest value), or a probability when limit is 0.
  auto next = [&](const char* field, double& value, double limit, const char* maxText) {
    double read = 0;
    const TParNumbers::Result result = numbers.next(read);
    if (result == TParNumbers::kEnd) return true;
    const std::string text = "the " + std::string(field) + " of " + where;
    const std::string token = quoted(numbers.token());
    if (result == TParNumbers::kNotANumber) {
      r.error(text + " is not a number, read " + token);
      return false;
    }
    const bool outOfRange = result == TParNumbers::kOutOfRange;
    if (limit == 0 && (outOfRange || !(read >= 0 && read <= 1))) {
      r.error(text + " must be from 0 to 1, read " + token);
      return false;
    }
    if (limit > 0 && read <= -1) {
      r.error(text + " must be 0 or more, read " + token);
      return false;
    }
    if (limit > 0 && (outOfRange || read >= limit)) {
      r.error(text + " is too large, read " + token + " (at most " + maxText + ")");
      return false;
    }
    value = read;
    return true;
  };
  double sites = static_cast<double>(v.numSites);
  if (!next("number of sites", sites, kInt64Limit, "9223372036854775807")) return false;
  v.numSites = static_cast<int64_t>(sites);
  // Rates per site and per generation, and the proportion of transitions, are
  // probabilities; so is the geometric parameter of the generalised stepwise model.
  if (!next("recombination rate", v.recRate, 0, "") || !next("mutation rate", v.mutRate, 0, ""))
    return false;
  if (type == DNA && !next("transition rate", v.transitionRate, 0, "")) return false;
  if (type == MICROSAT) {
    double range = v.rangeConstraint;
    if (!next("geometric parameter", v.geomParam, 0, "") ||
        !next("range constraint", range, kIntMax + 1, "2147483647"))
      return false;
    v.rangeConstraint = static_cast<int>(range) == 1 ? 0 : static_cast<int>(range);
  }
  if (type == FREQ) {
    // The word after the rates asks for the expected spectra to be written.
    bool first = true;
    for (std::string word = numbers.nextWord(); !word.empty(); word = numbers.nextWord()) {
      my_string upperWord(word);
      upperWord.to_upper();
      const bool outexp = upperWord.contains("OUTEXP");
      if (first) writeExpectedSFS = outexp;
      first = false;
      if (!outexp) r.unknownWord(word, "a FREQ block line", "OUTEXP");
    }
  }
  return true;
}

bool TSimSettings::appendBlock(TParLineReader& r, int s, const TBlock& read) {
  TBlock b = read;
  const int n = blocks[s].GetItemsInContainer();
  // A block without sites has no last site: the rate to this block's first site is
  // that of the last block holding sites.
  b.leftRecRate = 0;
  for (int k = n - 1; k >= 0; --k) {
    if (blocks[s][k].numSites == 0) continue;
    b.leftRecRate = blocks[s][k].recRate;
    break;
  }
  b.firstPos = n > 0 ? blocks[s][n - 1].lastPos + 1 : 0;
  if (b.numSites > INT64_MAX - b.firstPos) {
    r.error("structure " + to_string(s + 1) + " holds more sites than can be numbered");
    return false;
  }
  b.lastPos = b.firstPos + b.numSites - 1;
  blocks[s].Add(b);
  blockLengths[s].Add(b.numSites);
  totNumSites[s] += b.numSites;
  totMutRate[s] += static_cast<double>(b.numSites) * b.mutRate;
  if (b.recRate > 0) isRecombiningModel = true;
  return true;
}

// The total rate sums the rates between every two adjacent sites of the chromosome: the
// block's own rate inside a block, its leftRecRate before its first site. A block
// without sites adds nothing.
void TSimSettings::finishStructure(int s) {
  const MY_TArrayAsVector<TBlock>& list = blocks[s];
  double rec = 0;
  bool mixed = false;
  bool sitesBefore = false;
  for (int k = 0; k < list.GetItemsInContainer(); ++k) {
    if (k > 0 && list[k].dataType != list[k - 1].dataType) mixed = true;
    if (list[k].numSites == 0) continue;
    rec += static_cast<double>(list[k].numSites - 1) * list[k].recRate;
    if (sitesBefore) rec += list[k].leftRecRate;
    sitesBefore = true;
  }
  totRecRate[s] = rec;
  hasMixedDataTypes[s] = mixed;
}
