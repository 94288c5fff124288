// Parameter files made from the template of a template run: written for each parameter
// set, or kept in memory for the likelihood evaluations of the maximisation.
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/output_file.h"
#include "model/sim_settings.h"

namespace {

// Binary mode keeps the bytes as they are; false when the file cannot be opened or a read error
// sets badbit, while reaching the end of the file is not a failure.
bool readWholeFile(const std::string& name, std::string& text) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool writeWholeFile(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
  return closeOutputFile(out, name);
}

}  // namespace

bool TSimSettings::createParFileFromTemplateFile(int index) {
  // Checked before the cast to size_t, where a negative index would wrap to a huge one.
  if (index < 0 || index >= static_cast<int>(templateParams.paramValueSets.size())) return false;
  std::string text;
  if (!readWholeFile(switches.templateFileName.str(), text)) return false;
  templateParams.substitute(text, templateParams.paramValueSets[static_cast<std::size_t>(index)]);
  return writeWholeFile(switches.parFileName.str(), text);
}

std::string TSimSettings::maxLikelihoodParFileName() const {
  my_string base = switches.parFileName;
  base.remove_path();
  base.remove_extension();
  return std::string(workingDirectory.c_str()) + base.str() + "_maxL.par";
}

bool TSimSettings::createParFileFromTemplateFileNew(const TParamValues& values, bool writeMaxL) {
  // An empty templateText means the template has not been read yet, so the file is opened on the
  // first call only and later calls reuse the text.
  std::string& templateText = templateParams.templateText;
  if (templateText.empty() && !readWholeFile(switches.templateFileName.str(), templateText))
    return false;
  // The substitution works on a copy, so the template keeps its placeholders for the next
  // parameter set.
  parFileText = templateText;
  templateParams.substitute(parFileText, values);
  // Without writeMaxL nothing is written and the call succeeds once the text is built.
  return !writeMaxL || writeWholeFile(maxLikelihoodParFileName(), parFileText);
}
