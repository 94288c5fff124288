// TDemeCollection: the whole demographic model of one simulation (demes, events,
// migration state, the genealogy being built) and the coalescent engine that runs on it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <string>
#include <vector>

#include "coalescent/deme.h"
#include "coalescent/tree.h"
#include "foundation/array_as_vector.h"
#include "foundation/global_random.h"
#include "foundation/sorted_array.h"
#include "genetics/polym_site_info.h"
#include "model/block.h"
#include "model/historical_event.h"
#include "model/migration_matrix.h"

class TSimSettings;

class TDemeCollection {
 public:
  // Internal time unit in generations: times are stored divided by it, sizes
  // divided by it and migration rates multiplied by it.
  static constexpr double CTTimeUnit = 1000000.0;

  // Results of buildTreeNoRecContinousTime.
  static constexpr int kMRCAFound = 1;
  static constexpr int kNotConverged = 0;  // step limit reached, or nothing can happen any more
  static constexpr int kNoRoot = -1;       // fewer than two genes: nothing to build
  // A model error found while simulating (a deme dying while it holds lineages, a sample
  // taken from or migrants sent to a deme of size 0): message written, the run must end
  // with status 1.
  static constexpr int kDemeExtinct = std::numeric_limits<int>::min();
  // A state the engine must never reach (see failBrokenState): message written, the run
  // must end with status 1.
  static constexpr int kBrokenState = std::numeric_limits<int>::min() + 1;
  static constexpr int kMaxSteps = 1000000;
  static constexpr double kNoCandidate = 3.4028234663852886e38;  // largest float
  static constexpr double kMinGrowthRate = 1e-11;

  // Called at the top of every step of the coalescent loop when set (tests).
  using TStepHook = void (*)(const TDemeCollection& c, void* context);

  TDemeCollection() = default;
  // A copy is independent: own demes, events, lists and nodes, every node link
  // translated into its own tree.  The generator and matrices stay shared (not owned).
  TDemeCollection(const TDemeCollection& other) { copyFrom(other); }
  TDemeCollection& operator=(const TDemeCollection& other) {
    if (this != &other) copyFrom(other);
    return *this;
  }

  // --- model set-up (once per parameter set, in this order) --------------------
  int create_demes(const MY_TArrayAsVector<TMigrationMatrix>* matrices);
  bool initialize_deme_size(const MY_TArrayAsVector<int64_t>& sizes);
  bool initialize_growth_rates(const MY_TArrayAsVector<double>& rates);
  bool initialize_events(const MY_TSArrayAsVector<THistoricalEvent>& modelEvents);
  bool initialize_samp_size(const MY_TArrayAsVector<int>& sizes);
  bool initialize_sample_ages(const MY_TArrayAsVector<double>& ages);
  bool initialize_inbreeding_coefficients(const MY_TArrayAsVector<double>& coefs);
  // invNChoose2 covers samples of up to n genes (the table only grows).
  void calcInvNChoose2(int n);
  int count_all_lineages() const;
  // initSizeCT = demeSize / CTTimeUnit; a deme of size 0 is dead at time 0.
  void initialize_scaled_sizes();
  void rescaleEventsCT();
  // Tips of a genealogy without recombination, deme after deme in sample order.
  bool create_lineagesNoRec(const MY_TArrayAsVector<int>& sampleSizes, int64_t numSites);

  // --- per simulation ------------------------------------------------------------
  void reset(const MY_TArrayAsVector<int64_t>& sizes, const MY_TArrayAsVector<double>& rates);
  void resetInitSinkDemes();
  int findGrowingDemes();
  // Sizes of growing demes brought up to time t; false when a deme holding lineages died.
  bool adjustDemeSizesCT(double t);

  // --- migration rates -----------------------------------------------------------
  void buildEmigrProbaListForAllDemes(bool initial);
  bool resetMigrProbaInAllDemes();
  bool computeMigrProbaPerActiveDeme();
  // Every deme's rate from its list (alive sinks only); returns totMigrProbaCT > 0.
  bool recomputeAllMigrProba();
  bool updateMigrProbaPerActiveDemeToDeadDeme(int deadDeme);
  void changeMigrMatrix(int index);
  // isMigration after a recomputation that found some positive rate or none: stays
  // false after a nomig event until a change of matrix.
  void setMigrationFromRates(bool anyRate) { isMigration = anyRate && !migrationStopped; }

