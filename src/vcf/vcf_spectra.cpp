/*
 * Accumulates the observed spectra of the sampled demes and writes them. The constructor gives
 * each deme of nonzero size a pool in index order, and create prepares the accumulators of obs.
 * addSite expands the per-pool weight vectors into every combination of derived counts;
 * addConfiguration routes each combination to the derived- and minor-allele spectra, and addAt to
 * the multidimensional, pooled or per-pool and pairwise tables. write adds the monomorphic sites
 * to the all-zero entries, scores and writes, and writeSpectraInPlace stages the files in a
 * temporary folder before moving them.
 */
#include "vcf/vcf_spectra.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "sfs/sim_sfs_reference.h"
#include "sfs/sim_sfs_step.h"
#include "sfs/site_counts.h"

TVcfSpectra::TVcfSpectra(const TRunSwitches& runSwitches, const std::vector<int>& demeSizes)
    : switches(runSwitches), obs(runSwitches) {
  layout.numDemes = static_cast<int>(demeSizes.size());
  layout.demes.resize(demeSizes.size());
  for (std::size_t d = 0; d < demeSizes.size(); ++d) {
    TDeme& deme = layout.demes[d];
    deme.demeId = static_cast<int>(d);
    deme.sampleSize = demeSizes[d];
    if (deme.sampleSize <= 0) continue;
    // The pool index is the number of pools so far, so sizes {10, 0, 6} give deme 0 pool 0 and
    // deme 2 pool 1, with totalSize 16.
    deme.sfsPool = numPools();
    poolSizes.push_back(deme.sampleSize);
    poolDemes.push_back(deme.demeId);
    totalSize += deme.sampleSize;
  }
}

bool TVcfSpectra::create() {
  if (poolSizes.empty()) {
    std::cerr << "No sampled deme: no spectrum to compute" << std::endl;
    return false;
  }
  return obs.prepareAccumulators(layout);
}

void TVcfSpectra::addSite(const std::vector<std::vector<double>>& derivedWeights, bool polarised) {
  ++numSitesAdded;
  // Every configuration of the pools' supports, the last pool fastest.
  const std::size_t numPools = derivedWeights.size();
  std::vector<int> derived(numPools, 0), low(numPools, 0), high(numPools, 0);
  for (std::size_t p = 0; p < numPools; ++p) {
    const std::vector<double>& w = derivedWeights[p];
    // The support of each pool is trimmed to its first and last nonzero weights, so that the
    // odometer below visits only those counts.
    int lo = 0, hi = static_cast<int>(w.size()) - 1;
    while (lo < hi && w[static_cast<std::size_t>(lo)] == 0) ++lo;
    while (hi > lo && w[static_cast<std::size_t>(hi)] == 0) --hi;
    low[p] = derived[p] = lo;
    high[p] = hi;
  }
  // Only when every pool has a single count, with no spread from projection, can the site be all
  // ancestral (total 0) or all derived (total totalSize).
  if (polarised && low == high) {
    int total = 0;
    for (int c : low) total += c;
    if (total == 0) ++obs.numAllAncestralSites;
    if (total == totalSize) ++obs.numAllDerivedSites;
  }
  // Runs like an odometer: the last pool moves fastest and resets to its low end with a carry.
  // Ranges [1,2] and [0,1] give (1,0), (1,1), (2,0), (2,1).
  while (true) {
    double weight = 1;
    for (std::size_t p = 0; p < numPools; ++p)
      weight *= derivedWeights[p][static_cast<std::size_t>(derived[p])];
    // The weight is the product of the pools' weights; zero products are skipped.
    if (weight > 0) addConfiguration(derived, weight, polarised);
    std::size_t p = numPools;
    while (p > 0 && derived[p - 1] == high[p - 1]) {
      derived[p - 1] = low[p - 1];
      --p;
    }
    if (p == 0) break;
    ++derived[p - 1];
  }
}

void TVcfSpectra::addEntry(const std::vector<int>& derived, double sites, bool polarised) {
  // Entry weights are summed apart from numSitesAdded and rounded into the usable-SNP count in
  // write.
  entrySitesAdded += sites;
  addConfiguration(derived, sites, polarised);
}

// The rules of the simulator's observed spectra for a biallelic site: derived-allele
// spectra only when both alleles are in the sample; minor-allele spectra at the counts
// of the allele rarer in the whole sample (half a site at each allele's counts when
// both are as frequent, the all-zero entry when one allele is left).
void TVcfSpectra::addConfiguration(const std::vector<int>& derived, double weight, bool polarised) {
  int totalDerived = 0;
  for (int c : derived) totalDerived += c;
  const bool monomorphic = totalDerived == 0 || totalDerived == totalSize;
  // A derived-allele entry needs a known polarisation, both alleles present and compDAF.
  if (polarised && !monomorphic && switches.compDAF) addAt(false, derived, totalDerived, weight);
  if (!switches.compMAF) return;
  std::vector<int> minor(derived.size(), 0);
  if (monomorphic) {
    addAt(true, minor, 0, weight);
    return;
  }
  // With totalSize 10, 3 derived copies are the minor allele as they are; 7 derived copies make
  // each pool's minor count its size minus its derived count, 3 in total.
  const bool derivedIsMinor = 2 * totalDerived < totalSize;
  for (std::size_t p = 0; p < derived.size(); ++p)
    minor[p] = derivedIsMinor ? derived[p] : poolSizes[p] - derived[p];
  const int totalMinor = derivedIsMinor ? totalDerived : totalSize - totalDerived;
  // A pooled spectrum takes the whole weight, as both halves of a tie would land at the same
  // total.
  if (2 * totalDerived != totalSize || switches.computePooledSFS) {
    addAt(true, minor, totalMinor, weight);
    return;
  }
  addAt(true, minor, totalMinor, 0.5 * weight);
  // The complement gives the other allele's counts for the second half of a tie.
  for (std::size_t p = 0; p < derived.size(); ++p) minor[p] = poolSizes[p] - minor[p];
  addAt(true, minor, totalMinor, 0.5 * weight);
}

