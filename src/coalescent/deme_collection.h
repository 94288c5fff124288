// TDemeCollection: the whole demographic model of one simulation (demes, events,
// migration state, the genealogy being built) and the coalescent engine that runs on it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "coalescent/closed_groups.h"
#include "coalescent/coalescence_observer.h"
#include "coalescent/deme.h"
#include "coalescent/emigration_orders.h"
#include "coalescent/recombination_records.h"
#include "coalescent/tree.h"
#include "foundation/array_as_vector.h"
#include "foundation/global_random.h"
#include "foundation/sorted_array.h"
#include "model/block.h"
#include "model/historical_event.h"
#include "model/migration_matrix.h"
#include "model/time_unit.h"

class TDemeCollection;
class TMessageTally;
class TSimSettings;

// The whole state of a deme collection as plain members: a collection copies it as one
// value and then points its lineage lists into its own tree (TDemeCollection's copy),
// so a member added here can never be forgotten by the copy.
struct TDemeCollectionState {
  // Called at the top of every step of the coalescent loop when set (tests).
  using TStepHook = void (*)(const TDemeCollection& c, void* context);
  // Default of the step guard (maxSteps), far beyond any model simulated in useful
  // time: two demes of 10^6 copies exchanging 20% migrants every generation take about
  // 2 million steps a genealogy, and at 60 ns a step or more the guard stops a
  // genealogy only after hours.
  static constexpr int64_t kMaxSteps = 100000000000;

  std::vector<TDeme> demes;  // index = demeId
  int numDemes = 0;
  std::vector<THistoricalEvent> events;  // own copy, ascending timeCT, ties in model order
  int numEvents = 0;
  bool eventsRescaled = false;
  const MY_TArrayAsVector<TMigrationMatrix>* migrMatrices = nullptr;  // not owned
  int curMigrMatrixIndex = 0;
  const TMigrationMatrix* curMigrMatrix = nullptr;  // not owned
  // The demes' destinations under each matrix, built with the demes and shared by
  // every copy of the collection (read only).
  std::shared_ptr<const TEmigrationOrders> emigrationOrders;
  // demes[d].isAlive for every deme, packed: the walks over emigration lists read it for
  // every destination (set together through setAlive).
  std::vector<char> demeAlive;
  bool isMigration = true;         // some lineage can migrate now
  bool migrationStopped = false;   // a nomig event was applied
  double totMigrProbaCT = 0;       // sum over demes of numLineages x migrProbaCT
  GlobalRandom* random = nullptr;  // the thread's generator, not owned
  int numRemainingLineages = 0;    // lineages not coalesced yet, dated samples included
  int numDormantTips = 0;          // tips of dated samples not activated yet
  int numActiveDemes = 0;          // demes holding lineages ...
  std::vector<int> activeDemes;    // ... their ids, in no particular order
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
  bool sinkListsChanged = false;  // sinkDemes differ from initSinkDemes (another matrix)
  // reset() has just put every tip back in its lineage list: the next genealogy need
  // not do it again (cleared as the genealogy starts).
  bool lineageListsFresh = false;
  bool hasInbreeding = false;     // some deme has F > 0
  bool explicitSFSPools = false;  // the model names its spectrum pools (sfspool)
  TStepHook stepHook = nullptr;
  void* stepHookContext = nullptr;
  // Told of every coalescence when set; not owned, and not passed on to copies.
  TCoalescenceObserver* coalescenceObserver = nullptr;
  // When set, the reports of genealogies that fail on their model (no convergence, a
  // deme dying with lineages) are counted there instead of written; not owned, passed
  // on to copies.
  TMessageTally* failureTally = nullptr;

  // --- recombining chromosomes ------------------------------------------------------
  // The first genealogy of a chromosome records its history into eventLog; each later
  // genealogy replays the previous log (prevEventLog) while recombination points cut
  // lineages, and records its own history in turn.
  bool isRecombining = false;  // the chromosome being simulated recombines
  bool recordEvents = false;   // events of the genealogy being built go to eventLog
  bool replaying = false;      // historical events act on the lists of a replay
  double currentTime = 0;      // time of the step being applied, for the log
  std::vector<TTinyEvent> eventLog;
  std::vector<TTinyEvent> prevEventLog;
  int numRecombinantLineages = 0;  // over all demes
  // Per node of the previous genealogy: the node that now stands for its branch.
  std::vector<TNodeRecord> nodeRecords;
  // The lineage lists at a few positions of eventLog (replay_checkpoints.cpp).
  TReplayCheckpoints checkpoints;
  // Sites of the simulation's recombinations (one entry per point), in the order made.
  std::vector<TRecPosInfo> recPositions;
  int64_t totNumRecs = 0;
  // Some event records admixture origins: genealogies carry ancestry colours.
  bool printChromAdmOrigins = false;

