// The estimation file and prior draws as sources of template values, the substitution,
// the definition-file columns of result tables and the scan of a template.
#include "parameters/template_parameters.h"

#include <cctype>
#include <fstream>
#include <iostream>
#include <ostream>
#include <set>

#include "parameters/parameter_names.h"

bool TTemplateParameters::readEstimationFile(const my_string& fileName, bool consoleOutput) {
  if (!sampleParams.readEstimationFile(fileName, consoleOutput)) return false;
  // paramNames and the stored value sets are replaced only after a successful read; on failure
  // they stay as they were.
  useEstimationParameters();
  return true;
}

void TTemplateParameters::useEstimationParameters() {
  paramNames.clear();
  for (const TParameter& p : sampleParams.params) {
    // A parameter-range slot takes the name of the complex parameter at compBetweenOwner, so the
    // names stay index-aligned with params while the template sees the visible name.
    const TParameter& visible =
        p.compBetweenOwner >= 0 ? sampleParams.params[static_cast<std::size_t>(p.compBetweenOwner)]
                                : p;
    paramNames.push_back(visible.name.str());
  }
  // The old sets were built for the previous list; dropping them keeps texts from being
  // substituted under names they do not match.
  paramValueSets.clear();
}

bool TTemplateParameters::drawParametersFromDistributions(GlobalRandom& generator) {
  // With no names there is nothing to draw, and the false return is what drawTemplateValues
  // reports as a failure.
  if (paramNames.empty()) return false;
  if (!sampleParams.drawParameterValues(generator)) return false;
  // Each draw replaces every earlier set, so after success set 0 holds the latest values.
  paramValueSets.assign(1, TParamValues(sampleParams.params));
  return true;
}

bool drawTemplateValues(TTemplateParameters& params, GlobalRandom& generator) {
  if (params.drawParametersFromDistributions(generator)) return true;
  std::cerr << "Impossible to draw parameter values... exiting program" << std::endl;
  return false;
}

void TTemplateParameters::substitute(std::string& text, const TParamValues& values) const {
  substituteParameters(text, paramNames, values);
}

void TTemplateParameters::writeParametersFromDef(std::ostream& out, int index) const {
  if (paramNames.empty()) return;
  // An index past the stored sets writes nothing, not even tabs; a negative index writes the names
  // instead.
  if (index >= static_cast<int>(paramValueSets.size())) return;
  for (std::size_t i = 0; i < paramNames.size(); ++i) {
    if (i > 0) out << "\t";
    if (index < 0) {
      out << paramNames[i];
    } else {
      const std::vector<std::string>& texts =
          paramValueSets[static_cast<std::size_t>(index)].values;
      // A set with fewer texts than names leaves those columns empty but keeps their tabs, so the
      // columns stay under their headers.
      if (i < texts.size()) out << texts[i];
    }
  }
}

TTemplateScan scanTplFile(const my_string& fileName) {
  TTemplateScan scan;
  // A file that cannot be opened gives the default scan (both flags false), because the first
  // getline fails.
  std::ifstream in(fileName.c_str());
  for (std::string line; std::getline(in, line);) {
    std::string lower = line;
    // Lowercasing lets the connection keywords match in any case; the FREQ test uses the original
    // line, so it is case-sensitive.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("connectionscan") != std::string::npos ||
        lower.find("findbestconnection") != std::string::npos)
      scan.popToConnectFound = true;
    if (line.find("FREQ") != std::string::npos) {
      scan.isFreqDataType = true;
      // Reading stops at the first FREQ line, so a connection keyword that appears only after it
      // is not seen.
      break;
    }
  }
  return scan;
}

namespace {

// Parameters whose value another parameter reads (a bound, an operand, a result), or
// that the result tables show: these need not appear in the template.
std::vector<bool> parametersUsedElsewhere(const std::vector<TParameter>& params) {
  std::vector<bool> used(params.size(), false);
  // Negative or out-of-list indices are ignored, so operands that are unset mark nothing.
  const auto mark = [&](int index) {
    if (index >= 0 && index < static_cast<int>(used.size()))
      used[static_cast<std::size_t>(index)] = true;
  };
  for (const TParameter& p : params) {
    if (p.isComplex) {
      if (p.output) mark(p.paramIndex);
      for (int index : {p.leftParam, p.rightParam, p.trueParam, p.falseParam, p.compBetweenParam})
        mark(index);
    } else {
      // Bounds are marked only when they are parameters; leftParam and rightParam then hold their
      // indices.
      if (p.minIsParam) mark(p.leftParam);
      if (p.maxIsParam) mark(p.rightParam);
    }
  }
  return used;
}

}  // namespace

bool TTemplateParameters::checkTemplateNames(const std::string& text,
                                             const std::string& templateName) const {
  const TTemplateNameUse use = scanTemplateNames(text, paramNames);
  for (const std::string& fault : use.insideWords)
    std::cerr << "ERROR in template \"" << templateName << "\", " << fault
              << ": its value would replace part of that word (rename the parameter)" << std::endl;
  // Every joined name is reported before returning, so one run lists all of them.
  if (!use.insideWords.empty()) return false;
  const std::vector<TParameter>& params = sampleParams.params;
  std::vector<bool> usedElsewhere = parametersUsedElsewhere(params);
  // Fits the flags to the name list, so indexing by i stays in range even when the two lists
  // differ in length; extra names count as not used elsewhere.
  usedElsewhere.resize(paramNames.size(), false);
  std::set<std::string> warned;
  for (std::size_t i = 0; i < paramNames.size(); ++i) {
    // The warned set stops a name shared by several slots, such as a range parameter and its
    // visible complex one, from being warned about twice.
    if (use.used[i] || usedElsewhere[i] || !warned.insert(paramNames[i]).second) continue;
    std::cerr << "Warning: the parameter " << paramNames[i] << " does not appear in the template \""
              << templateName << "\": its values change nothing" << std::endl;
  }
  return true;
}
