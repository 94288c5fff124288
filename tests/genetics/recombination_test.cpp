// Recombining chromosomes: genealogies along the chromosome against coalescent theory
// and against scrm's sequentially Markov coalescent with re-joining (scrm -l 0), and
// the rules of the replay on small fixed cases.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "mutation_fixture.h"

namespace {

using coaltest::moments;
using coaltest::TModel;
using muttest::block;
using muttest::TChromosome;

const char* kScrm = "/usr/bin/scrm";

// One replicate of a recombining chromosome: what the tests read from it.
struct TRecReplicate {
  double segregating = 0;     // polymorphic sites
  double points = 0;          // recombination points placed along the chromosome
  std::vector<double> tmrca;  // at the probed sites, in generations
};

// The MRCA line covering site x in the report lines of one chromosome.
double tmrcaAt(const std::string& lines, int64_t x) {
  std::istringstream in(lines);
  int64_t b, e;
  std::string type;
  double time, deme, muts;
  while (in >> b >> e >> type >> time >> deme >> muts)
    if (x >= b && (x < e || (x == e && type == "DNA"))) return time;
  return -1;
}

// `reps` chromosomes of one DNA block (sites, rec and mutation rates per site and
// generation) in one deme of N copies with n genes; TMRCAs at the probed sites.
std::vector<TRecReplicate> simulate(int N, int n, int64_t sites, double rec, double mut, int reps,
                                    const std::vector<int64_t>& probes, uint64_t seed) {
  TChromosome chrom(TModel({N}, {n}), seed);
  TBlock b = block(DNA, sites, mut);
  b.recRate = rec;
  chrom.addBlock(b);
  chrom.settings.finishStructure(0);
  chrom.switches.recordMRCAs = true;
  std::vector<TRecReplicate> out;
  for (int r = 0; r < reps; ++r) {
    chrom.startChromosome();
    chrom.data.reports.mrcaText.clear();
    chrom.c.totNumRecs = 0;
    EXPECT_TRUE(chrom.data.recWalk.simulateRecombiningChrom(chrom.settings, 0, 0));
    TRecReplicate rep;
    rep.segregating = chrom.sites.GetItemsInContainer();
    rep.points = static_cast<double>(chrom.c.totNumRecs);
    for (int64_t x : probes) rep.tmrca.push_back(tmrcaAt(chrom.data.reports.mrcaText, x));
    out.push_back(rep);
    chrom.c.reset(chrom.settings.demeSizes, chrom.settings.growthRates);
  }
  return out;
}

double harmonic(int n, int power = 1) {
  double a = 0;
  for (int i = 1; i < n; ++i) a += 1.0 / std::pow(i, power);
  return a;
}

// Variance of a sample and the standard error of that variance.
struct TVariance {
  double value = 0;
  double se = 0;
};
TVariance variance(const std::vector<double>& x) {
  const double n = static_cast<double>(x.size());
  double mean = 0;
  for (double v : x) mean += v / n;
  double m2 = 0, m4 = 0;
  for (double v : x) {
    m2 += (v - mean) * (v - mean) / n;
    m4 += std::pow(v - mean, 4) / n;
  }
  return {m2 * n / (n - 1), std::sqrt(std::max(m4 - m2 * m2, 0.0) / n)};
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const double n = static_cast<double>(a.size());
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return sab / std::sqrt(saa * sbb);
}

// TMRCA (generations) and total length at the first and last sites of `reps`
// recombining chromosomes of a model, and the same of its genealogies without
// recombination: every site's genealogy must be a genealogy of the model.
struct TMarginals {
  std::vector<double> firstT, lastT, noRecT;
};
TMarginals marginals(const TModel& model, double rho, int reps, uint64_t seed) {
  TMarginals m;
  const int64_t sites = 2001;
  TChromosome chrom(model, seed);
  int64_t N = model.sizes[0];
  TBlock b = block(DNA, sites, 0);
  b.recRate = rho / (2.0 * static_cast<double>(N) * (sites - 1));
  chrom.addBlock(b);
  chrom.settings.finishStructure(0);
  chrom.switches.recordMRCAs = true;
  for (int r = 0; r < reps; ++r) {
    chrom.startChromosome();
    chrom.data.reports.mrcaText.clear();
    EXPECT_TRUE(chrom.data.recWalk.simulateRecombiningChrom(chrom.settings, 0, 0));
    m.firstT.push_back(tmrcaAt(chrom.data.reports.mrcaText, 0));
    m.lastT.push_back(tmrcaAt(chrom.data.reports.mrcaText, sites - 1));
    chrom.c.reset(chrom.settings.demeSizes, chrom.settings.growthRates);
    EXPECT_EQ(chrom.c.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    m.noRecT.push_back(chrom.c.tree.root->time * TDemeCollection::CTTimeUnit);
    chrom.c.reset(chrom.settings.demeSizes, chrom.settings.growthRates);
  }
  return m;
}

TEST(RecombiningChromosome, EverySiteHasAGenealogyOfTheModel) {
  using coaltest::event;
  using coaltest::keepAll;
  const std::vector<std::vector<double>> migration = {{0, 0.0005}, {0.0005, 0}};
  struct Case {
    const char* name;
    TModel model;
  } cases[] = {
      {"growth", TModel({10000}, {6}).withGrowth({-0.0002})},
      {"shrinking then constant",
       TModel({20000}, {6}).withGrowth({-0.0002}).withEvent(event(3000, 0, 0, 0, 1))},
      {"two demes with migration", TModel({4000, 4000}, {3, 3}).withMatrix(migration)},
      {"split", TModel({5000, 2000}, {3, 3}).withEvent(event(3000, 1, 0, 1, 1))},
      {"admixture pulse and split", TModel({5000, 5000}, {4, 2})
                                        .withEvent(keepAll(event(500, 0, 1, 0.3, 1)))
                                        .withEvent(keepAll(event(8000, 1, 0, 1, 1)))},
      {"dated sample", TModel({5000, 5000}, {3, 3})
                           .withAges({0, 2000})
                           .withEvent(keepAll(event(4000, 1, 0, 1, 1)))},
  };
  const int reps = 1500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TMarginals m = marginals(c.model, 20, reps, 5150);
    const auto noRec = moments(m.noRecT);
    for (const auto* t : {&m.firstT, &m.lastT}) {
      const auto rec = moments(*t);
      EXPECT_NEAR(rec.mean, noRec.mean, 4 * std::hypot(rec.se, noRec.se));
    }
  }
}

// Lines of scrm's output for `args` (fixed seed).
std::vector<std::string> runScrm(const std::string& args) {
  std::vector<std::string> lines;
  const std::string command = std::string(kScrm) + " " + args + " -seed 90210";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  char buffer[1 << 16];
  while (fgets(buffer, sizeof buffer, pipe)) lines.emplace_back(buffer);
  pclose(pipe);
  return lines;
}

// Ten genes in a deme of N = 10000 copies: theta = 2 N mu L = 5 and rho = 2 N r (L - 1)
// = 10 (scrm's 4 N0 is 2 N, N0 diploids making N copies).
constexpr int kN = 10000;
constexpr int kGenes = 10;
constexpr int64_t kSites = 10001;
constexpr double kRec = 5e-8;
constexpr double kMut = 2.5e-8;
constexpr double kTheta = 2.0 * kN * kMut * kSites;
constexpr double kRho = 2.0 * kN * kRec * (kSites - 1);

TEST(RecombiningChromosome, MarginalGenealogiesAndCrossoversFollowTheCoalescent) {
  const int reps = 1500;
  const std::vector<int64_t> probes = {0, kSites / 2, kSites - 1};
  const auto reps_ = simulate(kN, kGenes, kSites, kRec, kMut, reps, probes, 777);
  std::vector<double> s, points;
  std::vector<std::vector<double>> t(probes.size());
  for (const TRecReplicate& r : reps_) {
    s.push_back(r.segregating);
    points.push_back(r.points);
    for (std::size_t k = 0; k < probes.size(); ++k) t[k].push_back(r.tmrca[k]);
  }
  // Segregating sites: theta a1 whatever the recombination (a few sites hit twice).
  const auto ms = moments(s);
  EXPECT_NEAR(ms.mean, kTheta * harmonic(kGenes), 4 * ms.se);
  // Crossovers on the genealogies: rho times the expected length in 2N units, a1.
  const auto mp = moments(points);
  EXPECT_NEAR(mp.mean, kRho * harmonic(kGenes), 4 * mp.se);
  // Every site's genealogy is a coalescent genealogy: E[TMRCA] = 2N (1 - 1/n).
  for (std::size_t k = 0; k < probes.size(); ++k) {
    const auto mt = moments(t[k]);
    EXPECT_NEAR(mt.mean, 2.0 * kN * (1 - 1.0 / kGenes), 4 * mt.se) << "site " << probes[k];
  }
  // Recombination lowers the variance of S below theta a1 + theta^2 a2.
  const TVariance vs = variance(s);
  const double unlinked = kTheta * harmonic(kGenes) + kTheta * kTheta * harmonic(kGenes, 2);
  EXPECT_LT(vs.value + 3 * vs.se, unlinked);
}

TEST(RecombiningChromosome, SegregatingSitesAndLinkageMatchScrm) {
  if (access(kScrm, X_OK) != 0) GTEST_SKIP() << "scrm is not installed";
  const int reps = 1500;
  // Variance of S at rho = 10 against scrm -l 0 (20000 replicates).
  std::vector<double> theirS;
  std::ostringstream args;
  args << kGenes << " 20000 -t " << kTheta << " -r " << kRho << " " << kSites << " -l 0";
  for (const std::string& line : runScrm(args.str()))
    if (line.rfind("segsites:", 0) == 0) theirS.push_back(std::stod(line.substr(9)));
  ASSERT_EQ(theirS.size(), 20000u);
  std::vector<double> ourS;
  for (const TRecReplicate& r : simulate(kN, kGenes, kSites, kRec, kMut, reps, {}, 4242))
    ourS.push_back(r.segregating);
  const TVariance ours = variance(ourS), theirs = variance(theirS);
  EXPECT_NEAR(ours.value, theirs.value, 4 * std::hypot(ours.se, theirs.se));

  // Decay of the correlation of the TMRCAs of two genes with distance: sites 0 and d
  // at rho = 2N r d of 0.5, 2 and 8, against scrm's trees at the same distances.
  const int pairReps = 6000;
  for (double rho : {0.5, 2.0, 8.0}) {
    SCOPED_TRACE(rho);
    const int64_t sites = 1001;
    const double rec = rho / (2.0 * kN * (sites - 1));
    std::vector<double> a, b;
    for (const TRecReplicate& r : simulate(kN, 2, sites, rec, 0, pairReps, {0, sites - 1}, 99)) {
      a.push_back(r.tmrca[0]);
      b.push_back(r.tmrca[1]);
    }
    // scrm -T: one tree per segment, "[length](1:t,2:t);"; the first and last of each
    // replicate hold the two ends.
    std::ostringstream scrmArgs;
    scrmArgs << "2 " << pairReps << " -r " << rho << " " << sites << " -l 0 -T";
    std::vector<double> sa, sb;
    double last = -1;
    for (const std::string& line : runScrm(scrmArgs.str())) {
      if (line.rfind("//", 0) == 0) {
        if (last >= 0) sb.push_back(last);
        last = -1;
        continue;
      }
      const auto colon = line.find(':');
      if (line.empty() || line[0] != '[' || colon == std::string::npos) continue;
      last = std::stod(line.substr(colon + 1));
      if (sa.size() == sb.size()) sa.push_back(last);
    }
    if (last >= 0) sb.push_back(last);
    ASSERT_EQ(sa.size(), static_cast<std::size_t>(pairReps));
    ASSERT_EQ(sb.size(), static_cast<std::size_t>(pairReps));
    // Fisher's z of each correlation has standard error 1 / sqrt(n - 3).
    const double se = std::sqrt(2.0 / (pairReps - 3));
    EXPECT_NEAR(std::atanh(correlation(a, b)), std::atanh(correlation(sa, sb)), 4 * se);
  }
}

}  // namespace

