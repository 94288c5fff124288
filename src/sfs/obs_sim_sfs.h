// TObsSimSFS: the observed spectra of one simulated data set: which polymorphic DNA
// sites are counted (all, the ascertained ones, or a bootstrap resample), and their spectra.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "sfs/afs.h"
#include "sfs/multi_sfs.h"

class TBatchData;
class TDemeCollection;

// One polymorphic site: column `column` of the locus matrices of chromosome `chrom`;
// `globalIndex` numbers the sites of every chromosome in order, as ascertainment does.
struct TSimSitePos {
  int chrom = 0;
  int column = 0;
  int globalIndex = 0;
};

class TObsSimSFS {
 public:
  // Allele counts of one site in each pool (or in the single pool of every gene).
  using TPoolCounts = std::vector<std::array<int, 4>>;

  // Spectra of the kinds the run's switches ask for; the switches must outlive them.
  explicit TObsSimSFS(const TRunSwitches& runSwitches) : switches(runSwitches) {}

  // --- sites ---------------------------------------------------------------------
  // Every polymorphic DNA site of the simulation into origSitePositions
  // (chromosomes in order, columns in order); sitePositions becomes a copy of it.
  void createPolymPosVector(const TBatchData& data);
  // A bootstrap replicate: as many draws with replacement, from the collection's
  // generator in increasing order, as there are usable sites.  With ascertainment the
  // draws are made among the ascertained sites, which the replicate then counts whole.
  // False, with a message, when the collection has no generator.
  bool updateBootPolymPosVector(const TBatchData& data);
  // The per-site members below, over every gene of every deme; false, with a message,
  // at the first state that is not a SNP state (later sites are left unclassified).
  bool determineAllelicSiteProperties(const TBatchData& data);
  // Number of usable SNPs: the ascertained sites (with ascertainment) or all sites,
  // at most switches.maxNumSNPs when that is not 0.
  int numUsableSNPs(const TBatchData& data) const;
  // Indices into sitePositions of the sites counted, in walk order: with ascertainment
  // (and no ascertained resample) only those found in ascertainedSites, in order; at
  // most maxNumSNPs (when positive) of them; unclassified sites end the walk.
  std::vector<int> takenSites(const TBatchData& data) const;

  // --- spectra ---------------------------------------------------------------------
  // One replicate: classifies the sites, then fills the accumulators the run asks for
  // (multidimensional with -u, pooled with -P, else per pool and pair), created on
  // first use and reset afterwards.  The integer plays no part.  False when the pools
  // are wrong or a multidimensional spectrum cannot be created (message written); a
  // site that is not SNP data leaves the spectra filled up to it (message written).
  bool computeObsMAFSandDAFS(const TBatchData& data, int index);
  // Site i (classified) with its allele counts per pool, into pool i's spectra.
  void computeObsMAFandDAFsfsPool(int pool, int site, const TPoolCounts& counts);
  // Site i (classified) with its allele counts per pool, into the joint spectra of every
  // pair.  Only the pairs of two pools carrying the allele counted are written (time in
  // sites x such pairs): a pair with one pool or none carrying it gets the site in its
  // first row or column, which settlePairMargins fills for all the sites at once from
  // the counts of each pool, before the spectra are read.
  void computeObsJointSFS(int site, const TPoolCounts& counts);
  void settlePairMargins();
  // Site i with its allele counts over every gene, into the pooled spectra.
  void computePooledSFS(int site, const std::array<int, 4>& counts);
  // Site i with its allele counts per pool, into the multidimensional spectra.
  void computeObsMultiSFS(int site, const TPoolCounts& counts);
  // Creates the accumulators the run asks for that do not exist yet and resets the
  // others; false (message written) when the pools are wrong or a multidimensional
  // spectrum would be too large.
  bool prepareAccumulators(const TDemeCollection& c);
  // Allele counts of a classified site in pools 0 .. numPools - 1 (demes without such a
  // pool count nowhere), into `counts` (resized to numPools).
  void countAllelesPerPool(const TBatchData& data, const TSimSitePos& p, int numPools,
                           TPoolCounts& counts) const;

  // The spectra of the current replicate the run asks for (null when not asked for):
  // per pool and pair, or pooled with -P; multidimensional with -u.
  const AFS* spectrum(bool isMAF) const;
  const multiSFS* multiSpectrum(bool isMAF) const;

  // Simulated DNA sites whose monomorphic part goes into the all-zero entries; a negative
  // value stands for the collection's total number of sites.
  int64_t totNumSites = -1;
  int64_t simulatedSites(const TBatchData& data) const;

  const TRunSwitches& switches;

  // --- sites of the current replicate ------------------------------------------------
  std::vector<TSimSitePos> origSitePositions;
  std::vector<TSimSitePos> sitePositions;
  int numSitePositions = 0;
  bool isAscertainedResample = false;  // sitePositions drawn among the ascertained sites
  std::vector<int> minorAllele;        // allele with the smallest non-zero count
  std::vector<bool> minorNotAncestral;
  std::vector<bool> equalFreqSite;  // two alleles at most, the minor one in half the genes
  std::vector<bool> multiAllelic;   // more than two alleles
  std::vector<bool> monomorphicSite;
  std::vector<bool> allAncestral;                // no gene carries a derived allele
  std::vector<bool> allDerived;                  // no gene carries the ancestral allele
  std::vector<std::array<int, 4>> alleleCounts;  // of each allele over every gene
  int numClassifiedSites = 0;                    // sites classified by the last classification
  int numMultiAllelicSites = 0;
  int numAllAncestralSites = 0;
  int numAllDerivedSites = 0;

  // --- accumulators, created on first use ---------------------------------------------
  std::unique_ptr<AFS> obsSimMAF, obsSimDAF;              // per pool and pair
  std::unique_ptr<AFS> obsSimPooledMAF, obsSimPooledDAF;  // one pool of every gene
  std::unique_ptr<multiSFS> obsSimMultiMAF, obsSimMultiDAF;

 private:
  void addMonomorphicSites(double mono);
  void classifySite(int i, const std::array<int, 4>& n, int numGenes);

  // What the joint spectra of one kind owe their first rows and columns: the weight of
  // the sites added, and per pool (pool p's count a at carried[offset[p] + a]) the
  // weight of those at which it carried the allele a times.
  struct TPoolTallies {
    double sites = 0;
    std::vector<double> carried;
    std::vector<std::size_t> offset;
  };
  // Adds weight w at (counted[hi], counted[lo]) to every pair of pools in `carriers`
  // (the pools whose count is not 0, ascending), and tallies every carrier's count.
  void addToCarrierPairs(AFS& a, TPoolTallies& z, double w);
  // Fills `carriers` from `counted`.
  void findCarriers();
  // The first rows and columns of every pair of `a`; the tallies are emptied.
  static void settle(AFS& a, TPoolTallies& z);

  TSFSCoord multiCoord;  // scratch coordinate of the multidimensional spectra
  // Scratch of a site: allele counts per pool, the count of the allele a spectrum
  // counts in each pool, and the pools where it is not 0.
  TPoolCounts poolCounts;
  std::vector<int> counted;
  std::vector<int> carriers;
  TPoolTallies dafTallies, mafTallies;
};