  // --- genealogy ---------------------------------------------------------------
  // kMRCAFound, kNotConverged, kNoRoot, kDemeExtinct or kBrokenState (above).
  int buildTreeNoRecContinousTime();
  // Applies event `index` at time t (time units); 0 when it activated a sample with
  // inbreeding that made no coalescence, else 1.
  int implementEventCT(int index, double t);

  // --- deme life ---------------------------------------------------------------
  // Size 0: the deme dies (an error stops the genealogy when it holds lineages).
  bool killDeme(int d);
  void reviveDeme(int d, double newSizeCT);

  // --- errors while a genealogy is built ---------------------------------------
  // Each writes its message once (process-wide critical section) and stops the
  // genealogy: the loop returns kDemeExtinct or kBrokenState at its next check.
  // A model error: the message is the given text.
  void failModel(const std::string& message);
  // A state that must never happen (a corrupted index, a lineage in no list, a
  // position out of range): "Internal error of the coalescent engine: <what>".  These
  // cheap checks are always on; the full consistency check below, which costs a walk
  // over every deme and node, is for tests and debugging only.
  void failBrokenState(const std::string& what);
  bool stopped() const { return extinctionError || brokenState; }

  // Lists, positions, counts, alive flags, rates and the tree agree; on failure the
  // first broken rule is written into *why.
  bool checkInvariants(std::string* why = nullptr) const;

  // Deviates from the generator's batches: a uniform in [0, 1], and an exponential of
  // mean 1 as minus a stored logarithm of a uniform (never negative).
  double uniform() { return random->NormalizedFlatDistributionValue(); }
  double exponential() {
    const float logU = random->logNormalizedFlatDistributionValue();
    return logU < 0 ? -static_cast<double>(logU) : 0.0;
  }

  // --- data ------------------------------------------------------------------------
  std::vector<TDeme> demes;  // index = demeId
  int numDemes = 0;
  std::vector<THistoricalEvent> events;  // own copy, ascending timeCT, ties in model order
  int numEvents = 0;
  bool eventsRescaled = false;
  const MY_TArrayAsVector<TMigrationMatrix>* migrMatrices = nullptr;  // not owned
  int curMigrMatrixIndex = 0;
  const TMigrationMatrix* curMigrMatrix = nullptr;  // not owned
  bool isMigration = true;                          // some lineage can migrate now
  bool migrationStopped = false;                    // a nomig event was applied
  double totMigrProbaCT = 0;                        // sum over demes of numLineages x migrProbaCT
  GlobalRandom* random = nullptr;                   // the thread's generator, not owned
  int numRemainingLineages = 0;  // lineages not coalesced yet, dated samples included
  int numDormantTips = 0;        // tips of dated samples not activated yet
  int numActiveDemes = 0;        // demes holding lineages ...
  std::vector<int> activeDemes;  // ... their ids, in no particular order
  int numGrowingDemes = 0;
  std::vector<int> growingDemes;    // ids of demes with noGrowth false
  std::vector<int> growingDemePos;  // slot in growingDemes, -1 if not growing
  double lastSizeUpdateTime = 0;    // time at which growing sizes were last updated
  TTree tree;
  // invNChoose2[k] = 1 / (k(k-1)/2), 0 for k < 2; 3n + 1 entries for the largest sample
  // n given to calcInvNChoose2.  Each collection owns its table, so no other model set
  // up meanwhile can move it under a running genealogy.
  std::vector<double> invNChoose2;
  int64_t numSites = 0;           // sites of the chromosome being simulated
  bool extinctionError = false;   // a model error stopped the genealogy (failModel)
  bool brokenState = false;       // an impossible state stopped it (failBrokenState)
  bool sinkListsChanged = false;  // sinkDemes differ from initSinkDemes
  bool hasInbreeding = false;     // some deme has F > 0
  TStepHook stepHook = nullptr;
  void* stepHookContext = nullptr;