void TVcfSpectra::addAt(bool isMAF, const std::vector<int>& counts, int total, double weight) {
  // Only one table family is filled per call: multidimensional, then pooled, then the per-pool and
  // pairwise tables.
  if (switches.isMultiSFS) {
    multiSFS& m = isMAF ? *obs.obsSimMultiMAF : *obs.obsSimMultiDAF;
    m.sfs[static_cast<std::size_t>(m.flatIndex(counts))] += weight;
    return;
  }
  if (switches.computePooledSFS) {
    (isMAF ? *obs.obsSimPooledMAF : *obs.obsSimPooledDAF).pop(0)[total] += weight;
    return;
  }
  AFS& a = isMAF ? *obs.obsSimMAF : *obs.obsSimDAF;
  for (int p = 0; p < numPools(); ++p) {
    const int count = counts[static_cast<std::size_t>(p)];
    a.pop(p)[count] += weight;
    // Each pair of pools is added once, with q below p.
    for (int q = 0; q < p; ++q) a(p, q)(count, counts[static_cast<std::size_t>(q)]) += weight;
  }
}

bool TVcfSpectra::write(const std::string& dir, const std::string& prefix) {
  // The monomorphic sites join the all-zero entries when the files are written: once,
  // whatever was read before.
  for (AFS* a : {obs.obsSimMAF.get(), obs.obsSimDAF.get(), obs.obsSimPooledMAF.get(),
                 obs.obsSimPooledDAF.get()})
    if (a)
      for (auto& row : a->jointSFS)
        for (TSFSTable& t : row)
          if (t.size() > 0) t[0] += monomorphicSites;
  for (multiSFS* m : {obs.obsSimMultiMAF.get(), obs.obsSimMultiDAF.get()})
    if (m && !m->sfs.empty()) m->sfs[0] += monomorphicSites;

  // The reference is built from the observations themselves, giving the minor- and derived-allele
  // likelihoods passed to the writer.
  TSimSFSReference reference;
  reference.set(obs);
  double mafLhood = 0, dafLhood = 0;
  reference.score(obs, true, mafLhood);
  reference.score(obs, false, dafLhood);
  TSiteCounts counts;
  // Usable sites include the multiallelic ones; all sites add the monomorphic count.
  counts.numUsableSNPs = numSitesAdded + std::llround(entrySitesAdded) + obs.numMultiAllelicSites;
  counts.totNumSites = counts.numUsableSNPs + static_cast<int64_t>(monomorphicSites);
  counts.numMultiAllelicSites = obs.numMultiAllelicSites;
  counts.numAllAncestralSites = obs.numAllAncestralSites;
  counts.numAllDerivedSites = obs.numAllDerivedSites;
  TSimSFSJob job;
  job.genericName = prefix;
  job.poolNames = poolNames;
  return writeObservationFiles(obs, layout, counts, job, dir, true, mafLhood, dafLhood, 1);
}

bool writeSpectraInPlace(TVcfSpectra& spectra, const std::string& outName,
                         std::vector<std::string>& written) {
  namespace fs = std::filesystem;
  const fs::path out(outName);
  // dir is empty when outName names no folder, so the files go into the current folder.
  const fs::path dir = out.has_parent_path() ? out.parent_path() : fs::path();
  const std::string prefix = out.filename().string();
  // In the current folder when outName names no folder (dir is then empty).
  const fs::path staging = dir / (".orvenna-sfs-" + std::to_string(getpid()) + "-" + prefix);
  std::error_code ec;
  // Removes any leftover staging folder of the same name first, since create_directory fails on an
  // existing one.
  fs::remove_all(staging, ec);
  if (!fs::create_directory(staging, ec)) {
    std::cerr << "orvenna-sfs: unable to create the folder " << staging.string()
              << " for the spectrum files" << std::endl;
    return false;
  }
  bool ok = spectra.write(staging.string(), prefix);
  std::vector<fs::path> made;
  for (const auto& entry : fs::directory_iterator(staging, ec)) made.push_back(entry.path());
  // Sorted so that files are moved and listed in a fixed order.
  std::sort(made.begin(), made.end());
  for (const fs::path& p : made) {
    // Nothing is moved when writing failed, and a failed rename stops the remaining moves.
    if (!ok) break;
    fs::rename(p, dir / p.filename(), ec);
    if (ec) {
      std::cerr << "orvenna-sfs: unable to move " << p.string() << " to "
                << (dir / p.filename()).string() << std::endl;
      ok = false;
    } else {
      written.push_back((dir / p.filename()).string());
    }
  }
  // The staging folder is removed whether or not writing succeeded.
  fs::remove_all(staging, ec);
  return ok;
}
