#include "driver/command_line.h"

#include <iostream>

#include "driver/option_steps.h"
#include "driver/usage_text.h"
#include "foundation/globals.h"
#include "model/sim_settings.h"

namespace {

void echoArguments(int argc, char** argv) {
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
  if (options.getValue("initValues")) {
    run.initValuesFileName = options.getValue("initValues");
    TSimSettings::isInitParamValues = true;
  }
  run.genotypic = options.getFlag("genotypic");
  run.phased = options.getFlag("phased");
  options.getFlag("header");  // accepted for compatibility; changes nothing
}

// The checks in the order they have always run: their messages appear in this order.
bool evaluateAll(AnyOption& options, TRunOptions& run) {
  if (!evaluateInputFiles(options, run) || !evaluateNumSims(options, run) ||
      !evaluateAscertainment(options))
    return false;
  evaluateOutputFlags(options, run);
  if (!evaluateDnaAsSnp(options)) return false;
  if (options.getFlag("allsites")) TSimSettings::printAllSites = true;
  if (options.getFlag("pooledsfs")) TSimSettings::computePooledSFS = true;
  run.jobs = options.getFlag("jobs");
  if (!evaluateMemory(options)) return false;
  evaluateSpectrumKinds(options);
  if (!evaluateBatchesAndThreads(options)) return false;
  if (options.getFlag("notsyoutput")) OUTPUT_TESSALY = false;
  if (options.getFlag("indgenot")) TSimSettings::generateIndividualGenotypeTable = true;
  if (!evaluateNumBoot(options, run)) return false;
  consoleOutput = !options.getFlag("quiet");
  if (options.getFlag("tree")) TSimSettings::outputTree = true;
  if (!evaluateSeed(options, run)) return false;
  if (options.getFlag("recordMRCA")) TSimSettings::recordMRCAs = true;
  return evaluateLogPrecision(options) && evaluateTimeScan(options) && evaluateFilePresence(run) &&
         evaluateMaximisation(options, run) && evaluateSpectrumLikelihood(options) &&
         evaluateRepetitions(options, run) && evaluateFinalRange(options) &&
         evaluateResetParam(options);
}

}  // namespace

TCommandLineOutcome evaluateCommandLine(AnyOption& options, int argc, char** argv,
                                        TRunOptions& run) {
  echoArguments(argc, argv);
  warnAboutIgnoredArguments(options);
  if (options.getFlag("help")) options.printUsage();
  if (options.getFlag("version")) {
    std::cout << bannerLine() << "\n";
    return TCommandLineOutcome::endSuccess;
  }
  return evaluateAll(options, run) ? TCommandLineOutcome::run : TCommandLineOutcome::endFailure;
}
