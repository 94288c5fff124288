// TBatchData: the genetic data that a batch of chromosomes (or the main collection
// after the merge of a simulation) holds next to its genealogies: polymorphic sites,
// the states of every genealogy node, the sampled genes' locus matrices, the
// temporary-file store of very large data sets and the report texts kept until the
// merge.  The coalescent engine (TDemeCollection) knows nothing of it; this type reads
// the engine's genealogy and places mutations on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coalescent/deme_collection.h"
#include "foundation/array_as_vector.h"
#include "genetics/ancestry_painting.h"
#include "genetics/locus_array.h"
#include "genetics/node_state_table.h"
#include "genetics/polym_site_info.h"
#include "model/block.h"
#include "model/run_switches.h"

class TSimSettings;

// The polymorphic sites of every chromosome of a simulation, one list per chromosome.
// Batches share the simulation's lists: each touches only its own chromosomes' lists.
using TSiteLists = std::vector<MY_TArrayAsVector<TPolymSiteInfo>>;

class TBatchData {
 public:
  // The data annotate the genealogies of `genealogy` under the run's switches; both
  // must outlive them.
  TBatchData(TDemeCollection& genealogy, const TRunSwitches& runSwitches)
      : collection(genealogy), switches(runSwitches) {}
  TBatchData(const TBatchData&) = delete;
  TBatchData& operator=(const TBatchData&) = delete;

  // --- a batch of one simulation ------------------------------------------------
  // Empties everything a simulation fills and points at the simulation's site lists;
  // temporary files go under workingDirectory.
  void startSimulation(TSiteLists& sites, int batch, const std::string& workingDirectory);
  // Chromosomes [first, end): genealogy, mutations, locus matrices (or temporary
  // files), and the kept MRCA lines and trees when they are asked for.
  bool simulateIndependentChroms(int simIndex, int first, int end, const TSimSettings& settings);
  // Moves the results of a batch holding chromosomes [first, end) into these data:
  // into their temporary files when usesTempFiles was set before the first merge of
  // the simulation (some batch wrote files), else into their locus matrices.
  void collectSimulatedDataInBatch(TBatchData& batch, int first, int end);
  // The data of a simulation live in temporary files rather than in locus matrices.
  bool dataInTempFiles() const { return usesTempFiles || flushCount != 0; }

  // --- node states --------------------------------------------------------------
  // Empties every node's states and zeroes the mutation counts: start of a chromosome.
  void resetNodePolymSites();
  // Growth step of the node states; 0 still lets full rows grow.
  void resetStepPolymSites(int step);
  // Empties every node's states; the polymorphic-site list is left alone.
  void flushPolymSites() { polymSites.clear(); }
  int16_t state(const TNode* n, int k) const { return polymSites.at(n->nodeIndex, k); }
  // Number of sites whose states the nodes hold in memory.
  int numSitesInMemory() const { return polymSites.numColumns(); }

  // --- locus storage ------------------------------------------------------------
  // One locus list per deme of the collection, every sampled deme's emptied with room
  // for n chromosomes.
  void ReserveLoci(int n);
  // One locus matrix per sampled deme from the states the genealogy holds.
  void writeLocusDataToArrayNew();
  // Appends to deme d's list one matrix of its sampled genes' states held in memory.
  void printHaplotypesToDataArray(int d);
  // Every deme's locus matrices freed.
  void flushLoci();

  // --- mutation placement ---------------------------------------------------------
  // Every placement returns false, with a message, when the run must stop (no
  // genealogy); the number of mutations placed goes to numMuts.
  // Every block of a non-recombining chromosome (structure s, chromosome c) on the
  // current genealogy; numMutsInSegment (zeroed by the caller) receives the total.
  bool sprinkleMutationsNoRec(const TSimSettings& settings, int s, int c);
  // DNA sites [first, end) on a genealogy of length treeLength (time units); the
  // mutations are also added to numMutsInSegment.  walkLaidOut: the walk order of the
  // current genealogy is built already (treeLength is then its walkSums.back()).
  bool sprinkleDNAMutationsNoRec(int64_t first, int64_t end, double mutRate, double transitionRate,
                                 double treeLength, int64_t& numMuts, bool walkLaidOut = false);
  // The whole block, on the current genealogy's length (kept in curTreeLength).
  bool sprinkleDNAMutationsNoRec(const TBlock& block, int64_t& numMuts);
  // Every site of a MICROSAT or STANDARD block (also added to numMutsInSegment).
  bool sprinkleMicrosatMutationsNoRec(const TBlock& block, int64_t& numMuts);
  bool sprinkleStandardMutationsNoRec(const TBlock& block, int64_t& numMuts);
  // Places one of the per-site models above on every site of a block.
  using TSiteMutator = bool (TBatchData::*)(int64_t pos, const TBlock& block, int64_t& numMuts);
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

