// The reader of estimation files: the [PARAMETERS] section (simple parameters and their
// priors), the ignored [RULES] section and the [COMPLEX PARAMETERS] section, followed by
// the check that no parameter name contains another.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "foundation/utilities.h"
#include "parameters/parameter_names.h"
#include "parameters/sample_parameters.h"

namespace {

enum class ESection { before, simple, rules, complex };

// The section a marker line opens, or `current`.  The sections come in this order only,
// and every line after "[COMPLEX PARAMETERS]" is a complex parameter line.
ESection sectionOpenedBy(const std::string& line, ESection current) {
  const auto has = [&](const char* marker) { return line.find(marker) != std::string::npos; };
  switch (current) {
    case ESection::before:
      return has("[PARAMETERS]") ? ESection::simple : current;
    case ESection::simple:
      if (has("[RULES]")) return ESection::rules;
      return has("[COMPLEX PARAMETERS]") ? ESection::complex : current;
    case ESection::rules:
      return has("[COMPLEX PARAMETERS]") ? ESection::complex : current;
    default:
      return current;
  }
}

void warnRulesIgnored() {
  std::cout << "\nWARNING: The [RULES] section is not supported (or read) since version 2.7.\n"
            << "         All rules defined in this section will be ignored\n"
            << std::endl;
}

// The whitespace-separated fields of a line.
std::vector<std::string> splitFields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  std::string field;
  while (in >> field) fields.push_back(field);
  return fields;
}

std::string field(const std::vector<std::string>& fields, std::size_t i) {
  return i < fields.size() ? fields[i] : std::string();
}

// The keywords looked for anywhere in a parameter line, in any case.
void readKeywords(const std::string& line, TParameter& p, bool isSimple) {
  my_string lower = line;
  lower.to_lower();
  if (lower.contains("output"))
    p.output = true;
  else if (lower.contains("hide"))
    p.output = false;
  if (!isSimple) return;
  if (lower.contains("reference")) p.reference = true;
  if (lower.contains("bounded")) p.bounded = true;
  if (lower.contains("paraminrange")) p.paramInRange = p.bounded = true;
}

// The place of a fault, as the parameter-file reader gives it.
std::string where(const std::string& fileName, int lineNumber) {
  return "ERROR in file \"" + fileName + "\", line " + std::to_string(lineNumber) + ": ";
}

[[noreturn]] void refuse(const std::string& fileName, int lineNumber, const std::string& text) {
  throw TException(my_string(where(fileName, lineNumber) + text), ERROR_EXCEPTION);
}

// isInt: "0" or "1".
void readIsInt(const std::string& text, int& isInt, const std::string& fileName, int lineNumber) {
  if (text != "0" && text != "1")
    refuse(fileName, lineNumber, "the first field (isInt) must be 0 or 1, read \"" + text + "\"");
  isInt = text == "1" ? 1 : 0;
}

// The rest of a complex parameter line without its blanks: the expression.  The
// keywords "output" and "hide", when they stand as fields of their own, are flags of the
// line and not part of the expression.
my_string expressionText(std::istream& rest) {
  my_string expression;
  std::string word;
  while (rest >> word) {
    my_string lower = word;
    lower.to_lower();
    if (lower != "output" && lower != "hide") expression += word.c_str();
  }
  return expression;
}

}  // namespace

bool TSampleParameters::readEstimationFile(const my_string& fileName, bool consoleOutput) {
  std::ifstream in(fileName.c_str());
  if (!in) {
    std::cerr << "Parameter settings file \"" << fileName
              << "\" cannot be found. Aborting procedure." << std::endl;
    return false;
  }
  if (consoleOutput)
    std::cout << "Reading parameter settings file " << fileName << "..." << std::endl;
  const bool ok = readEstimationFile(in, fileName.str());
  if (ok && consoleOutput) std::cout << "done reading parameter settings file!" << std::endl;
  return ok;
}

