/*
 * Gives the run its seed, records it in seed.txt and seeds the master and batch generators from
 * separate streams of it.
 */
#include "driver/run_seed.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "model/sim_settings.h"

uint64_t runSeed(const TRunOptions& run) {
  // The cast to long long comes before llabs, so the absolute value of any int fits: -r -42 gives
  // 42.
  if (run.seedGiven) return static_cast<uint64_t>(std::llabs(static_cast<long long>(run.seed)));
  timeval now;
  gettimeofday(&now, nullptr);
  uint64_t mixed = static_cast<uint64_t>(getpid()) ^ static_cast<uint64_t>(now.tv_sec) ^
                   static_cast<uint64_t>(now.tv_usec);
  // A clock-based seed always lies in 0..999999.
  return mixed % 1000000;
}

bool writeSeedFile(uint64_t seed) {
  std::ofstream file("seed.txt", std::ios::trunc);
  file << "Random generator seed :" << seed << "\n";
  file.close();
  // The stream is checked after close, so a failure while writing or flushing is caught.
  if (!file) {
    std::cerr << "Unable to write file seed.txt in the current directory" << std::endl;
    return false;
  }
  std::cout << "\nRandom generator seed : " << seed << "\n";
  return true;
}

// Batch k and the master get seeds from separate streams of the run seed, so runs
// with consecutive seeds share no random stream.
TRunGenerators::TRunGenerators(uint64_t seed, const TRunSwitches& switches) {
  GlobalRandom::initializeLookUpTables(switches.logPrecision);
  master.InitializeGenerator(deriveStreamSeed(seed, 0), switches.numRanNumToKeep);
  // A negative batch count leaves no batch generators instead of an oversized resize.
  batches.resize(static_cast<std::size_t>(std::max(switches.numBatches, 0)));
  for (std::size_t k = 0; k < batches.size(); ++k)
    batches[k].InitializeGenerator(deriveStreamSeed(seed, static_cast<uint64_t>(k) + 1),
                                   switches.numRanNumToKeep);
}