  // Each of these is called on the top of a subtree whose own state for the new site
  // is already stored: every node below inherits its ancestor's state and mutates it
  // along its branch.  They return the number of mutations placed below the top.
  // DNA: the sorted hit points (internal time units, a running sum of branch lengths
  // in walk order) that fall on a branch mutate it.
  int64_t newAddMultipleDNAMutations(TNode* top, const double* hitPoints, int numHits,
                                     double transitionRate);
  // Microsatellite: Poisson(length x mutRate) steps per branch, within the bounds
  // when hasRange.
  int64_t newAddMicrosatMutation(TNode* top, double mutRate, double geomParam, bool hasRange);
  // Standard locus: the state counts the mutations on the path from the top.
  int64_t newAddStandardMutation(TNode* top, double mutRate);
  // Number of mutations on the branch above n (Poisson with mean length x rate, the
  // length in generations), recorded for the mutation-count tree.
  int64_t drawBranchMutations(const TNode* n, double mutRate);

  // The subtree below `top` laid out for DNA placement (walkNodes, walkSums, walkEnds).
  void buildWalkOrder(TNode* top);
  // Appends one site's states to every node of the walk order but its top (which holds
  // its own already): the top's state, mutated by the sorted hit points (time units
  // along walkSums); returns the number of hits placed.
  int64_t applyDNAHits(const double* hitPoints, int numHits, double transitionRate);

  // --- recombining chromosomes (recombining_walk.cpp) -------------------------------
  // Chromosome `chrom` of structure s: its first genealogy, then the walk along it.
  bool simulateRecombiningChrom(const TSimSettings& settings, int s, int chrom);
  // The walk over every block of structure s, from the first genealogy on.
  bool sprinkleMutationsRec(const TSimSettings& settings, int s);
  // The walk from block firstBlock on.
  bool buildNextRecTreesCT(const TSimSettings& settings, int s, int firstBlock);
  // A DNA (or RFLP) block: stretches of sites between recombinations, the distance to
  // the next recombination drawn directly; numMuts receives the mutations placed.
  bool sprinkleDNAMutationsRec(const TSimSettings& settings, const TBlock& block, int64_t& numMuts);
  // Recombination points between site pos - 1 and site pos at `rate` per generation;
  // when some fall on the genealogy, site pos gets a new one.
  bool recombineBetweenSites(const TSimSettings& settings, double rate, int64_t pos);
  // The genealogy of site pos from the points placed on the current one.
  bool startNewGenealogy(const TSimSettings& settings, int64_t pos);
  // The genealogy in force, named after its first site, to the kept trees (once).
  void writePendingTree(const TSimSettings& settings);
  // A line of the MRCA report for sites [begin, end) of a recombining chromosome.
  void appendRecMRCALine(int64_t begin, int64_t end, const char* type, int64_t numMuts);
  // Builds the walk order of the genealogy in force; returns its length (time units).
  double layOutGenealogy();
  // Painting files of chromosome `chrom`, painted at site 0.
  bool startPainting(const TSimSettings& settings, int chrom);
  bool paintChromosome(int64_t pos);

  // --- ascertainment panel ------------------------------------------------------------
  void resetBranchAscertainmentScores();
  // Scores the branches leading to the first ascertainedSize sampled genes of deme
  // ascertainedDeme and returns the panel's root (the genealogy root when the panel
  // is empty); scores must be zero beforehand (resetBranchAscertainmentScores).
  TNode* flagSNPAscertainedBranchesIndirectAccessToNodes();
  // Adds to ascTreeLength the branches (time units) of the nodes below `top` that lead
  // to the panel (non-zero ascScore), descending only into those.
  void computeAscertainedTreelength(const TNode* top);
  // Fills ascertainedSites with the global indices (chromosome order, then site order)
  // of the DNA sites at which deme d's first ascertainedSize genes differ.  False,
  // with a message, only when an index would not fit the list.
  bool flagSitesMeetingAscertainmentCondition(int d);