bool TSampleParameters::readEstimationFile(std::istream& in, const std::string& fileName) {
  params.clear();
  numSimpleParams = 0;
  sourceName = fileName;
  try {
    ESection section = ESection::before;
    std::string raw;
    for (int lineNumber = 1; std::getline(in, raw); ++lineNumber) {
      const ESection next = sectionOpenedBy(raw, section);
      if (next != section) {
        if (next == ESection::simple && connectionSearch) addConnectionParameters();
        if (next == ESection::rules) warnRulesIgnored();
        if (next == ESection::complex) endSimpleParameters();
        nameIndex = indexParameterNames(params);
        section = next;
        continue;
      }
      if (section == ESection::before || section == ESection::rules) continue;
      const std::string line = raw.substr(0, raw.find("//"));
      if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      const bool read = section == ESection::simple ? readSimpleLine(line, lineNumber)
                                                    : readComplexLine(line, lineNumber);
      if (!read) return false;
    }
    if (section != ESection::complex) endSimpleParameters();
  } catch (const TException& e) {
    std::cerr << e.message << std::endl;
    return false;
  }
  return checkParameterCompatibility();
}

bool TSampleParameters::readSimpleLine(const std::string& line, int lineNumber) {
  TParameter p;
  p.paramIndex = static_cast<int>(params.size());
  readKeywords(line, p, true);
  const std::vector<std::string> fields = splitFields(line);
  readIsInt(field(fields, 0), p.isInt, sourceName, lineNumber);
  p.name = field(fields, 1);
  if (p.name.empty()) refuse(sourceName, lineNumber, "the parameter has no name");
  my_string distribution = field(fields, 2);
  distribution.to_lower();
  if (distribution.contains("logunif")) {
    p.distribution = 1;
  } else if (distribution.contains("unif")) {
    p.distribution = 0;
  } else {
    refuse(sourceName, lineNumber,
           "the distribution of " + p.name.str() + " must be unif or logunif, read \"" +
               field(fields, 2) + "\"");
  }
  readBound(field(fields, 3), p.minIsParam, p.leftParam, p.min, "min of " + p.name.str(),
            lineNumber);
  readBound(field(fields, 4), p.maxIsParam, p.rightParam, p.max, "max of " + p.name.str(),
            lineNumber);
  // log10 of a bound at or below 0 is not a number: every draw would be NaN.
  if (p.distribution == 1 && ((!p.minIsParam && !(p.min > 0)) || (!p.maxIsParam && !(p.max > 0))))
    refuse(sourceName, lineNumber,
           "the bounds of the log-uniform parameter " + p.name.str() + " must be above 0");
  if (p.paramInRange) {
    p.leftConst = p.min;
    p.rightConst = p.max;
    if (!p.minIsParam && !p.maxIsParam) {
      std::cerr << "\nBoundary parameter for simple parameter \"" << p.name
                << "\" not defined yet. Impossible to estimate it. Check your est file. \n"
                << std::endl;
      return false;
    }
  }
  if (!p.minIsParam && !p.maxIsParam) {
    if (p.max < p.min) {
      std::swap(p.min, p.max);
      std::swap(p.leftConst, p.rightConst);
    }
    p.computeRange();
  }
  addParameter(p);
  return true;
}

void TSampleParameters::addParameter(const TParameter& p) {
  nameIndex.emplace(p.name.str(), static_cast<int>(params.size()));
  params.push_back(p);
}

// A bound is a parameter defined above, named in full, or a finite number written in
// full.
void TSampleParameters::readBound(const std::string& text, bool& isParam, int& index,
                                  double& number, const std::string& what, int lineNumber) const {
  const auto found = nameIndex.find(text);
  index = found == nameIndex.end() ? -1 : found->second;
  isParam = index >= 0;
  if (isParam) return;
  if (text.empty()) refuse(sourceName, lineNumber, "the " + what + " is missing");
  if (!parseFiniteNumber(text, number))
    refuse(sourceName, lineNumber,
           "the " + what + " is neither a parameter defined above nor a finite number, read \"" +
               text + "\"");
}

