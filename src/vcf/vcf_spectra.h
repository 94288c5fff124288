// TVcfSpectra: the observed spectra of a data set read site by site (from a VCF), in the
// containers and files of the simulator's own observed spectra, so that a data set and
// a simulation of it give files of the same names and layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coalescent/deme_collection.h"
#include "sfs/obs_sim_sfs.h"

class TVcfSpectra {
 public:
  // Spectra of the kinds the switches ask for (-d, -m, -u, -P), for demes of
  // demeSizes[d] gene copies (0: a deme without sample, absent from the spectra).  The
  // sampled demes are the pools, in deme order, and their files carry the deme index.
  // The switches must outlive the spectra.
  TVcfSpectra(const TRunSwitches& switches, const std::vector<int>& demeSizes);

  // The accumulators; false, with a message, when there is no sampled deme or a
  // multidimensional spectrum would be too large.
  bool create();
  int numPools() const { return static_cast<int>(poolSizes.size()); }

  // A biallelic site, its derived copies per pool given as weights of 0 .. n_p copies
  // (one weight 1 for a site without projection).  Each configuration of the product of
  // the pools' distributions counts, with its weight, as the simulator counts a site of
  // those counts.  An unpolarised site (ancestral allele unknown) counts in the
  // minor-allele spectra alone.
  void addSite(const std::vector<std::vector<double>>& derivedWeights, bool polarised);
  // `sites` sites (a count or a projected mass) of the given copies per pool, as the
  // entry of a spectrum read from a file: as addSite counts a site of those counts.
  void addEntry(const std::vector<int>& derived, double sites, bool polarised);
  // A site holding more than two alleles: in no spectrum, counted as the simulator
  // counts its own (in the site counts and in the note of discarded sites).
  void addMultiAllelicSite() { ++obs.numMultiAllelicSites; }
  // Sites known to be monomorphic, added to the all-zero entry of every spectrum.
  void addMonomorphicSites(double count) { monomorphicSites += count; }

  // Every file of the observation (dir/prefix + the simulator's tags), the monomorphic
  // sites in the all-zero entries; once, at the end.  False with a message when a file
  // cannot be written.
  bool write(const std::string& dir, const std::string& prefix);

  // Population name of each pool in .fs files (empty: "pop<deme index>").
  std::vector<std::string> poolNames;

  // --- counts for the summary ------------------------------------------------------
  int64_t numSitesAdded = 0;
  double entrySitesAdded = 0;  // by addEntry
  double monomorphicSites = 0;
  std::vector<int> poolSizes;  // gene copies of each pool
  std::vector<int> poolDemes;  // deme index of each pool

 private:
  void addConfiguration(const std::vector<int>& derived, double weight, bool polarised);
  // Adds `weight` to the minor- or derived-allele spectra at the given copies of each
  // pool (their total for the pooled spectrum).
  void addAt(bool isMAF, const std::vector<int>& counts, int total, double weight);

  const TRunSwitches& switches;
  TDemeCollection layout;  // demes, sample sizes and pools only: what the files need
  TObsSimSFS obs;
  int totalSize = 0;
};

// Writes every file of `spectra` under the prefix `outName` (which may name a folder):
// into a fresh folder beside the destination first, then renamed into place when every
// one is complete, so that a failure leaves no spectrum file behind.  The names written
// are added to `written`; false with a message naming the file or folder at fault.
bool writeSpectraInPlace(TVcfSpectra& spectra, const std::string& outName,
                         std::vector<std::string>& written);
