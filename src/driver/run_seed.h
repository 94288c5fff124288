// The run's seed and its generators: the seed from -r or the clock, "seed.txt", and
// the master and batch generators seeded from independent streams of that seed.
#pragma once

#include <cstdint>

#include "driver/run_options.h"
#include "foundation/global_random.h"

// |-r| when given, else (pid ^ seconds ^ microseconds) mod 1000000.
uint64_t runSeed(const TRunOptions& run);

// Writes "seed.txt" in the current directory and announces the seed on standard output.
bool writeSeedFile(uint64_t seed);

// The generators of a run: the master (stream 0: template draws, the main collection)
// and one generator per batch (stream k + 1), handed to the data and expected-spectra
// simulators.  The constructor also builds the logarithm tables, which stay after the
// run: they belong to GlobalRandom::logTables(), which outlives every run.
class TRunGenerators {
 public:
  TRunGenerators(uint64_t seed, const TRunSwitches& switches);
  TRunGenerators(const TRunGenerators&) = delete;
  TRunGenerators& operator=(const TRunGenerators&) = delete;

  GlobalRandom master;
  TBatchGenerators batches;  // switches.numBatches generators, batch k at entry k
};
