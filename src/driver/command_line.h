// evaluateCommandLine: checks the parsed options in their fixed order, sets the run
// switches and the driver's run values, and says whether the run goes on.
#pragma once

#include "driver/any_option.h"
#include "driver/run_options.h"

enum class TCommandLineOutcome { run, endSuccess, endFailure };

// Messages go to the error stream (a few to standard output); a failure has printed
// its message, and the usage where the check asks for it. Each argument the parser
// ignored gets a warning line on the error stream first.
TCommandLineOutcome evaluateCommandLine(AnyOption& options, int argc, char** argv,
                                        TRunOptions& run);
