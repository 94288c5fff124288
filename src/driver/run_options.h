// TRunOptions: the run values of the command line that stay with the driver (input
// file names, counts, seed, estimation settings), handed on to the run sequence.
#pragma once

#include <sys/time.h>

#include "foundation/my_string.h"
#include "model/run_switches.h"

struct TRunOptions {
  // The run switches every layer below reads (const) for the whole run.
  TRunSwitches switches;

  // --- input files --------------------------------------------------------
  bool isTemplateRun = false;    // -t given (and no -i)
  my_string parameterFileName;   // -i
  my_string templateFileName;    // -t
  my_string definitionFileName;  // -f or -F
  bool hasDefinitionFile = false;
  bool definitionFromEstimation = false;  // -F: complex parameters recomputed from -e
  my_string estimationFileName;           // -e
  bool hasEstimationFile = false;
  my_string initValuesFileName;  // --initValues
  my_string lhoodFileName;       // base/base.lhoods
  my_string paramsFileName;      // template base + ".params" (with -e)

  // --- counts -------------------------------------------------------------
  int numSims = 0;         // -n
  int numParamDraws = 1;   // -E
  int numRepetitions = 1;  // -R
  int numBoot = 0;         // -b

  // --- project-file flags -------------------------------------------------
  bool genotypic = false;  // -g
  bool phased = false;     // -p
  bool jobs = false;       // -j

  // --- seed ---------------------------------------------------------------
  bool seedGiven = false;  // -r; without it the seed comes from the clock
  int seed = 0;            // as given: the run uses its absolute value

  // --- estimation -------------------------------------------------------
  bool maxLikelihood = false;   // -M
  bool classicSearch = false;   // --classic-search
  int numCycles = 20;           // -L
  int minNumCycles = 10;        // -l
  bool minCyclesGiven = false;  // -l was given: the search runs at least that many cycles

  timeval startTime{};  // wall clock at start-up, for the timing messages
};
