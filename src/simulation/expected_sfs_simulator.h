// TExpectedSFSSimulator: the expected spectra of one parameter set of frequency data,
// the branch lengths of many genealogies summed per configuration.  The genealogies run
// in batches, each on its own copy of the deme collection with the batch's generator;
// the sums of the batches are added in batch order, so the result does not depend on
// the number of threads.
#pragma once

#include "coalescent/deme_collection.h"
#include "foundation/global_random.h"
#include "model/sim_settings.h"
#include "sfs/exp_sfs.h"

class TExpectedSFSSimulator {
 public:
  // `settings` (and the run switches it holds) and `generators` (one per batch of the
  // switches) must outlive the simulator.
  TExpectedSFSSimulator(TSimSettings& settings, TBatchGenerators& generators);
  TExpectedSFSSimulator(const TExpectedSFSSimulator&) = delete;
  TExpectedSFSSimulator& operator=(const TExpectedSFSSimulator&) = delete;

  // Creates the accumulators the run asks for on the built collection; false (message
  // written) when they cannot be made.
  bool prepare();
  // Sums numSims genealogies into expSFS (emptied first).  False when a genealogy failed
  // (each failing batch reports it and writes the model to the "_bad.par" file) or a
  // stop was requested; nothing is then left in expSFS.
  bool generateSFSPerSimulationVer2(int numSims);
  // The same computation for a likelihood evaluation of the maximisation: 1 when the
  // spectra of numSims genealogies are in expSFS, 0 otherwise.
  int generateSFSPerSimulationNoRec(int numSims);
  // Empties the accumulators of the active kind (minor-allele when -m, else derived),
  // creating them at the first computation.
  void resetActiveSFS();

  TSimSettings& settings;
  TBatchGenerators& batchGenerators;  // batch b of every computation draws from entry b
  TDemeCollection demeCollection;     // built from the settings by the caller
  TExpectedSFS expSFS;                // the sums of all batches
  int numGenealogies = 0;             // genealogies summed into expSFS
  bool interrupted = false;           // a stop request ended the last computation
  int curEstimationNumber = 0;        // expected-spectrum computations started
};
