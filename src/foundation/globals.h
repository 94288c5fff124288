// Run-wide switches that are plain globals rather than class members, set once by
// the driver before any worker thread starts and only read afterwards.
#pragma once

#include <string>

inline bool consoleOutput = true;       // -q clears it
inline bool OUTPUT_DNA_AS_SNP = false;  // -s
inline bool OUTPUT_TESSALY = true;      // -x clears it
inline std::string strTime;             // local start time, "%d/%m/20%y at %H:%M:%S"
