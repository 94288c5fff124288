// Observed spectra of simulated data: site classification, which sites are counted,
// every layout against a direct count, and bootstrap replicates.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "foundation/global_random.h"
#include "sfs/sfs_pools.h"
#include "sim_data_fixture.h"

namespace {

using sfstest::naiveObserved;
using sfstest::randomSites;
using sfstest::simulatedData;

void setKinds(TRunSwitches& sw, bool maf, bool daf, bool pooled, bool multi) {
  sw.compMAF = maf;
  sw.compDAF = daf;
  sw.computePooledSFS = pooled;
  sw.isMultiSFS = multi;
  sw.SNPascertainment = false;
  sw.maxNumSNPs = 0;
  sw.foldedSFS = false;
}

// The spectra of replicate 0 of a collection.
TObsSimSFS observe(const TBatchData& c) {
  TObsSimSFS obs(c.switches);
  obs.createPolymPosVector(c);
  EXPECT_TRUE(obs.computeObsMAFSandDAFS(c, 0));
  return obs;
}

GlobalRandom& seededGenerator(uint64_t seed) {
  static GlobalRandom g;
  g.InitializeGenerator(seed);
  return g;
}

TEST(ObsSimSFS, SitesAreClassifiedOverTheWholeSample) {
  TRunSwitches sw;
  setKinds(sw, true, true, false, false);
  struct Case {
    const char* site;
    int minor;
    bool equal, multi, mono, allAnc, allDer;
  } cases[] = {
      {"0011", 0, true, false, false, false, false},   // tie goes to the lower allele
      {"0111", 0, false, false, false, false, false},  // ancestral allele is the minor one
      {"0001", 1, false, false, false, false, false}, {"1122", 1, true, false, false, false, true},
      {"0000", 0, false, false, true, true, false},   {"2222", 2, false, false, true, false, true},
      {"0123", 0, false, true, false, false, false},  {"0012", 1, false, true, false, false, false},
  };
  std::vector<std::string> sites;
  for (const Case& k : cases) sites.push_back(k.site);
  auto simData = simulatedData(sw, {1, 3}, {}, {sites}, 100);
  TBatchData& c = simData->data;
  TObsSimSFS obs(sw);
  obs.createPolymPosVector(c);
  ASSERT_TRUE(obs.determineAllelicSiteProperties(c));
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const Case& k = cases[i];
    EXPECT_EQ(obs.minorAllele[i], k.minor) << k.site;
    EXPECT_EQ(obs.minorNotAncestral[i], k.minor != 0) << k.site;
    EXPECT_EQ(obs.equalFreqSite[i], k.equal) << k.site;
    EXPECT_EQ(obs.multiAllelic[i], k.multi) << k.site;
    EXPECT_EQ(obs.monomorphicSite[i], k.mono) << k.site;
    EXPECT_EQ(obs.allAncestral[i], k.allAnc) << k.site;
    EXPECT_EQ(obs.allDerived[i], k.allDer) << k.site;
  }
  EXPECT_EQ(obs.numMultiAllelicSites, 2);
  EXPECT_EQ(obs.numAllAncestralSites, 1);
  EXPECT_EQ(obs.numAllDerivedSites, 2);
}

