#include "driver/run_sequence.h"

#include <iostream>

// The simulation core is not linked into this build yet: say so plainly and fail, so
// that no script mistakes an accepted command line for a finished run.
int runSequence(TRunOptions& /*run*/) {
  std::cerr << "The options were accepted, but the run itself is not available in this build of "
               "orvenna: nothing was simulated"
            << "\n";
  return 1;
}