  // --- convergence (lineage_meeting.cpp) ------------------------------------------
  // Guard against endless genealogies: the loop gives up after this many steps.
  int64_t maxSteps = kMaxSteps;
  // Last event of the collection that can bring lineages of separate demes together
  // (migrants, another matrix, a deme revived, a dated sample entering), -1 if none;
  // once past it the demes' closed groups tell whether the lineages can still meet.
  int lastJoiningEvent = -1;
  bool meetingCheckDue = false;    // check it at the next step
  bool watchGroupEntries = false;  // a lineage may still end in one closed group or another
  TClosedGroups closedGroups;      // of the migration graph at the last check
};

class TDemeCollection : public TDemeCollectionState {
 public:
  // Internal time unit in generations: times are stored divided by it, sizes
  // divided by it and migration rates multiplied by it.
  static constexpr double CTTimeUnit = kCTTimeUnit;

  // Results of buildTreeNoRecContinousTime.
  static constexpr int kMRCAFound = 1;
  // The lineages left can never all meet, or the step guard (maxSteps) stopped the loop.
  static constexpr int kNotConverged = 0;
  static constexpr int kNoRoot = -1;  // fewer than two genes: nothing to build
  // A model error found while simulating (a deme dying while it holds lineages, a sample
  // taken from or migrants sent to a deme of size 0): message written, the run must end
  // with status 1.
  static constexpr int kDemeExtinct = std::numeric_limits<int>::min();
  // A state the engine must never reach (see failBrokenState): message written, the run
  // must end with status 1.
  static constexpr int kBrokenState = std::numeric_limits<int>::min() + 1;
  static constexpr double kNoCandidate = 3.4028234663852886e38;  // largest float
  static constexpr double kMinGrowthRate = 1e-11;

  TDemeCollection() = default;
  // A copy is independent: own demes, events, lists and nodes, every node link
  // translated into its own tree.  The generator and matrices stay shared (not owned).
  // A copy observes no coalescence until it is given its own observer.
  TDemeCollection(const TDemeCollection& other) : TDemeCollectionState(other) {
    relinkLineageLists(other);
    coalescenceObserver = nullptr;
  }
  TDemeCollection& operator=(const TDemeCollection& other) {
    if (this != &other) {
      TDemeCollectionState::operator=(other);
      relinkLineageLists(other);
      coalescenceObserver = nullptr;
    }
    return *this;
  }

  // --- model set-up (once per parameter set, in this order) --------------------
  int create_demes(const MY_TArrayAsVector<TMigrationMatrix>* matrices);
  // Sizes and spectrum pools (pools[i], -1 when none or when pools is short).
  bool initialize_deme_size(const MY_TArrayAsVector<int64_t>& sizes, const std::vector<int>& pools);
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
  // The demes' lists under the matrix in force (the first one when `initial`, which
  // also sets the initial lists and each deme's initial rate to its alive destinations).
  void buildEmigrProbaListForAllDemes(bool initial);
  // The same without the rates.
  void setEmigrationLists(bool initial);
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
  // Genealogies of frequency data, for their branch lengths alone: the same process,
  // except that once a single deme of constant size holds every lineage left, without
  // migration or event to come, its remaining coalescences take place at their expected
  // times (the times of a lone constant deme are independent of its topology, so the
  // expected branch length of every configuration is kept, without the variance of
  // the times).  A growing lone deme draws its times.  The general builder serves
  // models with growth (or ascertained or pooled spectra), the others models of
  // constant sizes with and without migration; they give the same genealogies.
  int buildTreeNoRecContinousTimeForFreqData();
  int buildTreeNoRecContinousTimeForFreqDataMigrNoExpGrowth();
  int buildTreeNoRecContinousTimeForFreqDataNoMigrNoExpGrowth();
  // Applies event `index` at time t (time units); 0 when it activated a sample with
  // inbreeding that made no coalescence, else 1.
  int implementEventCT(int index, double t);

