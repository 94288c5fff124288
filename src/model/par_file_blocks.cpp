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
  r.skipLine();
  my_string line;
  if (!r.countLine(line, "the number of independent chromosomes", 1, numIndependentChroms))
    return false;
  // The second number of the line says whether every chromosome has its own structure.
  std::istringstream is(line.str());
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
  return true;
}

bool TSimSettings::readStructure(TParLineReader& r, const TParEcho& echo, int s) {
  r.skipLine();
  my_string line;
  if (!r.cleanLine(line, "the number of linkage blocks of structure " + to_string(s + 1)))
    return false;
  std::istringstream is(line.str());
  double count = 0;
  is >> count;
  if (!fitsInt(count)) {
    r.error("the number of linkage blocks of structure " + to_string(s + 1) +
            " is out of range: " + quoted(firstToken(line)));
    return false;
  }
  numBlocks[s] = static_cast<int>(count);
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
  my_string line;
  if (!r.cleanLine(line, "block line " + to_string(k + 1) + " of structure " + to_string(s + 1)))
    return false;
  line.to_upper();
  DataType type = STANDARD;
  isBlock = blockType(line, type);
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

  // Numbers missing at the end of the line keep the values of the previous block
  // line; a word where a number belongs reads as 0 and stops the reading.
  TBlock& v = blockReadValues;
  if (type == DNA) v.transitionRate = 0.33;
  if (type == MICROSAT) {
    v.geomParam = 0;
    v.rangeConstraint = 0;
  }
  std::istringstream is(line.str());
  std::string word;
  is >> word;
  double sites = static_cast<double>(v.numSites);
  is >> sites;
  if (!fitsInt64(sites) || static_cast<int64_t>(sites) < 0) {
    r.error("the number of sites of a block must be 0 or more, read " + quoted(line));
    return false;
  }
  v.numSites = static_cast<int64_t>(sites);
  is >> v.recRate >> v.mutRate;
  if (type == DNA) is >> v.transitionRate;
  if (type == MICROSAT) {
    double range = v.rangeConstraint;
    is >> v.geomParam >> range;
    if (!fitsInt(range)) {
      r.error("the range constraint of a MICROSAT block is out of range, read " + quoted(line));
      return false;
    }
    v.rangeConstraint = static_cast<int>(range) == 1 ? 0 : static_cast<int>(range);
  }
  if (type == FREQ) {
    std::string option;
    writeExpectedSFS =
        static_cast<bool>(is >> option) && option.find("OUTEXP") != std::string::npos;
  }

  TBlock b = v;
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
