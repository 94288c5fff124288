// The fuzzing entry of template substitution, shared by the libFuzzer target, the replay
// executable and the corpus test.  The input's first line holds blank-separated
// parameter names, the rest is a template.  The names are checked as a run checks them
// (no name containing another, none inside a word of the template), then every name is
// replaced by "0".  Then: a name is counted as used only where it occurs outside the
// comments, a name occurring there is used or reported inside a word, and for names
// without digits and slashes (which a value "0" could complete, or turn into a comment)
// the substituted text holds no name any more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "parameters/param_values.h"
#include "parameters/parameter_names.h"

namespace substitution_fuzz {

// The text outside the comments ("//" to the end of each line).
inline std::string withoutComments(const std::string& text) {
  std::istringstream in(text);
  std::string kept;
  for (std::string line; std::getline(in, line);) kept += line.substr(0, line.find("//")) + "\n";
  return kept;
}

inline const char* substitutionFault(const std::vector<std::string>& names,
                                     const std::string& text) {
  if (!namesContainingOthers(names).empty()) return nullptr;  // refused before substitution
  const TTemplateNameUse use = scanTemplateNames(text, names);
  if (use.used.size() != names.size()) return "a use flag per name missing";
  const std::string code = withoutComments(text);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool occurs = code.find(names[i]) != std::string::npos;
    if (use.used[i] && !occurs) return "a name used where it does not occur";
    if (occurs && !use.used[i] && use.insideWords.empty()) return "an occurring name unreported";
  }
  if (!use.insideWords.empty()) return nullptr;  // refused before substitution
  TParamValues values;
  values.values.assign(names.size(), "0");
  std::string result = text;
  substituteParameters(result, names, values);
  for (const std::string& name : names)
    if (name.find_first_of("0123456789/") == std::string::npos &&
        result.find(name) != std::string::npos)
      return "a name left after substitution";
  return nullptr;
}

inline int substituteTemplateInput(const uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  std::istringstream header(input.substr(0, end));
  std::vector<std::string> names;
  for (std::string name; header >> name;) names.push_back(name);
  const std::string text = end == std::string::npos ? "" : input.substr(end + 1);
  if (const char* fault = substitutionFault(names, text)) {
    std::cerr << "substitution_fuzz: " << fault << std::endl;
    std::abort();
  }
  return 0;
}

}  // namespace substitution_fuzz
