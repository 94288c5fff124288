// TParamValues: one set of parameter value texts, as substituted into a template, and
// the substitution itself.
#pragma once

#include <string>
#include <vector>

#include "parameters/parameter.h"

class TParamValues {
 public:
  TParamValues() = default;
  // The current value of every parameter, in list order: "%.0f" for an integer
  // parameter, "%.15e" otherwise.
  explicit TParamValues(const std::vector<TParameter>& params);

  std::vector<std::string> values;  // position i belongs to parameter name i
};

// The text of a value substituted into a template: "%.0f" for an integer parameter,
// "%.15e" otherwise.
std::string templateValueText(double value, bool isInt);

// Replaces every occurrence of every name in `text` by the value text at the same
// position, names taken from the last to the first; the search for a name goes on
// behind each inserted value.  Names without a value text are left in place.
void substituteParameters(std::string& text, const std::vector<std::string>& names,
                          const TParamValues& values);
