// Options that only set run switches: ascertainment, SNP output, memory, spectra,
// batches and threads, bootstraps, seed, logarithm precision and connection scan.
#include <iostream>

#include "driver/option_steps.h"
#include "driver/option_values.h"
#include "foundation/global_random.h"
#include "model/sim_settings.h"
#include "sfs/afs.h"

namespace {

// Batch and thread counts above these caps are lowered to them with a message rather than
// rejected.
constexpr int kMaxBatches = 100;
constexpr int kMaxThreads = 100;
// A log precision outside [kMinLogPrecision, kMaxLogPrecision] is clamped to the nearer bound, not
// refused.
constexpr int kMaxLogPrecision = 23;
constexpr int kMinLogPrecision = 10;

}  // namespace

// -a turns ascertainment on and -A only sizes its panel, so -A alone is an error, while -a alone
// gets a panel of 2. The nosingleton check comes after both, so it refuses the flag whatever order
// the options were typed in.
bool evaluateAscertainment(AnyOption& options, TRunSwitches& switches) {
  const char* deme = options.getValue("ascDeme");
  const char* size = options.getValue("ascSize");
  if (deme) {
    // A deme index; whether the model has that deme is only known once it is read.
    if (!wholeNumberInRange("-a", deme, 0, kIntMax, switches.ascertainedDeme)) return false;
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
    if (!wholeNumberInRange("-A", size, 1, kIntMax, switches.ascertainedSize)) return false;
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

// -s switches DNA-as-SNP output on before its number is checked, so the switch stays set even when
// the function then fails. Text that is not a number prints the usage; a whole number below 1
// means no limit, and one from 1 up is stored as the maximum.
bool evaluateDnaAsSnp(AnyOption& options, TRunSwitches& switches) {
  const char* snps = options.getValue("dnatosnp");
  if (!snps) return true;
  switches.OUTPUT_DNA_AS_SNP = true;
  if (!readNumberText(snps).isNumber) {
    std::cerr << "Unspecified number of SNPs to output after -s option. Aborting program."
              << "\n";
    options.printUsage();
    return false;
  }
  double value = 0;
  if (!readWholeNumber("-s", snps, value)) return false;
  // For example -s 0 stores 0 here, the same value any other whole number below 1 gives.
  if (value < 1) {
    switches.maxNumSNPs = 0;  // every SNP
    return true;
  }
  return numberInRange("-s", snps, value, 1, kIntMax, switches.maxNumSNPs);
}

// Both counts are rounded down before the range check; -k may be 0 but -K must reach 1, and an
// absent option leaves its switch as it was.
bool evaluateMemory(AnyOption& options, TRunSwitches& switches) {
  const char* keep = options.getValue("keep");
  if (keep && !roundedNumberInRange("-k", keep, TRounding::floor, 0, kIntMax,
                                    switches.numPolSitesToKeepInMemory))
    return false;
  const char* numbers = options.getValue("numRandGen");
  return !numbers || roundedNumberInRange("-K", numbers, TRounding::floor, 1, kIntMax,
                                          switches.numRanNumToKeep);
}

// The checks read what earlier ones set: -u is ignored when computePooledSFS is already set, so
// the pooled-SFS option has to be evaluated before this, and -d and -m depend on foldedSFS and
// isMultiSFS being set first.
void evaluateSpectrumKinds(AnyOption& options, TRunSwitches& switches) {
  if (options.getFlag("inf")) switches.useInfiniteSiteModel = 1;
  if (options.getFlag("multiSFS") && !switches.computePooledSFS) switches.isMultiSFS = true;
  if (options.getFlag("foldedSFS")) switches.foldedSFS = true;
  // Traced with --foldedSFS and no -u: -d sets compDAF, then -m sets compMAF and clears it again,
  // leaving the DAF spectrum only; with -u as well, -d and -m both end at compMAF alone.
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
    double value = 0;
    if (!readWholeNumber("-B", batches, value)) return false;
    // -B 0 becomes 1 and anything over kMaxBatches becomes kMaxBatches, both with a message; the
    // last branch is left with values below 0 and from 1 to kMaxBatches.
    if (value == 0) {
      std::cerr << "Chosen no. of batches is zero, setting it to 1\n";
      switches.numBatches = 1;
    } else if (value > kMaxBatches) {
      std::cerr << "Chosen no. of batches (" << batches
                << ") is too large, setting it to maximum allowed value of " << kMaxBatches << "\n";
      switches.numBatches = kMaxBatches;
    } else if (!numberInRange("-B", batches, value, 0, kMaxBatches, switches.numBatches)) {
      return false;
    }
  }
  const char* cores = options.getValue("cores");
  if (!cores) return true;
  double value = 0;
  if (!readWholeNumber("-c", cores, value)) return false;
  if (value > kMaxThreads) {
    switches.numThreads = kMaxThreads;
    std::cerr << "Adjusting number of threads (" << kMaxThreads << ") to number maximum allowed ("
              << kMaxThreads << ")\n";
  } else if (!numberInRange("-c", cores, value, 0, kMaxThreads, switches.numThreads)) {
    return false;
  }
  // Threads are capped by the batch count only when -c is given, using numBatches as set above or
  // as it stood before; -c 0 is never raised by this. E.g. -c 16 -B 8 runs 8 threads.
  if (switches.numBatches < switches.numThreads) {
    switches.numThreads = switches.numBatches;
    std::cerr << "Adjusting number of threads (" << switches.numBatches
              << ") to number of defined  batches (" << switches.numBatches << ")\n";
  }
  return true;
}

bool evaluateNumBoot(AnyOption& options, TRunOptions& run) {
  const char* boot = options.getValue("numboot");
  // -b accepts 0 and up; without it numBoot keeps its value.
  return !boot || wholeNumberInRange("-b", boot, 0, kIntMax, run.numBoot);
}

bool evaluateSeed(AnyOption& options, TRunOptions& run) {
  const char* seed = options.getValue("seed");
  if (!seed) return true;
  // The run takes the seed's absolute value, which -2147483648 does not have as an int.
  if (!wholeNumberInRange("-r", seed, -kIntMax, kIntMax, run.seed)) return false;
  // seedGiven is set only once the value has passed its range check.
  run.seedGiven = true;
  return true;
}

bool evaluateLogPrecision(AnyOption& options, TRunSwitches& switches) {
  const char* precision = options.getValue("logprecision");
  if (!precision) return true;
  double value = 0;
  if (!readWholeNumber("--logprecision", precision, value)) return false;
  // Out-of-range values are named as given, a negative one included.
  if (value > kMaxLogPrecision) {
    std::cerr << "precision bit for log computation value is too high ( " << precision
              << "), resetting it to max value of " << kMaxLogPrecision << "\n";
    switches.logPrecision = kMaxLogPrecision;
  } else if (value < kMinLogPrecision) {
    std::cerr << "precision bit for log computation value is too low ( " << precision
              << "), resetting it to min value of " << kMinLogPrecision << "\n";
    switches.logPrecision = kMinLogPrecision;
  } else {
    switches.logPrecision = static_cast<int>(value);
    std::cout << "Setting precision bit for log computation to " << switches.logPrecision << "\n";
  }
  return true;
}

bool evaluateTimeScan(AnyOption& options, TRunSwitches& switches) {
  const char* step = options.getValue("timeScan");
  // The connection scan advances by this step: zero or less would never end.
  return !step || wholeNumberInRange("--timeScan", step, 1, kIntMax, switches.timeScan);
}
