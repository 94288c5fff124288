// orvenna-demes: the command line of the converter between demes YAML models and
// parameter files.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Runs the command given by `args` (the words after the program name), writing the
// converted model to `out`.  Returns the exit status: 0, or 1 with the reason on the
// error stream.
int runDemesTool(const std::vector<std::string>& args, std::ostream& out);
// The help text.
std::string demesUsage();