bool TSampleParameters::readComplexLine(const std::string& line, int lineNumber) {
  TParameter p;
  p.paramIndex = static_cast<int>(params.size());
  p.isComplex = true;
  readKeywords(line, p, false);
  std::istringstream in(line);
  std::string isInt, assignment;
  std::string name;
  in >> isInt >> name >> assignment;
  readIsInt(isInt, p.isInt, sourceName, lineNumber);
  p.name = name;
  if (assignment != "=")
    refuse(sourceName, lineNumber,
           "a complex parameter line is \"isInt name = expression\", read \"" + line + "\"");
  p.equation = expressionText(in);
  try {
    p.dissectEquation(nameIndex);
  } catch (const TException& e) {
    refuse(sourceName, lineNumber, e.message.str());
  }
  if (!p.involvesParam)
    refuse(sourceName, lineNumber,
           "the expression " + p.equation.str() + " of " + name +
               " does not involve any previously defined parameter");
  addParameter(p);
  return true;
}

// The sink and the time of the connection of a detached deme, set by the search, come
// first: the sink is fixed, the time bounded by the bounds the search gives it.
void TSampleParameters::addConnectionParameters() {
  for (const char* name : {kPossibleSink, kConnectionTime}) {
    TParameter p;
    p.paramIndex = static_cast<int>(params.size());
    p.name = name;
    p.lowerName = p.name;
    p.lowerName.to_lower();
    p.isInt = 1;
    addParameter(p);
  }
  params[0].fixed = true;
  params[1].bounded = true;
}

// The simple parameters are complete: the complex ones of the parameter-range
// parameters come first in the complex part of the list.
void TSampleParameters::endSimpleParameters() {
  numSimpleParams = static_cast<int>(params.size());
  addRangeParameters();
}

// Every parameter whose range is given by other parameters is hidden under the name
// isBetweenParam_<index>; a complex parameter takes its name and places its value
// between the current values of the bounds (the expression "%compBetween%").
void TSampleParameters::addRangeParameters() {
  for (int i = 0; i < numSimpleParams; ++i) {
    TParameter& simple = params[static_cast<std::size_t>(i)];
    if (!simple.paramInRange) continue;
    TParameter visible;
    visible.paramIndex = static_cast<int>(params.size());
    visible.name = simple.name;
    visible.isInt = simple.isInt;
    visible.output = simple.output;
    visible.isComplex = true;
    visible.equation = "%compBetween%";
    visible.leftParam = simple.minIsParam ? simple.leftParam : -1;
    visible.leftConst = simple.leftConst;
    visible.rightParam = simple.maxIsParam ? simple.rightParam : -1;
    visible.rightConst = simple.rightConst;
    visible.involvesParam = true;
    visible.compBetweenParam = i;
    simple.name = my_string("isBetweenParam_") + std::to_string(i);
    simple.output = false;
    simple.compBetweenOwner = visible.paramIndex;
    params.push_back(visible);  // the names are indexed again once the section ends
  }
}

// No name may contain another: expressions and templates find names by substring.  The
// hidden simple parameters of parameter-range parameters are left out: they appear in
// no expression or template, and their visible names are checked through their
// generated complex parameters.
bool TSampleParameters::checkParameterCompatibility() const {
  std::vector<std::string> names;
  std::vector<std::size_t> position;  // in params, of each checked name
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (params[i].compBetweenOwner >= 0) continue;
    names.push_back(params[i].name.str());
    position.push_back(i);
  }
  const std::vector<std::pair<std::size_t, std::size_t>> pairs = namesContainingOthers(names);
  for (const auto& [i, j] : pairs)
    std::cerr << "\nERROR: Parameters " << params[position[i]].name << " and "
              << params[position[j]].name << " are incompatible\n"
              << "\tas one is a subset of the other, which can lead to errors during parameter "
                 "estimations\n"
              << "\tPlease correct the tpl file accordingly" << std::endl;
  return pairs.empty();
}
