// runSequence: the run itself once the command line is accepted (seeding, the
// iterations over parameter sets, the end-of-run messages); returns the exit status.
#pragma once

#include "driver/run_options.h"

int runSequence(TRunOptions& run);
