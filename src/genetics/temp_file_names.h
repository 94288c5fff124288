// Names of the temporary files of very large data sets: one directory per batch inside
// the run's output directory, one file per sampled gene copy.
#pragma once

#include <string>

// workingDirectory + "garbage" + batchIndex.
std::string tempFileDirectory(const std::string& workingDirectory, int batchIndex);
// tempFileDirectory(batchIndex) + "/Ind_" + deme + "_" + gene + ".tmp"; deme counts
// every deme of the model from 1, gene the deme's sampled genes from 1.
std::string tempFileName(const std::string& workingDirectory, int batchIndex, int deme, int gene);
