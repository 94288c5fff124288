// The program's identity (generation digit, version, build date) and its 82-line
// usage text, in the order the help screen prints them.
#pragma once

#include <string>
#include <vector>

#include "foundation/version.h"

// "Orvenna1 (ver 1.0.0 - <build date>)"
std::string bannerLine();

// The 82 lines of the help screen, the banner on line 2.
const std::vector<std::string>& usageLines();

// The options added to the program since: printed after the 82 lines, which stay as
// users know them.
const std::vector<std::string>& addedUsageLines();
