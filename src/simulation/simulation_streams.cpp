/*
 * Numbers the streams of each simulation in blocks of max(numBatches, 1) starting from 1, and
 * seeds generators with deriveStreamSeed of the run seed and that number.
 */
#include "simulation/simulation_streams.h"

#include <algorithm>

uint64_t TSimulationStreams::stream(long long simulation, int batch) const {
  // With numBatches 4, simulation 2 batch 1 is stream 1 + 2 × 4 + 1 = 11.
  return 1 + static_cast<uint64_t>(simulation) * static_cast<uint64_t>(std::max(numBatches, 1)) +
         static_cast<uint64_t>(batch);
}

void TSimulationStreams::seed(GlobalRandom& generator, long long simIndex) const {
  generator.InitializeGenerator(deriveStreamSeed(runSeed, stream(firstSimulation + simIndex, 0)),
                                batchLength);
}

void TSimulationStreams::moveOn(TBatchGenerators& runGenerators, int numSims) const {
  for (std::size_t b = 0; b < runGenerators.size(); ++b)
    runGenerators[b].InitializeGenerator(
        deriveStreamSeed(runSeed, stream(firstSimulation + numSims, static_cast<int>(b))),
        batchLength);
}
