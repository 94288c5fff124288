/*
 * Builds spectrum file names from a directory, a prefix, an optional definition part, a tag, a
 * pool index and, under SNP ascertainment, the ascertained sample size. A pair index joins two
 * numbers with an underscore, so sfsIndex(3, 1) gives "3_1".
 */
#include "sfs/sfs_file_names.h"

std::string sfsAscSuffix(const TRunSwitches& switches) {
  if (!switches.SNPascertainment) return "";
  return "-asc" + std::to_string(switches.ascertainedSize);
}

std::string sfsOutFileName(const TRunSwitches& switches, const std::string& dir,
                           const std::string& prefix, int definition, int numDefinitions,
                           const std::string& tag, const std::string& index,
                           const std::string& extension, bool commaAfterDef) {
  std::string name = dir + "/" + prefix;
  if (numDefinitions >= 2) {
    // Definitions are counted from 0 in the code but from 1 in names, so definition 0 gives
    // "_def1".
    name += "_def" + std::to_string(definition + 1);
    if (commaAfterDef) name += ", ";
  }
  return name + tag + index + sfsAscSuffix(switches) + extension;
}

std::string sfsObsFileName(const TRunSwitches& switches, const std::string& prefix,
                           const std::string& tag, const std::string& index) {
  return prefix + tag + index + sfsAscSuffix(switches) + ".obs";
}

std::string sfsIndex(int i) {
  return std::to_string(i);
}
std::string sfsIndex(int i, int j) {
  return std::to_string(i) + "_" + std::to_string(j);
}