  // --- recombining chromosomes (recombination_*.cpp) ------------------------------
  // The first genealogy of chromosome `chrom` with its event log; kMRCAFound or a
  // failure code as buildTreeNoRecContinousTime.  With console output the root's
  // time is written.
  int buildFirstTreeForRecCT(int chrom, bool consoleOutput);
  // The genealogy of site `pos` of chromosome `chrom`, from the previous genealogy, its
  // log and the recombination points placed on it (tree.locateRecombinationsOnTreeC);
  // kMRCAFound, or a failure code with its message written.
  int replayBuildTreeWithRecs(int64_t pos, int chrom, bool consoleOutput);
  // Cuts the live lineage `node` at t: a placeholder takes its place in VNL and it
  // joins its deme's recombinant pool.  Returns its VNLR position, -1 when it cannot be
  // cut (message written).
  int implementRecombEvent(TNode* node, double t);
  // Makes the live lineage `node` recombinant, so that it can still meet the
  // recombinant lineages once the recorded history has run out; its VNLR position.
  int transferLineageToRecombinantPool(TNode* node);
  // One recorded event of the previous genealogy applied to the replay's lists at its
  // time; the coalescence returns -1 when the event no longer matches the lists.
  int replayCoalEventCT(const TTinyEvent& e, bool lastEvent);
  int replayMigrEventCT(const TTinyEvent& e);
  int replayHistEventCT(const TTinyEvent& e);
  void logEvent(const TTinyEvent& e) {
    if (!recordEvents) return;
    if (checkpoints.open &&
        (e.eventType != TTinyEvent::kCoalescence || numRemainingLineages <= checkpoints.nextLevel))
      noteCheckpoint(e);
    eventLog.push_back(e);
  }
  // The node now standing for the branch above node `index` of the previous genealogy
  // (null when its branch is not reached yet).
  TNode* recordedNode(int index) const;
  // From now on `n` stands for the branch above node `index` of the previous genealogy.
  void standFor(TNode* n, int index);

  // --- deme life ---------------------------------------------------------------
  // Size 0: the deme dies (an error stops the genealogy when it holds lineages).
  bool killDeme(int d);
  void setAlive(TDeme& d, bool alive) {
    d.isAlive = alive;
    demeAlive[static_cast<std::size_t>(d.demeId)] = alive;
  }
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

 private:
  // After a copy of the state, the demes' lineage and sample lists still point into
  // the source's tree: they are translated into this collection's own nodes.
  void relinkLineageLists(const TDemeCollection& source);
  int buildGenealogy(bool freqData);
  bool startGenealogy();
  // The lone deme holding every lineage left, when its coalescences can be completed at
  // their expected times; null otherwise.
  TDeme* loneConstantDeme(int nextEvent);
  void completeLoneDeme(TDeme& d, double& t);
  bool processEventGroup(int& nextEvent, double& t);
  void applyMigrants(const THistoricalEvent& e, TDeme& source, TDeme& sink);
  void applyResize(const THistoricalEvent& e, TDeme& sink);
  void activateSample(const THistoricalEvent& e, double t);
  // Replay versions of the lineage moves of an event: every list of the source moves
  // with p >= 1, each recombinant lineage with probability p otherwise.
  void applyMigrantsRec(const THistoricalEvent& e, TDeme& source, TDeme& sink, double t);
  // Before event e is logged: a mark of the lists when the lineages left have fallen to
  // the next level, or the end of the marks when e is no coalescence.
  void noteCheckpoint(const TTinyEvent& e);
  // A replay may start from the marks: the model's history below the first
  // recombination point is then made of coalescences alone, and nothing but the log
  // tells it (no growth, dated sample, inbreeding, painting or step hook).
  bool canSkipUntouchedHistory() const;
  // The replay's lists, nodes and log as they stand after the first `end` events of
  // eventLog, all coalescences (from the last mark at or before it); the events from
  // `end` on are moved to prevEventLog.  False, with the genealogy stopped, when the
  // log does not match the lists.
  bool skipUntouchedHistory(int end);
  // How many events of eventLog, before its last coalescence, the replay about to start
  // can skip (0 when it cannot start from the marks, which are then given up).
  int untouchedEvents(int lastCoalescence);
  // Sum over active demes of recombinant lineages x emigration rate.
  double recombinantMigrationRate() const;
  // The recombinant coalescence or migration drawn for the replay, at the soonest time
  // from t: false when none can happen.
  bool drawRecombinantEvent(double t, double& when, TDeme*& coalDeme, bool& migration);
  bool performRecombinantMigration(double t);
  // The genealogy's root once a single lineage is left.
  TNode* lastLineage() const;
  double growingWaitingTime(const TDeme& d, double t, double c);
  bool performMigration(double t);
  // Index of the last event that can join lineages of separate demes, -1 if none.
  int findLastJoiningEvent() const;
  // Whether the lineages left can all still meet once no event can join them; arms
  // watchGroupEntries when that depends on where lineages go.
  bool lineagesCanStillMeet();
  // The demes whose lineages can never meet, as the cause of a non-convergence.
  std::string separationCause() const;
  // The non-convergence report; `cause` (none when empty) ends it.
  void reportNonConvergence(int64_t steps, double t, int nextEvent, bool stepLimit,
                            const std::string& cause) const;
  void reportExtinction(int d);
};
