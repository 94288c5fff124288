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

// isInt: 0 or 1, read in base 10.
bool readIsInt(const std::string& text, int& isInt) {
  const long v = std::strtol(text.c_str(), nullptr, 10);
  isInt = static_cast<int>(v);
  return v == 0 || v == 1;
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
  const bool ok = readEstimationFile(in);
  if (ok && consoleOutput) std::cout << "done reading parameter settings file!" << std::endl;
  return ok;
}

bool TSampleParameters::readEstimationFile(std::istream& in) {
  params.clear();
  numSimpleParams = 0;
  try {
    ESection section = ESection::before;
    std::string raw;
    for (int lineNumber = 1; std::getline(in, raw); ++lineNumber) {
      const ESection next = sectionOpenedBy(raw, section);
      if (next != section) {
        if (next == ESection::simple && connectionSearch) addConnectionParameters();
        if (next == ESection::rules) warnRulesIgnored();
        if (next == ESection::complex) endSimpleParameters();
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
  if (!readIsInt(field(fields, 0), p.isInt)) {
    std::cerr << "Incorrect value for isInt in est file on line " << lineNumber << std::endl;
    throw TException(my_string("Incorrect value for parameter isInt"), ERROR_EXCEPTION);
  }
  p.name = field(fields, 1);
  my_string distribution = field(fields, 2);
  distribution.to_lower();
  if (distribution.contains("logunif")) {
    p.distribution = 1;
  } else if (distribution.contains("unif")) {
    p.distribution = 0;
  } else {
    std::cerr << "Incorrect value for distribution type in est file on line " << lineNumber
              << std::endl;
    throw TException(my_string("Incorrect value for distribution type in est file "),
                     ERROR_EXCEPTION);
  }
  readBound(field(fields, 3), p.minIsParam, p.leftParam, p.min,
            "Incorrect value for min in est file ");
  readBound(field(fields, 4), p.maxIsParam, p.rightParam, p.max,
            "Incorrect value for max in est file ");
  // log10 of a bound at or below 0 is not a number: every draw would be NaN.
  if (p.distribution == 1 && ((!p.minIsParam && !(p.min > 0)) || (!p.maxIsParam && !(p.max > 0)))) {
    std::cerr << "Incorrect bounds of the log-uniform parameter " << p.name
              << " in est file on line " << lineNumber << ": they must be above 0" << std::endl;
    throw TException(my_string("Incorrect value for min in est file "), ERROR_EXCEPTION);
  }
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
  params.push_back(p);
  return true;
}

// A bound is the first parameter, in list order, whose name the field contains, or
// else the number the field begins with.
void TSampleParameters::readBound(const std::string& text, bool& isParam, int& index,
                                  double& number, const char* error) const {
  index = getParamId(text, params);
  isParam = index >= 0;
  if (isParam) return;
  number = convert_string_to_double(text, error);
  if (std::isnan(number)) throw TException(my_string(error), ERROR_EXCEPTION);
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
  if (!readIsInt(isInt, p.isInt)) {
    std::cerr << "Incorrect value for isInt in parameter definition on line " << lineNumber
              << std::endl;
    throw TException(my_string("Incorrect value for isInt in parameter definition file "),
                     ERROR_EXCEPTION);
  }
  p.name = name;
  if (assignment.find('=') == std::string::npos) {
    std::cerr << "Missing \"=\" assignement of complex parameter on line " << lineNumber
              << std::endl;
    throw TException(my_string("Missing \"=\" assignement of complex parameter  "),
                     ERROR_EXCEPTION);
  }
  p.equation = expressionText(in);
  p.dissectEquation(params);
  if (!p.involvesParam)
    throw TException(my_string("Equation ") + p.equation +
                         " does not involve any previously defined parameter. Aborting "
                         "computations\n",
                     ERROR_EXCEPTION);
  params.push_back(p);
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
    params.push_back(p);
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
    params.push_back(visible);
  }
}

// No name may contain another: expressions and templates find names by substring.  The
// hidden simple parameters of parameter-range parameters are left out: they appear in
// no expression or template, and their visible names are checked through their
// generated complex parameters.
bool TSampleParameters::checkParameterCompatibility() const {
  bool compatible = true;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (params[i].compBetweenOwner >= 0) continue;
    for (std::size_t j = i + 1; j < params.size(); ++j) {
      if (params[j].compBetweenOwner >= 0) continue;
      const my_string& a = params[i].name;
      const my_string& b = params[j].name;
      if (!a.contains(b) && !b.contains(a)) continue;
      std::cerr << "\nERROR: Parameters " << a << " and " << b << " are incompatible\n"
                << "\tas one is a subset of the other, which can lead to errors during parameter "
                   "estimations\n"
                << "\tPlease correct the tpl file accordingly" << std::endl;
      compatible = false;
    }
  }
  return compatible;
}
