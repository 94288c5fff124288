/*
 * Turns parameter values into texts for a template and writes them in by name, each value text
 * paired with the name at the same position.
 */
#include "parameters/param_values.h"

#include <cstdio>

std::string templateValueText(double value, bool isInt) {
  char text[400];  // "%.0f" of the largest double has 309 digits
  std::snprintf(text, sizeof text, isInt ? "%.0f" : "%.15e", value);
  return text;
}

TParamValues::TParamValues(const std::vector<TParameter>& params) {
  values.reserve(params.size());
  // The int flag becomes a bool, and "%.0f" rounds an integer parameter's fraction, so 2.6 is
  // written "3".
  for (const TParameter& p : params) values.push_back(templateValueText(p.value, p.isInt != 0));
}

void substituteParameters(std::string& text, const std::vector<std::string>& names,
                          const TParamValues& values) {
  for (std::size_t i = names.size(); i-- > 0;) {
    const std::string& name = names[i];
    if (name.empty() || i >= values.values.size()) continue;
    const std::string& value = values.values[i];
    for (std::size_t pos = text.find(name); pos != std::string::npos;
         pos = text.find(name, pos + value.size()))
      text.replace(pos, name.size(), value);
  }
}
