// Entry point of the orvenna executable: reads the command line (or the run file),
// checks the options, and hands the accepted run to the run sequence.
#include <iostream>
#include <string>

#include "driver/any_option.h"
#include "driver/command_line.h"
#include "driver/option_table.h"
#include "driver/run_file.h"
#include "driver/run_sequence.h"
#include "driver/start_up.h"

int main(int argc, char** argv) {
  TRunOptions run;
  recordStartTime(run);
  std::string startDirectory = currentDirectory();

  TArgumentVector runFileArguments;  // argv when the options come from the run file
  AnyOption options;
  addUsageText(options);
  registerOptions(options);
  if (argc == 1 && !readRunFile(options, startDirectory, argc, argv, runFileArguments)) return 1;
  options.processCommandArgs(argc, argv);

  switch (evaluateCommandLine(options, argc, argv, run)) {
    case TCommandLineOutcome::endSuccess:
      return 0;
    case TCommandLineOutcome::endFailure:
      return 1;
    case TCommandLineOutcome::run:
      break;
  }
  return runSequence(run);
}