  // --- genetic data of the current simulation ---------------------------------------
  // Polymorphic sites of every chromosome of the simulation, one list per chromosome;
  // a batch only touches the lists of its own chromosomes.
  static inline std::vector<MY_TArrayAsVector<TPolymSiteInfo>> polSitesInfo;
  MY_TArrayAsVector<TPolymSiteInfo>* curPolSitesInfo = nullptr;  // list of curChrom
  int curChrom = 0;                   // chromosome being simulated
  int batchIndex = 0;                 // batch this collection works for
  int64_t numMutsInSegment = 0;       // mutations placed on the current chromosome/segment
  double curTreeLength = 0;           // last tree length used for DNA placement
  int minMicrosatState = 0;           // bounds of the current microsatellite block
  int maxMicrosatState = 0;
  MY_TArrayAsVector<int> ascertainedSites;  // global indices of ascertained sites
  std::vector<int64_t> chromNumSites;       // per chromosome: number of sites
  std::vector<int64_t> chromNumPolymSites;  // per chromosome: number of polymorphic sites
  int64_t totNumSites = 0;                  // over the chromosomes simulated or merged
  int64_t totNumPolymSites = 0;
  int flushCount = 0;          // flushes to temporary files of the current chromosome
  bool usesTempFiles = false;  // this simulation's data went to temporary files
  double ascTreeLength = 0;    // length (time units) of the branches leading to the panel

  // --- batches of chromosomes (defined in the genetics library) ---------------------
  // This collection becomes a worker copy of `main` for one simulation.
  void copyEssentialStuffForSimulGeneticDataInThreads(const TDemeCollection& main);
  // Chromosomes [first, end) of one batch: genealogy, mutations, locus matrices (or
  // temporary files), and the kept MRCA lines and trees when they are asked for.
  bool simulateIndependentChroms(int simIndex, int first, int end, const TSimSettings& settings);
  // Moves the results of a batch holding chromosomes [first, end) into this collection:
  // into its temporary files when usesTempFiles was set before the first merge of the
  // simulation (some batch wrote files), else into its locus matrices.
  void collectSimulatedDataInBatch(TDemeCollection& batch, int first, int end);

  // --- locus storage (defined in the genetics library) ------------------------------
  // Every sampled deme's locus list emptied, with room for n chromosomes.
  void ReserveLoci(int n);
  // One locus matrix per sampled deme from the states the genealogy holds.
  void writeLocusDataToArrayNew();
  // Every deme's locus matrices freed.
  void flushLoci();

  // --- mutation placement (defined in the genetics library) ---------------------------
  // Every placement returns false, with a message, when the run must stop (no
  // genealogy); the number of mutations placed goes to numMuts.
  // Every block of a non-recombining chromosome (structure s, chromosome c) on the
  // current genealogy; numMutsInSegment (zeroed by the caller) receives the total.
  bool sprinkleMutationsNoRec(const TSimSettings& settings, int s, int c);
  // DNA sites [first, end) on a genealogy of length treeLength (time units); the
  // mutations are also added to numMutsInSegment.
  bool sprinkleDNAMutationsNoRec(int64_t first, int64_t end, double mutRate, double transitionRate,
                                 double treeLength, int64_t& numMuts);
  // The whole block, on the current genealogy's length (kept in curTreeLength).
  bool sprinkleDNAMutationsNoRec(const TBlock& block, int64_t& numMuts);
  // Every site of a MICROSAT or STANDARD block (also added to numMutsInSegment).
  bool sprinkleMicrosatMutationsNoRec(const TBlock& block, int64_t& numMuts);
  bool sprinkleStandardMutationsNoRec(const TBlock& block, int64_t& numMuts);
  // Places one of the per-site models above on every site of a block.
  using TSiteMutator = bool (TDemeCollection::*)(int64_t pos, const TBlock& block, int64_t& numMuts);
  bool sprinkleEverySiteNoRec(TSiteMutator perSite, const TBlock& block, int64_t& numMuts);
  // The single site `pos` of such a block (the caller adds numMuts to numMutsInSegment).
  bool sprinkleMicrosatMutationsRec(int64_t pos, const TBlock& block, int64_t& numMuts);
  bool sprinkleStandardMutationsRec(int64_t pos, const TBlock& block, int64_t& numMuts);
  // minMicrosatState and maxMicrosatState for a range of R allele sizes; false (both
  // bounds 0) when R gives no constraint.
  bool setMicrosatBounds(int rangeConstraint);
  // Records a new site at the root (state 0) and in the current site list; when the
  // nodes already hold numPolSitesToKeepInMemory states (non-zero), they are first
  // flushed to the temporary files (writePolymLociToTempFiles) and emptied.
  bool openPolymSite(int64_t position, DataType type);

