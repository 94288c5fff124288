// Directory and file names of the temporary files, under the run's output directory.
#include "genetics/temp_file_names.h"

#include "genetics/text_append.h"
#include "model/sim_settings.h"

std::string tempFileDirectory(int batchIndex) {
  std::string dir = TSimSettings::workingDirectory.c_str();
  dir += "garbage";
  appendInt(dir, batchIndex);
  return dir;
}

std::string tempFileName(int batchIndex, int deme, int gene) {
  std::string name = tempFileDirectory(batchIndex);
  name += "/Ind_";
  appendInt(name, deme);
  name += '_';
  appendInt(name, gene);
  name += ".tmp";
  return name;
}
