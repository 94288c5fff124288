#include "sfs/sfs_file_names.h"

#include "model/sim_settings.h"

std::string sfsAscSuffix() {
  if (!TSimSettings::SNPascertainment) return "";
  return "-asc" + std::to_string(TSimSettings::ascertainedSize);
}

std::string sfsOutFileName(const std::string& dir, const std::string& prefix, int definition,
                           int numDefinitions, const std::string& tag, const std::string& index,
                           const std::string& extension, bool commaAfterDef) {
  std::string name = dir + "/" + prefix;
  if (numDefinitions >= 2) {
    name += "_def" + std::to_string(definition + 1);
    if (commaAfterDef) name += ", ";
  }
  return name + tag + index + sfsAscSuffix() + extension;
}

std::string sfsObsFileName(const std::string& prefix, const std::string& tag,
                           const std::string& index) {
  return prefix + tag + index + sfsAscSuffix() + ".obs";
}

std::string sfsIndex(int i) {
  return std::to_string(i);
}
std::string sfsIndex(int i, int j) {
  return std::to_string(i) + "_" + std::to_string(j);
}