namespace {

// A block without recombination inside a recombining chromosome keeps one genealogy:
// only its first site may get a new one, through the rate of the block before it.
TEST(RecombiningChromosome, BlockWithoutRecombinationSharesOneGenealogy) {
  TChromosome chrom(TModel({10000}, {8}), 31);
  double previous = 0;  // a block's left rate is the rate of the block before it
  for (double rate : {1e-6, 0.0, 1e-6}) {
    TBlock b = block(DNA, 2000, 1e-8);
    b.recRate = rate;
    b.leftRecRate = previous;
    previous = rate;
    chrom.addBlock(b);
  }
  chrom.settings.finishStructure(0);
  int atFirstSite = 0;
  for (int r = 0; r < 40; ++r) {
    chrom.startChromosome();
    chrom.c.recPositions.clear();
    ASSERT_TRUE(chrom.data.recWalk.simulateRecombiningChrom(chrom.settings, 0, 0));
    for (const TRecPosInfo& p : chrom.c.recPositions) {
      // Block 1 holds sites 2000 to 3999; block 2 starts at 4000 with block 1's rate.
      EXPECT_FALSE(p.position > 2000 && p.position <= 4000) << p.position;
      if (p.position == 2000) ++atFirstSite;
    }
    chrom.c.reset(chrom.settings.demeSizes, chrom.settings.growthRates);
  }
  EXPECT_GT(atFirstSite, 0);
}

// Two genes, one recombination point on the branch of gene 0 at time t below their
// coalescence at T: the cut lineage meets its own discarded branch or gene 1 at rate
// 1/N each, so the genealogy comes back unchanged with probability
// (1 - exp(-2 (T - t) / N)) / 2, and otherwise the two genes coalesce elsewhere.
TEST(RecombinationReplay, CutLineageRejoiningItsOwnBranchRestoresTheGenealogy) {
  coaltest::TEngine e(TModel({1000}, {2}), 8080);
  ASSERT_TRUE(e.built);
  TDemeCollection& c = e.demes;
  const int reps = 4000;
  double expected = 0, variance = 0;
  int unchanged = 0;
  for (int r = 0; r < reps; ++r) {
    ASSERT_EQ(c.buildFirstTreeForRecCT(0, false), TDemeCollection::kMRCAFound);
    const double T = c.tree.root->time;
    c.tree.locateRecombinationsOnTreeC(1, c.tree.root->calcTreeSizeC(), c);
    ASSERT_EQ(c.tree.numRecs, 1);
    c.tree.recLocations[0] = TRecLocation{T / 2, 0, 0};
    ASSERT_EQ(c.replayBuildTreeWithRecs(1, 0, false), TDemeCollection::kMRCAFound);
    ASSERT_EQ(c.tree.numCoalescences, 1);
    if (c.tree.root->time == T) ++unchanged;
    const double p = 0.5 * (1 - std::exp(-2 * (T / 2) * TDemeCollection::CTTimeUnit / 1000));
    expected += p;
    variance += p * (1 - p);
    c.reset(e.settings->demeSizes, e.settings->growthRates);
  }
  EXPECT_NEAR(unchanged, expected, 4 * std::sqrt(variance));
}

// Three genes, both branches below their first coalescence cut: at that coalescence
// the two discarded upper parts become one, which the replay carries to the root
// (a leftover would break the recorded positions of the last coalescence).  Every
// replay must give a whole genealogy of the three genes.
TEST(RecombinationReplay, TwoDiscardedUpperPartsMergeIntoOne) {
  coaltest::TEngine e(TModel({1000}, {3}), 4242);
  ASSERT_TRUE(e.built);
  TDemeCollection& c = e.demes;
  for (int r = 0; r < 500; ++r) {
    ASSERT_EQ(c.buildFirstTreeForRecCT(0, false), TDemeCollection::kMRCAFound);
    TNode* first = c.tree.root->desc1->desc1 != nullptr ? c.tree.root->desc1 : c.tree.root->desc2;
    ASSERT_NE(first->desc1, nullptr);
    c.tree.locateRecombinationsOnTreeC(2, c.tree.root->calcTreeSizeC(), c);
    ASSERT_EQ(c.tree.numRecs, 2);
    c.tree.recLocations[0] = TRecLocation{first->time / 3, 0, first->desc1->nodeIndex};
    c.tree.recLocations[1] = TRecLocation{first->time / 2, 0, first->desc2->nodeIndex};
    ASSERT_EQ(c.replayBuildTreeWithRecs(1, 0, false), TDemeCollection::kMRCAFound) << "rep " << r;
    ASSERT_EQ(c.tree.numCoalescences, 2);
    for (int k = 0; k < 3; ++k) {
      const TNode* n = c.tree.node(k);
      while (n->ancestor != nullptr) {
        ASSERT_LT(n->time, n->ancestor->time);
        n = n->ancestor;
      }
      ASSERT_EQ(n, c.tree.root);
    }
    c.reset(e.settings->demeSizes, e.settings->growthRates);
  }
}

// More than a genealogy's placeholders stops it with a model error.
TEST(RecombinationReplay, TooManyPlaceholdersStopTheGenealogy) {
  coaltest::TEngine e(TModel({100000}, {1500}), 5);
  ASSERT_TRUE(e.built);
  TDemeCollection& c = e.demes;
  ASSERT_EQ(c.buildFirstTreeForRecCT(0, false), TDemeCollection::kMRCAFound);
  c.tree.locateRecombinationsOnTreeC(20000, c.tree.root->calcTreeSizeC(), c);
  testing::internal::CaptureStderr();
  const int status = c.replayBuildTreeWithRecs(1, 0, false);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, TDemeCollection::kDemeExtinct);
  EXPECT_NE(err.find("Too many new nodes created (1000). Cannot proceed with simulations.\n"),
            std::string::npos)
      << err;
}

}  // namespace
