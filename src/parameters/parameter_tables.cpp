// The tab-separated tables of parameter values: the parameter files of template runs,
// the likelihood and best-likelihood files of the maximisation.
#include <cstdio>
#include <ostream>

#include "parameters/sample_parameters.h"

namespace {

// Integers without decimals; very small and very large values in scientific notation
// with 5 digits, others fixed with `fixedDigits` digits after the point.
std::string tableValue(const TParameter& p, int fixedDigits) {
  char text[64];
  if (p.isInt)
    std::snprintf(text, sizeof text, "%.0f", p.value);
  else if (p.value < 0.001 || p.value > 10000)
    std::snprintf(text, sizeof text, "%.5e", p.value);
  else
    std::snprintf(text, sizeof text, "%.*f", fixedDigits, p.value);
  return text;
}

}  // namespace

bool TSampleParameters::isReferenceParameters() const {
  for (const TParameter& p : params)
    if (p.reference) return true;
  return false;
}

void TSampleParameters::writeParameters(int index, std::ostream& out, bool header,
                                        bool withLikelihoods) const {
  const bool withReference = isReferenceParameters();
  if (header) {
    if (index >= 0) out << "Param#\t";
    const char* separator = "";
    for (const TParameter& p : params) {
      if (!p.output) continue;
      out << separator << p.name;
      separator = "\t";
    }
    if (withReference) out << "\tRescaling_Factor";
    if (withLikelihoods) out << "\tMaxEstLhood\tMaxObsLhood";
    return;
  }
  if (index >= 0) out << index << "\t";
  const char* separator = "";
  for (const TParameter& p : params) {
    if (!p.output) continue;
    out << separator << tableValue(p, 7);
    separator = "\t";
  }
  if (withReference) out << "\t" << rescalingFactor;
}

// A parameter-range parameter is written through its generated complex parameter,
// which carries its visible name and value.
void TSampleParameters::writeAllSimpleParameters(std::ostream& out, bool header) const {
  for (int i = 0; i < numSimpleParams; ++i) {
    const TParameter& simple = params[static_cast<std::size_t>(i)];
    const TParameter& p = simple.compBetweenOwner >= 0
                              ? params[static_cast<std::size_t>(simple.compBetweenOwner)]
                              : simple;
    if (i > 0) out << "\t";
    if (header)
      out << p.name;
    else
      out << tableValue(p, 10);
  }
}
