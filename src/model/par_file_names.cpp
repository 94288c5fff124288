// The file-name side of a parameter file: names of an iteration's outputs, the
// output directory, reading from a named file or from memory, and the _bad.par copy.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

#include "foundation/utilities.h"
#include "model/par_line_reader.h"
#include "model/sim_settings.h"

void TSimSettings::setFileNames(const my_string& name, int iter) {
  inputFileName = name;
  // The directory goes first, so that a dot in a directory name is never taken
  // for the start of the extension.
  genericName = name;
  genericName.remove_path();
  genericName.remove_extension();
  workingDirectory = genericName + "/";
  iteration = iter;
  iterationName = genericName + "_" + std::to_string(iter + 1).c_str();
  outputPrefix = workingDirectory + iterationName;
  batchListFileName = outputPrefix + ".tsb";
  batFileName = outputPrefix + ".bat";
  paupFileName = outputPrefix + ".paup";
  trueTreesFileName = outputPrefix + "_true_trees.trees";
  mutTreesFileName = outputPrefix + "_mut_trees.trees";
  ascTreesFileName = switches.SNPascertainment ? outputPrefix + "_asc_trees.trees" : my_string();
  logFileName = workingDirectory + genericName + ".log";
  simParamFileName = outputPrefix + ".simparam";
}

bool TSimSettings::readInputFile(const my_string& name, bool createStructures, int iter,
                                 bool writeSimParam, bool noDirectory, std::string* fileText) {
  setFileNames(name, iter);
  // The outputs go to a directory of this name, and their names start with it: "." or
  // ".." would put them in the current or the parent directory, hidden or outside.
  const bool dots = genericName == "." || genericName == "..";
  if (genericName.empty() || dots) {
    std::cerr << "ERROR: no output name can be made from the parameter file name \"" << name
              << "\"";
    if (dots)
      std::cerr << ": its name without extension, \"" << genericName << "\", names a directory";
    std::cerr << std::endl;
    return false;
  }
  // A text given is read from memory, and kept in parFileText: a genealogy that fails
  // writes it out.
  if (fileText != nullptr && !fileText->empty()) {
    if (!noDirectory) makeDir(genericName.c_str());
    parFileText = *fileText;
    parFileSource = my_string();
    TParLineReader r(parFileText, readerLabel());
    return readModel(r, createStructures, writeSimParam, false);
  }
  std::ifstream file(name.c_str());
  if (!file) {
    std::cerr << "ERROR: unable to open the parameter file \"" << name << "\"" << std::endl;
    return false;
  }
  if (!noDirectory) makeDir(genericName.c_str());
  parFileText.clear();
  parFileSource = my_string();
  // A regular file is read as it stands, however large, and can be opened again.  So is
  // a directory (which opens but gives no text), so that its error is reported as for a
  // file read directly.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(name.c_str(), error);
  if (std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status)) {
    if (std::filesystem::is_regular_file(status)) parFileSource = name;
    return readInputFile(file, createStructures, iter, writeSimParam);
  }
  // A named pipe gives its text once: it is kept.  An empty text is read as a file is.
  parFileText.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (parFileText.empty()) return readInputFile(file, createStructures, iter, writeSimParam);
  if (fileText != nullptr) *fileText = parFileText;
  TParLineReader r(parFileText, readerLabel());
  return readModel(r, createStructures, writeSimParam, false);
}

std::string TSimSettings::outputDirectory() const {
  std::string dir = workingDirectory.str();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string TSimSettings::spectrumFilePrefix() const {
  std::string prefix = genericName.str();
  if (numIterations >= 2) prefix += "_def" + std::to_string(iteration + 1);
  return prefix;
}

bool TSimSettings::readParFileFromString(bool createStructures, int /*iteration*/, bool quiet) {
  parFileSource = my_string();
  TParLineReader r(parFileText, readerLabel());
  return readModel(r, createStructures, false, quiet);
}

void TSimSettings::write_bad_param_file() const {
  my_string name = switches.parFileName;
  name.remove_extension();
  name += "_bad.par";
  std::cerr << "Bad parameters leading to non-convergent coalescent are written in file " << name
            << std::endl;
  std::ofstream out(name.c_str(), std::ios::out | std::ios::trunc);
  if (!out) {
    std::cerr << "ERROR: unable to open \"" << name << "\" for writing" << std::endl;
    return;
  }
  // The text in memory is the latest (a template's text replaces that of a file read
  // before); a regular file read where it stands left none.
  const bool fromFile = parFileText.empty() && !parFileSource.empty();
  std::ifstream file;
  std::istringstream text;
  if (fromFile)
    file.open(parFileSource.c_str());
  else
    text.str(parFileText);
  std::istream& in = fromFile ? static_cast<std::istream&>(file) : text;
  my_string line;
  while (in.peek() != std::char_traits<char>::eof()) {
    line.read_line(in);
    out << line << "\n";
  }
  out << "\n";
}
