// The 48 options of the orvenna command line (long names, letters, flag or value)
// and the loading of the usage text into the option parser.
#pragma once

#include "driver/any_option.h"

void registerOptions(AnyOption& options);
void addUsageText(AnyOption& options);
