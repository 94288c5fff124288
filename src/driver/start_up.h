// What the driver records before reading its options: the start time as text (for the
// output files), the wall clock (for the timing messages) and the current directory.
#pragma once

#include <string>

#include "driver/run_options.h"

// Fills strTime ("%d/%m/20%y at %H:%M:%S", local time) and run.startTime.
void recordStartTime(TRunOptions& run);

// The current working directory, empty when it cannot be read.
std::string currentDirectory();
