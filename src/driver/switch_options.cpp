// Options that only set run switches: ascertainment, SNP output, memory, spectra,
// batches and threads, bootstraps, seed, logarithm precision and connection scan.
#include <cmath>
#include <cstdint>
#include <iostream>

#include "driver/option_steps.h"
#include "driver/option_values.h"
#include "foundation/global_random.h"
#include "foundation/utilities.h"
#include "model/sim_settings.h"
#include "sfs/afs.h"

namespace {

constexpr int kMaxBatches = 100;
constexpr int kMaxThreads = 100;
constexpr int kMaxLogPrecision = 23;
constexpr int kMinLogPrecision = 10;

}  // namespace

bool evaluateAscertainment(AnyOption& options, TRunSwitches& switches) {
  const char* deme = options.getValue("ascDeme");
  const char* size = options.getValue("ascSize");
  if (deme) {
    if (!wholeNumberInRange("-a", deme, kIntMin, kIntMax, switches.ascertainedDeme)) return false;
    switches.SNPascertainment = true;
  }
  if (size) {
    // A panel size alone would ascertain in no deme at all.
    if (!deme) {
      std::cerr << "Option -A (" << size
                << ") cannot be used without option -a: name the deme where ascertainment is "
                   "performed\n";
      return false;
    }
    if (!wholeNumberInRange("-A", size, kIntMin, kIntMax, switches.ascertainedSize)) return false;
  } else if (deme) {
    switches.ascertainedSize = 2;  // the panel size the usage text promises
  }
  if (options.getFlag("nosingleton")) {
    if (switches.SNPascertainment) {
      std::cerr << "Cannot use \"nosingleton\" flag with ascertained data, sorry. Stopping "
                   "computations ...\n";
      return false;
    }
    switches.noSingleton = true;
  }
  return true;
}

bool evaluateDnaAsSnp(AnyOption& options, TRunSwitches& switches) {
  const char* snps = options.getValue("dnatosnp");
  if (!snps) return true;
  switches.OUTPUT_DNA_AS_SNP = true;
  if (!isInteger(snps)) {
    std::cerr << "Unspecified number of SNPs to output after -s option. Aborting program."
              << "\n";
    options.printUsage();
    return false;
  }
  double value = std::trunc(decimalValue(snps));
  if (value < 1) {
    switches.maxNumSNPs = 0;
    return true;
  }
  return numberInRange("-s", snps, value, kNoLowerBound, kIntMax, switches.maxNumSNPs, true);
}

bool evaluateMemory(AnyOption& options, TRunSwitches& switches) {
  if (const char* keep = options.getValue("keep")) {
    if (!numberInRange("-k", keep, std::floor(decimalValue(keep)), 0, kIntMax,
                       switches.numPolSitesToKeepInMemory))
      return false;
  }
  if (const char* numbers = options.getValue("numRandGen")) {
    if (!numberInRange("-K", numbers, std::floor(decimalValue(numbers)), 1, kIntMax,
                       switches.numRanNumToKeep))
      return false;
  }
  return true;
}

void evaluateSpectrumKinds(AnyOption& options, TRunSwitches& switches) {
  if (options.getFlag("inf")) switches.useInfiniteSiteModel = 1;
  if (options.getFlag("multiSFS") && !switches.computePooledSFS) switches.isMultiSFS = true;
  if (options.getFlag("foldedSFS")) switches.foldedSFS = true;
  if (options.getFlag("dsfs")) {
    switches.compDAF = true;
    if (switches.isMultiSFS && switches.foldedSFS) {
      switches.compMAF = true;
      switches.compDAF = false;
    }
  }
  if (options.getFlag("msfs")) {
    switches.compMAF = true;
    if (switches.foldedSFS && !switches.isMultiSFS) {
      switches.compMAF = false;
      switches.compDAF = true;
    }
  }
}

bool evaluateBatchesAndThreads(AnyOption& options, TRunSwitches& switches) {
  if (const char* batches = options.getValue("numBatches")) {
    if (!isInteger(batches)) {
      std::cerr << "Invalid number of batches (" << batches << "), setting it to default value of "
                << switches.numBatches << ")\n";
    } else {
      int value = 0;
      if (!wholeNumberInRange("-B", batches, 0, kIntMax, value)) return false;
      if (value == 0) {
        std::cerr << "Chosen no. of batches is zero, setting it to 1\n";
        value = 1;
      } else if (value > kMaxBatches) {
        std::cerr << "Chosen no. of batches (" << value
                  << ") is too large, setting it to maximum allowed value of " << kMaxBatches
                  << "\n";
        value = kMaxBatches;
      }
      switches.numBatches = value;
    }
  }
  const char* cores = options.getValue("cores");
  if (!cores) return true;
  if (!isInteger(cores)) {
    switches.numThreads = 1;
  } else {
    if (!wholeNumberInRange("-c", cores, 0, kIntMax, switches.numThreads)) return false;
    if (switches.numThreads > kMaxThreads) {
      switches.numThreads = kMaxThreads;
      std::cerr << "Adjusting number of threads (" << kMaxThreads << ") to number maximum allowed ("
                << kMaxThreads << ")\n";
    }
  }
  if (switches.numBatches < switches.numThreads) {
    switches.numThreads = switches.numBatches;
    std::cerr << "Adjusting number of threads (" << switches.numBatches
              << ") to number of defined  batches (" << switches.numBatches << ")\n";
  }
  return true;
}

bool evaluateNumBoot(AnyOption& options, TRunOptions& run) {
  const char* boot = options.getValue("numboot");
  return !boot || wholeNumberInRange("-b", boot, 0, kIntMax, run.numBoot);
}

bool evaluateSeed(AnyOption& options, TRunOptions& run) {
  const char* seed = options.getValue("seed");
  if (!seed) return true;
  // The run takes the seed's absolute value, which -2147483648 does not have as an int.
  if (!wholeNumberInRange("-r", seed, -kIntMax, kIntMax, run.seed)) return false;
  run.seedGiven = true;
  return true;
}

bool evaluateLogPrecision(AnyOption& options, TRunSwitches& switches) {
  const char* precision = options.getValue("logprecision");
  if (!precision || !isInteger(precision)) return true;
  int value = 0;
  if (!wholeNumberInRange("--logprecision", precision, kIntMin, kIntMax, value)) return false;
  // Read as unsigned, a negative value is far too high.
  uint32_t bits = static_cast<uint32_t>(value);
  if (bits > static_cast<uint32_t>(kMaxLogPrecision)) {
    std::cerr << "precision bit for log computation value is too high ( " << bits
              << "), resetting it to max value of " << kMaxLogPrecision << "\n";
    switches.logPrecision = kMaxLogPrecision;
  } else if (bits < static_cast<uint32_t>(kMinLogPrecision)) {
    std::cerr << "precision bit for log computation value is too low ( " << bits
              << "), resetting it to min value of " << kMinLogPrecision << "\n";
    switches.logPrecision = kMinLogPrecision;
  } else {
    std::cout << "Setting precision bit for log computation to " << bits << "\n";
    switches.logPrecision = value;
  }
  return true;
}

bool evaluateTimeScan(AnyOption& options, TRunSwitches& switches) {
  const char* step = options.getValue("timeScan");
  if (!step) return true;
  if (!isInteger(step)) {
    std::cerr << "Invalid value for timeScan (" << step
              << "), resetting it to default value of 50\n";
    return true;
  }
  // The connection scan advances by this step: zero or less would never end.
  return wholeNumberInRange("--timeScan", step, 1, kIntMax, switches.timeScan);
}