TEST(ObsSimSFS, NonSNPDataEndTheSpectraAtTheirSite) {
  TRunSwitches sw;
  setKinds(sw, false, true, false, false);
  auto simData = simulatedData(sw, {4}, {}, {{"0011", "0901", "0001"}}, 10);
  TBatchData& c = simData->data;
  TObsSimSFS obs(sw);
  obs.createPolymPosVector(c);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(obs.computeObsMAFSandDAFS(c, 0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "non-SNP data in individual no. 2 in population 0, locus no. 2 (data = <9>)\n");
  EXPECT_EQ(obs.numClassifiedSites, 1);
  EXPECT_EQ(obs.obsSimDAF->pop(0).v, (std::vector<double>{7, 0, 1, 0, 0}));
}

// Every layout and kind against the direct count, on random data with sites of three
// alleles, sites back to one allele, sites without the ancestral allele, a deme that
// belongs to no pool, and a microsatellite site that must not be counted.
TEST(ObsSimSFS, EveryLayoutMatchesTheDirectCount) {
  TRunSwitches sw;
  struct Case {
    const char* name;
    std::vector<int> samples, pools;
  } cases[] = {
      {"one deme", {5}, {}},
      {"three demes", {3, 2, 4}, {}},
      {"shared pool and a deme without pool", {2, 3, 1, 2}, {0, 0, -1, 1}},
  };
  for (const Case& k : cases) {
    int N = 0;
    for (int n : k.samples) N += n;
    auto chroms = randomSites(3, 40, N, 17u + static_cast<unsigned>(N));
    chroms[1].insert(chroms[1].begin() + 3, "#" + std::string(std::size_t(N), '5'));
    const int64_t numSites = 1000;
    for (int mode = 0; mode < 3; ++mode) {
      setKinds(sw, true, true, mode == 1, mode == 2);
      auto simData = simulatedData(sw, k.samples, k.pools, chroms, numSites);
      TBatchData& c = simData->data;
      TObsSimSFS obs = observe(c);
      std::vector<int> poolOf;
      for (const TDeme& d : c.collection.demes)
        for (int g = 0; g < d.sampleSize; ++g) poolOf.push_back(mode == 1 ? 0 : d.sfsPool);
      std::vector<std::string> dnaSites;
      for (const auto& sites : chroms)
        for (const std::string& s : sites)
          if (s[0] != '#') dnaSites.push_back(s);
      std::vector<int> sizes;
      ASSERT_TRUE(getSFSPoolSizes(c.collection, sizes));
      if (mode == 1) sizes = {N};
      const sfstest::TNaiveObserved naive =
          naiveObserved(dnaSites, poolOf, sizes, double(numSites) - double(dnaSites.size()));
      const std::string what = std::string(k.name) + ", mode " + std::to_string(mode);
      if (mode == 2) {
        EXPECT_EQ(obs.obsSimMultiDAF->sfs, naive.multiDAF) << what;
        EXPECT_EQ(obs.obsSimMultiMAF->sfs, naive.multiMAF) << what;
      } else if (mode == 1) {
        EXPECT_EQ(obs.obsSimPooledDAF->pop(0).v, naive.pooledDAF) << what;
        EXPECT_EQ(obs.obsSimPooledMAF->pop(0).v, naive.pooledMAF) << what;
      } else {
        for (const auto& [ij, values] : naive.daf)
          EXPECT_EQ((*obs.obsSimDAF)(ij.first, ij.second).v, values) << what;
        for (const auto& [ij, values] : naive.maf)
          EXPECT_EQ((*obs.obsSimMAF)(ij.first, ij.second).v, values) << what;
      }
    }
  }
}

// Many small pools and sites carried by few genes, as in models of many demes: most
// pairs have no data at a site and owe it to their all-zero entry.  Sites carried by
// one or two genes, by all but one, by half the genes (a tie of the minor allele), by
// none, and without the ancestral allele, over a deme without pool.
TEST(ObsSimSFS, SparseSitesOverManyPoolsMatchTheDirectCount) {
  TRunSwitches sw;
  setKinds(sw, true, true, false, false);
  const std::vector<int> samples{2, 1, 2, 2, 1, 2, 2, 1, 2, 1, 2, 2};
  std::vector<int> pools;
  for (int d = 0, p = 0; d < int(samples.size()); ++d) pools.push_back(d == 4 ? -1 : p++);
  const int N = 20;
  std::mt19937 rng(23);
  std::vector<std::vector<std::string>> chroms(2);
  for (auto& sites : chroms)
    for (int k = 0; k < 60; ++k) {
      const int carriers[] = {1, 1, 2, 2, 3, N - 1, N / 2, 0, N};
      const int m = carriers[rng() % 9];
      const char ancestral = rng() % 5 == 0 ? '2' : '0';
      std::string site(std::size_t(N), ancestral);
      for (int placed = 0; placed < m;) {
        char& x = site[rng() % std::size_t(N)];
        if (x == ancestral) x = '1', ++placed;
      }
      sites.push_back(site);
    }
  auto simData = simulatedData(sw, samples, pools, chroms, 500);
  TBatchData& c = simData->data;
  std::vector<int> poolOf;
  for (const TDeme& d : c.collection.demes)
    for (int g = 0; g < d.sampleSize; ++g) poolOf.push_back(d.sfsPool);
  std::vector<std::string> dnaSites;
  for (const auto& sites : chroms) dnaSites.insert(dnaSites.end(), sites.begin(), sites.end());
  std::vector<int> sizes;
  ASSERT_TRUE(getSFSPoolSizes(c.collection, sizes));
  const sfstest::TNaiveObserved naive =
      naiveObserved(dnaSites, poolOf, sizes, 500.0 - double(dnaSites.size()));
  // Twice through the same accumulators: nothing owed by one replicate leaks into the next.
  TObsSimSFS obs(sw);
  obs.createPolymPosVector(c);
  for (int r = 0; r < 2; ++r) {
    ASSERT_TRUE(obs.computeObsMAFSandDAFS(c, r));
    for (const auto& [ij, values] : naive.daf)
      ASSERT_EQ((*obs.obsSimDAF)(ij.first, ij.second).v, values) << ij.first << " " << ij.second;
    for (const auto& [ij, values] : naive.maf)
      ASSERT_EQ((*obs.obsSimMAF)(ij.first, ij.second).v, values) << ij.first << " " << ij.second;
  }
}

TEST(ObsSimSFS, MonomorphicEntriesLimitsAndAscertainment) {
  TRunSwitches sw;
  setKinds(sw, true, true, false, false);
  {
    // 100 sites, 3 polymorphic in every pool: 97 in the all-zero entry of every spectrum.
    for (int mode = 0; mode < 3; ++mode) {
      setKinds(sw, true, true, mode == 1, mode == 2);
      auto simData = simulatedData(sw, {3, 3}, {}, {{"001001", "011011"}, {"010001"}}, 100);
      TBatchData& c = simData->data;
      TObsSimSFS obs = observe(c);
      if (mode == 2) {
        EXPECT_EQ(obs.obsSimMultiDAF->sfs[0], 97);
        EXPECT_EQ(obs.obsSimMultiMAF->sfs[0], 97);
        continue;
      }
      for (const AFS* a : {obs.spectrum(true), obs.spectrum(false)})
        for (const auto& row : a->jointSFS)
          for (const TSFSTable& t : row) EXPECT_EQ(t[0], 97) << "mode " << mode;
    }
  }
  setKinds(sw, true, true, false, false);
  {
    // Two of four genes carry allele 1: half a site in class 2 from each side.
    auto simData = simulatedData(sw, {4}, {}, {{"0101"}}, 10);
    TBatchData& c = simData->data;
    EXPECT_EQ(observe(c).obsSimMAF->pop(0).v, (std::vector<double>{9, 0, 1, 0, 0}));
  }
  {
    // A site of three alleles is taken (it uses up one of the two allowed) but adds nothing.
    sw.maxNumSNPs = 2;
    auto simData = simulatedData(sw, {4}, {}, {{"0120", "0001", "0011"}}, 10);
    TBatchData& c = simData->data;
    TObsSimSFS obs = observe(c);
    EXPECT_EQ(obs.obsSimMAF->pop(0).v, (std::vector<double>{8, 1, 0, 0, 0}));
    EXPECT_EQ(obs.obsSimDAF->pop(0).v, (std::vector<double>{8, 1, 0, 0, 0}));
    EXPECT_EQ(obs.numUsableSNPs(c), 2);
  }
  {
    // Five polymorphic sites, at most two SNPs: the first two only.
    sw.maxNumSNPs = 2;
    auto simData =
        simulatedData(sw, {6}, {}, {{"000001", "000011"}, {"000111", "001111", "011111"}}, 50);
    TBatchData& c = simData->data;
    EXPECT_EQ(observe(c).obsSimDAF->pop(0).v, (std::vector<double>{48, 1, 1, 0, 0, 0, 0}));
  }
  {
    // Ascertained sites 1 and 3 (numbered across chromosomes) are the only ones counted.
    sw.maxNumSNPs = 0;
    sw.SNPascertainment = true;
    auto simData =
        simulatedData(sw, {6}, {}, {{"000001", "000011"}, {"000111", "001111", "011111"}}, 50);
    TBatchData& c = simData->data;
    c.ascertainment.ascertainedSites.Add(1);
    c.ascertainment.ascertainedSites.Add(3);
    EXPECT_EQ(observe(c).obsSimDAF->pop(0).v, (std::vector<double>{48, 0, 1, 0, 1, 0, 0}));
  }
}

// A replicate draws as many sites as there are, with replacement; every copy counts.
TEST(ObsSimSFS, BootstrapReplicatesCountEveryCopyOfARedrawnSite) {
  TRunSwitches sw;
  setKinds(sw, false, true, false, false);
  const std::vector<std::string> sites{"0001", "0011", "0111"};
  auto simData = simulatedData(sw, {4}, {}, {sites}, 20);
  TBatchData& c = simData->data;
  c.collection.random = &seededGenerator(11);
  TObsSimSFS obs(sw);
  obs.createPolymPosVector(c);
  bool sawRepeat = false;
  for (int r = 0; r < 20; ++r) {
    ASSERT_TRUE(obs.updateBootPolymPosVector(c));
    ASSERT_TRUE(obs.computeObsMAFSandDAFS(c, r));
    ASSERT_EQ(obs.numSitePositions, 3);
    std::vector<double> expected{17, 0, 0, 0, 0};
    for (const TSimSitePos& p : obs.sitePositions) expected[std::size_t(p.column + 1)] += 1;
    EXPECT_EQ(obs.obsSimDAF->pop(0).v, expected);
    sawRepeat = sawRepeat || std::count(expected.begin() + 1, expected.end(), 0.0) > 1;
  }
  EXPECT_TRUE(sawRepeat);
}

// Under ascertainment a replicate resamples the ascertained sites and counts them all.
TEST(ObsSimSFS, BootstrapUnderAscertainmentResamplesTheAscertainedSites) {
  TRunSwitches sw;
  setKinds(sw, false, true, false, false);
  sw.SNPascertainment = true;
  auto simData =
      simulatedData(sw, {6}, {}, {{"000001", "000011"}, {"000111", "001111", "011111"}}, 50);
  TBatchData& c = simData->data;
  c.ascertainment.ascertainedSites.Add(1);
  c.ascertainment.ascertainedSites.Add(3);
  c.collection.random = &seededGenerator(5);
  TObsSimSFS obs(sw);
  obs.createPolymPosVector(c);
  for (int r = 0; r < 20; ++r) {
    ASSERT_TRUE(obs.updateBootPolymPosVector(c));
    ASSERT_TRUE(obs.computeObsMAFSandDAFS(c, r));
    const std::vector<double>& v = obs.obsSimDAF->pop(0).v;
    EXPECT_EQ(v[0], 48);
    EXPECT_EQ(v[2] + v[4], 2) << "replicate " << r;
  }
}

// The mean of many bootstrap spectra is the observed spectrum, class by class, within
// four standard errors of a multinomial draw of S sites.
TEST(ObsSimSFS, MeanOfBootstrapSpectraIsTheObservedSpectrum) {
  TRunSwitches sw;
  setKinds(sw, true, true, false, false);
  const int n = 8, S = 60, B = 4000;
  std::vector<std::string> sites;
  for (int k = 0; k < S; ++k) {
    const int derived = 1 + (k * k + 3 * k) % (n - 1);
    sites.push_back(std::string(std::size_t(n - derived), '0') +
                    std::string(std::size_t(derived), '1'));
  }
  auto simData = simulatedData(sw, {5, 3}, {}, {sites}, 200);
  TBatchData& c = simData->data;
  c.collection.random = &seededGenerator(2024);
  TObsSimSFS obs = observe(c);
  const AFS observedDAF = *obs.obsSimDAF, observedMAF = *obs.obsSimMAF;
  AFS sumDAF = observedDAF, sumMAF = observedMAF;
  sumDAF.resetArrays();
  sumMAF.resetArrays();
  for (int r = 1; r <= B; ++r) {
    ASSERT_TRUE(obs.updateBootPolymPosVector(c));
    ASSERT_TRUE(obs.computeObsMAFSandDAFS(c, r));
    sumDAF += *obs.obsSimDAF;
    sumMAF += *obs.obsSimMAF;
  }
  for (const auto& [sum, observed] : {std::pair{&sumDAF, &observedDAF}, {&sumMAF, &observedMAF}})
    for (std::size_t i = 0; i < sum->jointSFS.size(); ++i)
      for (std::size_t j = 0; j <= i; ++j) {
        const TSFSTable& o = observed->jointSFS[i][j];
        for (int x = 0; x < o.size(); ++x) {
          const double monomorphic = x == 0 ? 200 - S : 0;  // the same in every replicate
          const double p = (o[x] - monomorphic) / S;
          const double se = std::sqrt(S * p * (1 - p) / B);
          EXPECT_NEAR(sum->jointSFS[i][j][x] / B, o[x], 4 * se + 1e-9)
              << "spectrum (" << i << ", " << j << ") entry " << x;
        }
      }
}

}  // namespace
