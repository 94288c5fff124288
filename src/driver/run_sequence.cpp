#include "driver/run_sequence.h"

#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>

#include "coalescent/build_deme_collection.h"
#include "driver/run_seed.h"
#include "driver/usage_text.h"
#include "foundation/global_random.h"
#include "foundation/globals.h"
#include "model/sim_settings.h"

namespace {

// The data type of the first block of structure 0 decides the mode of a run.
DataType firstDataType(const TSimSettings& s) {
  if (s.numChromStructures < 1 || s.blocks.empty() || s.blocks[0].GetItemsInContainer() < 1)
    return STANDARD;
  return s.blocks[0][0].dataType;
}

double secondsSince(const timeval& start) {
  timeval now;
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec - start.tv_sec) +
         1e-6 * static_cast<double>(now.tv_usec - start.tv_usec);
}

// Reads the parameter file of iteration k into settings; prints the failure lines.
bool readIteration(TSimSettings& settings, const TRunOptions& run, int k) {
  if (settings.readInputFile(run.parameterFileName, true, k, true, false)) return true;
  std::cerr << "Unable to read file " << run.parameterFileName << std::endl;
  std::cerr << "Unable to read input files. Exit program." << std::endl;
  return false;
}

// SNP ascertainment needs DNA (or frequency) data, a deme of the model, and a
// panel no larger than that deme's sample.
bool checkAscertainment(const TSimSettings& s) {
  if (!TSimSettings::SNPascertainment) return true;
  DataType first = firstDataType(s);
  if (first != DNA && first != FREQ) {
    std::cerr << "\nImpossible to generate ascertained data for non-SNP or non-DNA data types\n";
    TSimSettings::SNPascertainment = false;
    return true;
  }
  int deme = TSimSettings::ascertainedDeme;
  if (deme < 0 || deme >= s.numDemes) {
    std::cerr << "Invalid ascertainment deme (-a " << deme << "): the model of "
              << s.inputFileName << " has demes 0 to " << s.numDemes - 1 << std::endl;
    return false;
  }
  if (TSimSettings::ascertainedSize > s.sampleSizes[deme]) {
    std::cerr << "Invalid ascertainment panel (-A " << TSimSettings::ascertainedSize
              << "): larger than the sample size of deme " << deme << " ("
              << s.sampleSizes[deme] << ") in " << s.inputFileName << std::endl;
    return false;
  }
  return true;
}

// The work of an iteration is chosen by the first block's data type and -M.
bool dispatchMode(const TSimSettings& s, const TRunOptions& run) {
  const char* what = "Simulating data sets";
  if (firstDataType(s) == FREQ)
    what = run.maxLikelihood ? "Parameter estimation" : "Computing expected spectra";
  std::cerr << what << " is not available in this build of orvenna: nothing was simulated"
            << std::endl;
  return false;
}

}  // namespace

int runSequence(TRunOptions& run) {
  if (run.isTemplateRun) {
    std::cerr << "Template runs (-t) are not available in this build of orvenna: nothing was "
                 "simulated"
              << std::endl;
    return 1;
  }
  TSimSettings::parFileName = run.parameterFileName;
  int numIterations = run.numRepetitions < 2 ? 1 : run.numRepetitions;

  uint64_t seed = runSeed(run);
  TRunGenerators generators(seed);
  if (!writeSeedFile(seed)) return 1;

  for (int k = 0; k < numIterations; ++k) {
    TSimSettings settings;
    settings.numIterations = numIterations;
    settings.iteration = k;
    if (!readIteration(settings, run, k)) return 1;
    std::cout << (TSimSettings::isPopGrowthInParFile ? "\nPopulation growth detected in input file\n"
                                                     : "\nNo population growth detected in input file\n");
    if (!buildDemeCollection(settings, settings.demeCollection)) {
      std::cerr << "Unable to build the demes of " << run.parameterFileName << ". Exit program."
                << std::endl;
      return 1;
    }
    settings.demeCollection.random = &generators.master;
    if (!checkAscertainment(settings)) return 1;
    if (!dispatchMode(settings, run)) return 1;
  }
  std::cout << "\nProgram total execution time: " << std::fixed << std::setprecision(3)
            << secondsSince(run.startTime) << " seconds\n"
            << std::endl;
  return 0;
}
