// Directory and file names of the temporary files, under the run's output directory.
#include "genetics/temp_file_names.h"

#include "genetics/text_append.h"

std::string tempFileDirectory(const std::string& workingDirectory, int batchIndex) {
  std::string dir = workingDirectory;
  dir += "garbage";
  appendInt(dir, batchIndex);
  return dir;
}

std::string tempFileName(const std::string& workingDirectory, int batchIndex, int deme, int gene) {
  std::string name = tempFileDirectory(workingDirectory, batchIndex);
  name += "/Ind_";
  appendInt(name, deme);
  name += '_';
  appendInt(name, gene);
  name += ".tmp";
  return name;
}
