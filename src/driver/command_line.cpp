/*
 * Evaluates the parsed command line. It echoes the arguments, warns about each ignored one, prints
 * the usage for help and stops early for version. It then runs the option steps in a fixed order,
 * each filling TRunOptions or its switches. The first step that fails stops the rest, and the
 * outcome becomes endFailure.
 */
#include "driver/command_line.h"

#include <iostream>

#include "driver/option_steps.h"
#include "driver/usage_text.h"
#include "model/sim_settings.h"

namespace {

void echoArguments(int argc, char** argv) {
  // Nothing is echoed when only the program name was given.
  if (argc <= 1) return;
  std::cout << "orvenna was invoked with the following command line arguments:\n";
  for (int i = 0; i < argc; ++i) std::cout << argv[i] << " ";
  std::cout << "\n";
}

// Unknown options and stray words change nothing in the run; a misspelt option would
// otherwise go unnoticed.
void warnAboutIgnoredArguments(const AnyOption& options) {
  for (const AnyOption::TIgnoredArgument& ignored : options.ignoredArguments)
    std::cerr << AnyOption::ignoredWarning(ignored) << "\n";
}

void evaluateOutputFlags(AnyOption& options, TRunOptions& run) {
  // The value is read once to test it and again to copy it into the run options; setting it also
  // switches on isInitParamValues.
  if (options.getValue("initValues")) {
    run.initValuesFileName = options.getValue("initValues");
    run.switches.isInitParamValues = true;
  }
  run.genotypic = options.getFlag("genotypic");
  run.phased = options.getFlag("phased");
  options.getFlag("header");  // accepted for compatibility; changes nothing
}

// The checks in the order they have always run: their messages appear in this order.
bool evaluateAll(AnyOption& options, TRunOptions& run) {
  TRunSwitches& switches = run.switches;
  // The || chain stops at the first failing step, so the later steps, and their messages, do not
  // run.
  if (!evaluateInputFiles(options, run) || !evaluateNumSims(options, run) ||
      !evaluateAscertainment(options, run.switches))
    return false;
  evaluateOutputFlags(options, run);
  if (!evaluateDnaAsSnp(options, run.switches)) return false;
  if (options.getFlag("allsites")) switches.printAllSites = true;
  if (options.getFlag("pooledsfs")) switches.computePooledSFS = true;
  run.jobs = options.getFlag("jobs");
  if (!evaluateMemory(options, run.switches)) return false;
  evaluateSpectrumKinds(options, run.switches);
  if (!evaluateBatchesAndThreads(options, run.switches)) return false;
  if (options.getFlag("notsyoutput")) switches.OUTPUT_TESSALY = false;
  if (options.getFlag("indgenot")) switches.generateIndividualGenotypeTable = true;
  if (options.getFlag("vcf")) switches.writeVcf = true;
  if (options.getFlag("fs")) switches.fsFiles = true;
  if (options.getFlag("pairsInOneFile")) switches.pairsInOneFile = true;
  if (!evaluateNumBoot(options, run)) return false;
  // Console output is on unless the quiet flag is seen.
  switches.consoleOutput = !options.getFlag("quiet");
  if (options.getFlag("tree")) switches.outputTree = true;
  if (!evaluateSeed(options, run)) return false;
  if (options.getFlag("recordMRCA")) switches.recordMRCAs = true;
  // The && chain also stops at the first failure, so for example the maximisation checks never run
  // when the file-presence check fails.
  return evaluateLogPrecision(options, run.switches) && evaluateTimeScan(options, run.switches) &&
         evaluateFilePresence(run) && evaluateMaximisation(options, run) &&
         evaluateSpectrumLikelihood(options, run.switches) && evaluateRepetitions(options, run) &&
         evaluateFinalRange(options, run.switches) && evaluateResetParam(options, run.switches);
}

}  // namespace

TCommandLineOutcome evaluateCommandLine(AnyOption& options, int argc, char** argv,
                                        TRunOptions& run) {
  echoArguments(argc, argv);
  warnAboutIgnoredArguments(options);
  // Help prints the usage but does not end the run; evaluation continues unless version is also
  // given.
  if (options.getFlag("help")) options.printUsage();
  // Version ends the run successfully before any option check, after the help text if both were
  // asked for.
  if (options.getFlag("version")) {
    std::cout << bannerLine() << "\n";
    return TCommandLineOutcome::endSuccess;
  }
  return evaluateAll(options, run) ? TCommandLineOutcome::run : TCommandLineOutcome::endFailure;
}
