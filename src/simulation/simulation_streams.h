// TSimulationStreams: the random streams of simulations that each draw from their own,
// so that they can run side by side and still draw what they would one after another.
#pragma once

#include <cstdint>

#include "foundation/global_random.h"

// A parameter set of several simulations of one chromosome each gives every simulation
// its own stream: simulation g of the run (counting the simulations of every parameter
// set in order) draws from stream 1 + g x numBatches of the run seed.  The run's batch
// generators hold streams 1 .. numBatches, so the run's first simulation draws what
// batch 0 would have drawn, and no two simulations, nor a simulation and a batch
// generator, share a stream.  Other parameter sets draw from the run's batch
// generators, which go on from one simulation to the next.
struct TSimulationStreams {
  uint64_t runSeed = 0;
  int numBatches = 1;                                   // the run's batches (-B)
  int batchLength = GlobalRandom::kDefaultBatchLength;  // deviates per batch (-K)
  long long firstSimulation = 0;  // run-wide number of the parameter set's first simulation

  // Whether the simulations of a parameter set draw from streams of their own.
  static bool ownStreams(int numChroms, int numSims) { return numChroms == 1 && numSims > 1; }
  // Seeds `generator` with the stream of simulation simIndex (from 0) of the parameter
  // set.
  void seed(GlobalRandom& generator, long long simIndex) const;
  // Seeds the run's batch generators with the streams that follow the parameter set's
  // numSims simulations, so that a later parameter set drawing from them shares no
  // stream with this one.
  void moveOn(TBatchGenerators& runGenerators, int numSims) const;

 private:
  uint64_t stream(long long simulation, int batch) const;
};