  // The subtree below `top` laid out for DNA placement (walkNodes, walkSums, walkEnds).
  void buildWalkOrder(TNode* top);
  // Appends one site's states to every node of the walk order but its top (which holds
  // its own already): the top's state, mutated by the sorted hit points (time units
  // along walkSums); returns the number of hits placed.
  int64_t applyDNAHits(const double* hitPoints, int numHits, double transitionRate);

  // Scratch of DNA placement, reused from stretch to stretch (never copied).
  std::vector<int64_t> mutPositions;
  std::vector<double> hitPoints;
  std::vector<TNode*> walkNodes;  // parents first: a node, its desc1 subtree, its desc2 subtree
  std::vector<double> walkSums;   // running sum of branch lengths up to each node's own
  std::vector<int> walkEnds;      // one past the last walk position of each node's subtree

  // --- polymorphic-site store in temporary files (defined in the genetics library) --
  // Beyond numPolSitesToKeepInMemory states per node, the sampled genes' states go to
  // one file per gene in this batch's directory.  Once a batch has written there, every
  // chromosome it finishes goes there too, so each file keeps chromosome order.
  // One flush: the states held in memory from column numPolSitesToKeepInMemory x
  // flushCount of the current site list are appended to the files; the first flush of
  // a simulation truncates the files and first writes the chromosomes this batch had
  // captured into locus matrices (which are then freed).
  void writePolymLociToTempFiles();
  // Deletes this collection's temporary files and their directory; clears usesTempFiles.
  void removeTempFiles();
  // Merge of a batch into the main collection when the simulation's data go to the
  // main directory's files: the batch's files, or its locus matrices as text, are
  // appended in chromosome order (the first batch merged truncates the files).
  void appendBatchToTempFiles(TDemeCollection& batch);
  int storeFirstChrom = 0;  // chromosome of this batch's first locus matrix

  // --- reports of a batch, kept until its merge writes them in chromosome order -----
  std::string trueTreesText;  // NEXUS tree lines, branch lengths in generations
  std::string mutTreesText;   // the same trees, branch lengths in mutations
  std::string mrcaText;       // lines of the MRCA report
  int treeCounter = 0;        // trees written for the current chromosome

  // --- output of the simulated data (writers in the output library) ---------------
  // All samples of the project file.
  bool writeDataToTessalyFile(std::ostream& out, bool genotypic, const TSimSettings& s) const;
  void write_group_section_to_Tessaly_file(std::ostream& out) const;
  // Rows of the individual genotype table.
  bool writeGenotypeTable(std::ostream& out, bool genotypic, const TSimSettings& s) const;
  // All samples of the project file from the temporary files of this collection's
  // directory (written by writeDataToTessalyFile when the data are there); false, with
  // a message, when a file is missing or does not hold the simulation's sites.
  // The sites shown are never ascertained.
  bool writeLociToTessalyFileFromTempFiles(std::ostream& out, bool genotypic,
                                           const TSimSettings& s) const;
  // Site report at the head of a project file.
  void writePolSiteInfo(std::ostream& out, int numChroms) const;
  // The same with the ascertained part written or not whatever the switch says.
  void writePolSiteInfo(std::ostream& out, int numChroms, bool ascertained) const;

 private:
  // Every member must be copied here (node links translated to the own tree).
  void copyFrom(const TDemeCollection& other);
  bool startGenealogy();
  bool processEventGroup(int& nextEvent, double& t);
  void applyMigrants(const THistoricalEvent& e, TDeme& source, TDeme& sink);
  void applyResize(const THistoricalEvent& e, TDeme& sink);
  void activateSample(const THistoricalEvent& e, double t);
  double growingWaitingTime(const TDeme& d, double t, double c);
  bool performMigration(double t);
  void reportNonConvergence(int steps, double t, int nextEvent, bool stepLimit) const;
  void reportExtinction(int d);
};
