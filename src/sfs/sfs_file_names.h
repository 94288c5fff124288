// Names of the spectrum files: one scheme shared by the writers and the readers, so that
// a file written as observed data reads back as observed data.
#pragma once

#include <string>

#include "model/run_switches.h"

// "-asc<size>" with SNP ascertainment, else empty.
std::string sfsAscSuffix(const TRunSwitches& switches);

// dir + "/" + prefix [+ "_def<definition + 1>"] + tag + index + asc + extension, the
// definition part only with two or more definitions.  `index` is "", "3" or "3_1";
// `commaAfterDef` gives the ", " the expected pair files carry after their definition.
std::string sfsOutFileName(const TRunSwitches& switches, const std::string& dir,
                           const std::string& prefix, int definition, int numDefinitions,
                           const std::string& tag, const std::string& index,
                           const std::string& extension, bool commaAfterDef = false);

// prefix + tag + index + asc + ".obs": an observed file as the readers look for it.
std::string sfsObsFileName(const TRunSwitches& switches, const std::string& prefix,
                           const std::string& tag, const std::string& index);

std::string sfsIndex(int i);
std::string sfsIndex(int i, int j);
