// TDataSimulator: the simulated data sets of one parameter set.  It owns the main deme
// collection built from the settings, the merged genetic data of each simulation, one
// worker (a collection copy and its data) per batch, and the observed spectra of the
// simulated data; it runs the batches on the worker threads (or, for simulations of
// one chromosome, several simulations at once) and writes every output of a
// simulation, in simulation order.
#pragma once

#include <array>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

#include "coalescent/deme_collection.h"
#include "foundation/global_random.h"
#include "genetics/batch_data.h"
#include "output/vcf_file.h"
#include "simulation/simulation_streams.h"

class TMRCAReport;
class TNexusTreeFiles;
class TObsSimSFS;
class TSimSettings;

// One simulation merged from its batches, with its open project file, genotype table
// and VCF file. Two of them alternate, so that one simulation's files can be written while
// the next simulation runs.
struct TMergedSimulation {
  TMergedSimulation(const TDemeCollection& main, const TRunSwitches& switches)
      : collection(main), data(collection, switches) {}
  // A copy of the main collection: the merge fills its recombination lists.
  TDemeCollection collection;
  TSiteLists sites;  // the polymorphic sites of the simulation, one list per chromosome
  TBatchData data;   // the merged data of the simulation
  std::ofstream projectFile, genotypeFile;
  TVcfStream vcf;  // written by the batches as they finish their chromosomes
};

// The collection copy and genetic data one batch of chromosomes works on.
struct TBatchWorker {
  explicit TBatchWorker(const TRunSwitches& switches) : data(demes, switches) {}
  TDemeCollection demes;
  TBatchData data;
};

class TDataSimulator {
 public:
  // `settings` and `generators` (one per batch of the run's switches) must outlive the
  // simulator; `streams` seeds the simulations that draw from streams of their own;
  // `trees` and `mrcaReport` (either may be null) receive the genealogies and the MRCA
  // lines when they are asked for.
  TDataSimulator(TSimSettings& settings, TBatchGenerators& generators,
                 const TSimulationStreams& streams, TNexusTreeFiles* trees,
                 TMRCAReport* mrcaReport);
  TDataSimulator(const TDataSimulator&) = delete;
  TDataSimulator& operator=(const TDataSimulator&) = delete;
  ~TDataSimulator();

  // The spectrum accumulators of the model (they take their pools from its demes), and
  // which likelihoods of the simulated spectra are kept: (numBoot + 1) x numSims values
  // per kind by the end of the run; `jobs` (-j) writes each spectrum in its own job
  // directory.  False, with a message, when the spectra cannot be held.
  bool prepareSpectra(int numSims, int numBoot, bool jobs);
  // Runs numSims simulations of every independent chromosome and writes their
  // outputs; false, with failedSimulation set and a message written, when one fails,
  // or with interruptedAfter set when a stop request came.  The batch list names each
  // project file once it is complete.  Simulations of one chromosome draw from streams
  // of their own (TSimulationStreams) and run several at once on the run's threads,
  // unless console output or -j asks for one thread's order; the others draw from the
  // batch generators, in turn.
  bool generateDataPerSimulation(int numSims, int& simCounter, bool genotypic, bool phased,
                                 int numBoot, std::ostream* batchListFile);
  // One simulation: opens its files, runs the batches of chromosomes on the worker
  // threads and merges them into `simulation` in batch order.  `alongside`, when set, runs
  // once on one of the batch threads while the batches run (the writing of the previous
  // simulation's files).  False on a failure or a stop request (see interruptedAfter).
  bool generateTreeAndMutationsMultiThreaded(int simIndex, TMergedSimulation& simulation,
                                             bool genotypic, bool phased,
                                             const std::function<void()>& alongside = {});
  // Site ascertainment, project file, genotype table and spectra of one merged simulation.
  bool writeDataToOutputFiles(int simIndex, TMergedSimulation& simulation, bool genotypic,
                              int numBoot, int numSims);