  // --- polymorphic-site store in temporary files ---------------------------------------
  // Beyond numPolSitesToKeepInMemory states per node, the sampled genes' states go to
  // one file per gene in this batch's directory.  Once a batch has written there, every
  // chromosome it finishes goes there too, so each file keeps chromosome order.
  // One flush: the states held in memory from column numPolSitesToKeepInMemory x
  // flushCount of the current site list are appended to the files; the first flush of
  // a simulation truncates the files and first writes the chromosomes this batch had
  // captured into locus matrices (which are then freed).
  void writePolymLociToTempFiles();
  // Appends the text of `count` states of node n, the first at column firstColumn of
  // the current site list; a state the node does not hold reads as 0.
  void writeAndFormatPolymLoci(const TNode& n, std::string& text, int64_t firstColumn,
                               int count) const;
  // Deletes these data's temporary files and their directory; clears usesTempFiles.
  void removeTempFiles();
  // Merge of a batch into the main data when the simulation's data go to the main
  // directory's files: the batch's files, or its locus matrices as text, are appended
  // in chromosome order (the first batch merged truncates the files).
  void appendBatchToTempFiles(TBatchData& batch);

  // --- reports kept until the merge writes them in chromosome order --------------------
  // Appends the current genealogy (whose first site is at `position`) to the kept tree
  // texts, named after the simulation counter and the tree counter.
  void appendPAUPTrees(int64_t position, int simulationCounter);

  // --- data --------------------------------------------------------------------------
  TDemeCollection& collection;   // the engine whose genealogies these data annotate
  const TRunSwitches& switches;  // the run's switches, read-only

  TSiteLists* polSitesInfo = nullptr;  // the simulation's site lists (not owned)
  MY_TArrayAsVector<TPolymSiteInfo>* curPolSitesInfo = nullptr;  // list of curChrom
  const MY_TArrayAsVector<TPolymSiteInfo>& sites(int chrom) const {
    return (*polSitesInfo)[static_cast<std::size_t>(chrom)];
  }
  // The simulation's site lists, none before startSimulation points at them.
  const TSiteLists& siteLists() const {
    static const TSiteLists none;
    return polSitesInfo ? *polSitesInfo : none;
  }
  int numSiteLists() const { return static_cast<int>(siteLists().size()); }

  TNodeStateTable polymSites;           // states of every node at the sites in memory
  std::vector<int64_t> numMutOnBranch;  // per node: mutations on the branch above, at the
                                        // last microsatellite or standard site, or every
                                        // DNA hit since the chromosome's placement began
  std::vector<int> ascScore;            // per node: panel genes below it while marking
  // Per deme, one locus matrix per chromosome; one list per deme of the collection
  // from startSimulation or ReserveLoci on.
  std::vector<TLocusList> loci;

  int curChrom = 0;              // chromosome being simulated
  int batchIndex = 0;            // batch these data work for
  std::string workingDirectory;  // output directory, holding the temporary files
  int64_t numMutsInSegment = 0;  // mutations placed on the current chromosome/segment
  double curTreeLength = 0;      // last tree length used for DNA placement
  int minMicrosatState = 0;      // bounds of the current microsatellite block
  int maxMicrosatState = 0;
  MY_TArrayAsVector<int> ascertainedSites;  // global indices of ascertained sites
  // Per chromosome from storeFirstChrom on (a batch: its own chromosomes; the main
  // data: every chromosome of the simulation): numbers of sites and polymorphic sites.
  std::vector<int64_t> chromNumSites;
  std::vector<int64_t> chromNumPolymSites;
  int64_t totNumSites = 0;  // over the chromosomes simulated or merged
  int64_t totNumPolymSites = 0;
  int flushCount = 0;            // flushes to temporary files of the current chromosome
  bool usesTempFiles = false;    // this simulation's data went to temporary files
  bool tempStoreFailed = false;  // a temporary file could not be written (message written)
  double ascTreeLength = 0;      // length (time units) of the branches leading to the panel
  int storeFirstChrom = 0;       // chromosome of this batch's first locus matrix

  std::string trueTreesText;   // NEXUS tree lines, branch lengths in generations
  std::string mutTreesText;    // the same trees, branch lengths in mutations
  std::string mrcaText;        // lines of the MRCA report
  int treeCounter = 0;         // trees written for the current chromosome
  int64_t genealogyStart = 0;  // first site of the genealogy in force (recombining walk)
  bool treePending = false;    // that genealogy is still to be written to the trees
  TAncestryPainting painting;  // the painting files of the chromosome being walked

 private:
  GlobalRandom& random() { return *collection.random; }

  // Scratch of DNA placement, reused from stretch to stretch.
  std::vector<int64_t> mutPositions;
  std::vector<double> hitPoints;
  std::vector<TNode*> walkNodes;  // parents first: a node, its desc1 subtree, its desc2 subtree
  std::vector<int> walkIndex;     // node index of each walk position
  std::vector<double> walkSums;   // running sum of branch lengths up to each node's own
  std::vector<int> walkEnds;      // one past the last walk position of each node's subtree
};
