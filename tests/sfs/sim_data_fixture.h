// Simulated data sets written by hand for the observed-spectrum tests: demes with samples
// and pools, chromosomes whose polymorphic sites are strings of allelic states, and a
// naive spectrum of such data (the alleles of every site counted directly).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "genetics/batch_data.h"
#include "model/sim_settings.h"
#include "sfs/obs_sim_sfs.h"
#include "sfs_fixture.h"

namespace sfstest {

// A simulated data set: the demes, their genetic data and the site lists.
struct TSimData {
  explicit TSimData(const TRunSwitches& switches) : data(demes, switches) {}
  TSimData(const TSimData&) = delete;
  TDemeCollection demes;
  TSiteLists lists;
  TBatchData data;
};

// chroms[c][k] is site k of chromosome c: one character per sampled gene, demes in
// order ('0' to '3' SNP states, '9' a state that is not); a leading '#' makes it a
// microsatellite site.  numSites is the number of simulated sites of all chromosomes.
// The data follow `switches`, which must outlive them.
inline std::unique_ptr<TSimData> simulatedData(const TRunSwitches& switches,
                                               const std::vector<int>& samples,
                                               const std::vector<int>& pools,
                                               const std::vector<std::vector<std::string>>& chroms,
                                               int64_t numSites) {
  auto sim = std::make_unique<TSimData>(switches);
  sim->demes = demesWithPools(samples, pools);
  TBatchData& c = sim->data;
  auto& lists = sim->lists;
  c.locusStore.polSitesInfo = &lists;
  c.locusStore.loci.resize(samples.size());
  lists.assign(chroms.size(), MY_TArrayAsVector<TPolymSiteInfo>());
  c.chromNumSites.assign(chroms.size(), numSites / static_cast<int64_t>(chroms.size()));
  c.chromNumPolymSites.assign(chroms.size(), 0);
  c.totNumSites = numSites;
  c.totNumPolymSites = 0;
  for (std::size_t ch = 0; ch < chroms.size(); ++ch) {
    const int numCols = static_cast<int>(chroms[ch].size());
    c.chromNumPolymSites[ch] = numCols;
    c.totNumPolymSites += numCols;
    int firstGene = 0;
    for (std::size_t d = 0; d < samples.size(); ++d) {
      if (samples[d] <= 0) continue;
      TLocusAsShortIntArray m(samples[d], numCols);
      for (int g = 0; g < samples[d]; ++g)
        for (int k = 0; k < numCols; ++k) {
          const std::string& site = chroms[ch][std::size_t(k)];
          const std::size_t at = site[0] == '#' ? 1 : 0;
          m.state(g, k) = int16_t(site[at + std::size_t(firstGene + g)] - '0');
        }
      c.locusStore.loci[d].Add(std::move(m));
      firstGene += samples[d];
    }
    for (int k = 0; k < numCols; ++k) {
      TPolymSiteInfo info;
      info.position = k;
      info.dataType = chroms[ch][std::size_t(k)][0] == '#' ? MICROSAT : DNA;
      lists[ch].Add(info);
    }
  }
  return sim;
}

// Random SNP data: mostly biallelic sites, some with three alleles, some back to one
// allele, some without the ancestral allele.
inline std::vector<std::vector<std::string>> randomSites(int numChroms, int sitesPerChrom,
                                                         int numGenes, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::vector<std::string>> chroms(static_cast<std::size_t>(numChroms));
  for (auto& sites : chroms)
    for (int k = 0; k < sitesPerChrom; ++k) {
      const auto kind = static_cast<unsigned>(rng() % 10);
      const char a = kind == 9 ? '1' : '0';
      const char b = char('1' + (kind == 9 ? 1 : rng() % 3));
      std::string s;
      for (int g = 0; g < numGenes; ++g) {
        const unsigned u = rng() % 4;
        s += kind == 8 ? a : (kind == 7 && u == 0 ? '3' : (u < 2 ? a : b));
      }
      sites.push_back(s);
    }
  return chroms;
}

// The spectra of `sites` (strings of states over every gene) for pools of `poolOf` each
// gene, counted directly: derived configurations are the genes not carrying 0; minor
// configurations those carrying the rarer of the two alleles (both, by half, on a tie).
struct TNaiveObserved {
  std::map<std::pair<int, int>, std::vector<double>> daf, maf;  // (i, j), j <= i, as in AFS
  std::vector<double> multiDAF, multiMAF, pooledDAF, pooledMAF;
};

inline TNaiveObserved naiveObserved(const std::vector<std::string>& sites,
                                    const std::vector<int>& poolOf, const std::vector<int>& sizes,
                                    double monomorphic) {
  TNaiveObserved s;
  const int K = static_cast<int>(sizes.size());
  const int N = static_cast<int>(poolOf.size());
  int entries = 1;
  for (int n : sizes) entries *= n + 1;
  s.multiDAF.assign(std::size_t(entries), 0.0);
  s.multiMAF = s.multiDAF;
  s.pooledDAF.assign(std::size_t(N + 1), 0.0);
  s.pooledMAF = s.pooledDAF;
  for (int i = 0; i < K; ++i)
    for (int j = 0; j <= i; ++j)
      s.daf[{i, j}].assign(
          std::size_t((sizes[std::size_t(i)] + 1) * (i == j ? 1 : sizes[std::size_t(j)] + 1)), 0.0);
  s.maf = s.daf;
  // Adds w at a configuration given per pool (and over every gene for the pooled spectra).
  auto add = [&](auto& joint, std::vector<double>& multi, std::vector<double>& pooled,
                 const std::vector<int>& cfg, int total, double w) {
    multi[std::size_t(flat(cfg, sizes))] += w;
    pooled[std::size_t(total)] += w;
    for (int i = 0; i < K; ++i)
      for (int j = 0; j <= i; ++j) {
        const int cell =
            i == j ? cfg[std::size_t(i)]
                   : cfg[std::size_t(i)] * (sizes[std::size_t(j)] + 1) + cfg[std::size_t(j)];
        joint[{i, j}][std::size_t(cell)] += w;
      }
  };
  add(s.daf, s.multiDAF, s.pooledDAF, std::vector<int>(std::size_t(K), 0), 0, monomorphic);
  add(s.maf, s.multiMAF, s.pooledMAF, std::vector<int>(std::size_t(K), 0), 0, monomorphic);
  for (const std::string& site : sites) {
    std::map<char, int> alleles;
    for (char x : site) ++alleles[x];
    if (alleles.size() > 2) continue;
    auto carrying = [&](auto pred) {
      std::vector<int> cfg(std::size_t(K), 0);
      int total = 0;
      for (int g = 0; g < N; ++g)
        if (pred(site[std::size_t(g)])) {
          ++total;
          if (poolOf[std::size_t(g)] >= 0) ++cfg[std::size_t(poolOf[std::size_t(g)])];
        }
      return std::make_pair(cfg, total);
    };
    const auto [derived, numDerived] = carrying([](char x) { return x != '0'; });
    if (numDerived > 0 && numDerived < N)
      add(s.daf, s.multiDAF, s.pooledDAF, derived, numDerived, 1.0);
    if (alleles.size() == 1) {
      add(s.maf, s.multiMAF, s.pooledMAF, std::vector<int>(std::size_t(K), 0), 0, 1.0);
      continue;
    }
    const char first = alleles.begin()->first, second = alleles.rbegin()->first;
    const auto [withFirst, numFirst] = carrying([&](char x) { return x == first; });
    const auto [withSecond, numSecond] = carrying([&](char x) { return x == second; });
    if (numFirst != numSecond) {
      const bool firstRarer = numFirst < numSecond;
      add(s.maf, s.multiMAF, s.pooledMAF, firstRarer ? withFirst : withSecond,
          firstRarer ? numFirst : numSecond, 1.0);
    } else {
      add(s.maf, s.multiMAF, s.pooledMAF, withFirst, numFirst, 0.5);
      add(s.maf, s.multiMAF, s.pooledMAF, withSecond, numSecond, 0.5);
    }
  }
  return s;
}

}  // namespace sfstest