  TSimSettings& settings;
  TBatchGenerators& batchGenerators;  // batch b of every simulation draws from entry b
  TSimulationStreams streams;         // the streams of simulations that draw their own
  TNexusTreeFiles* trees;
  TMRCAReport* mrcaReport;
  // The main deme collection of the parameter set, built from the settings' records;
  // every batch worker starts each simulation from a copy of it.
  TDemeCollection demeCollection;
  // Simulation n is merged into merged[n % 2]; its files may still be written while
  // simulation n + 1 runs in the other. A run that writes its files in turn has
  // merged[0] alone.
  std::array<std::unique_ptr<TMergedSimulation>, 2> merged;
  std::vector<std::unique_ptr<TBatchWorker>> batchCollections;  // one per batch
  int failedSimulation = -1;  // 0-based index of a failed simulation
  // Simulations completed when a stop request (SIGINT, SIGTERM) ended the parameter set;
  // -1 when none did.  The files of the simulation under way are removed.
  int interruptedAfter = -1;

  // --- observed spectra of the simulated data sets ----------------------------------
  std::shared_ptr<TObsSimSFS> obsSimSFS;  // accumulators, made at the first spectrum
  // Likelihood of replicate r of simulation n at n x (numBoot + 1) + r, for the minor-
  // (or MSFS) and derived-allele (or DSFS) spectra, kept when asked for; the lists grow
  // with the observations scored, so the memory follows the run's progress.
  bool keepMAFLhoods = false, keepDAFLhoods = false;
  std::vector<double> mafLhoods, dafLhoods;
  bool lhoodsComputed = false;      // some simulated spectrum was scored
  bool oneSpectrumPerFile = false;  // -j: every spectrum in its own job directory

 private:
  struct TPendingWrite;
  struct TSimulationSlot;
  using TSlots = std::vector<std::unique_ptr<TSimulationSlot>>;
  // What the writing of a simulation's files needs.
  struct TWriteOptions {
    bool genotypic, phased;
    int numBoot, numSims;
    std::ostream* batchListFile;
  };
  // The trees and MRCA lines of the workers, in batch order; false when a report no
  // longer takes writes.
  bool writeBatchReports(std::vector<std::unique_ptr<TBatchWorker>>& workers);
  // A simulation's files may be written while other simulations run: no console output,
  // whose lines would interleave, and no -j, whose spectra change the working folder.
  bool writesBesideSimulations() const;

  // --- simulations drawing from streams of their own --------------------------------
  bool generateOwnStreamSimulations(int numSims, int& simCounter, bool genotypic, bool phased,
                                    int numBoot, std::ostream* batchListFile);
  // Simulates and merges simulation simIndex in `slot`, its batches on `threads`
  // threads; false on a failure or a stop request.
  bool simulateInSlot(int simIndex, TSimulationSlot& slot, int threads, bool genotypic);
  // Opens, writes and closes the files of the simulation merged in `slot`, and empties
  // it; false (message written) when a file failed.
  bool completeSimulation(int simIndex, TSimulationSlot& slot, bool genotypic, bool phased,
                          int numBoot, int numSims, std::ostream* batchListFile);
  // Empties the merged data of a slot whose simulation simIndex is given up, and removes
  // the files it had started.
  void releaseSlot(TSimulationSlot& slot, int simIndex);
  // Simulations [first, end) one after the other in `slot`.
  bool runSimulationsInTurn(int first, int end, TSimulationSlot& slot, int& simCounter,
                            const TWriteOptions& options);
  // Simulations first .. numSims - 1, one per slot and thread at once, simulation n in
  // slot n % slots.size(); each is written once those before it are.
  bool runSimulationsSideBySide(int first, TSlots& slots, int& simCounter,
                                const TWriteOptions& options);

  // Writes simulation n's outputs, empties its merged data for the next use and names
  // the project file in the batch list; false, with a message, when a file failed.
  bool writeSimulation(int n, TMergedSimulation& simulation, bool genotypic, int numBoot,
                       int numSims, std::ostream* batchListFile);
  // Ends the pending write, if any, doing it now (`write`) when no simulation did: false
  // (failedSimulation set) when its files failed; otherwise it counts in simCounter.
  bool finishWriting(TPendingWrite& pending, int& simCounter, const std::function<void()>& write);
};
