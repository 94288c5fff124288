// Expected spectra of two demes that split T generations ago without migration, from
// the engine's genealogies: the pools' own classes against coalescent theory, and the
// joint spectrum against genealogies of the same model from scrm (Debian package),
// enumerated naively.  The scrm part is skipped when /usr/bin/scrm is absent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "../coalescent/engine_fixture.h"
#include "sfs/exp_sfs.h"
#include "sfs_fixture.h"

namespace {

using coaltest::moments;
using coaltest::TMoments;

constexpr double kN = 1000;  // gene copies in each deme and in the ancestral deme
constexpr double kT = 500;   // split, generations
constexpr int kReps = 3000;

// Per-genealogy joint spectrum (rows: copies in pool 1, columns: in pool 0), in
// generations, one vector of replicate values per cell; and the same for the classes
// of each pool.
struct TSamples {
  std::vector<std::vector<double>> joint = std::vector<std::vector<double>>(12);
  std::vector<std::vector<double>> pool0 = std::vector<std::vector<double>>(4);
  std::vector<std::vector<double>> pool1 = std::vector<std::vector<double>>(3);
};

void expectSameMean(const std::vector<double>& a, const std::vector<double>& b,
                    const std::string& what) {
  TMoments x = moments(a), y = moments(b);
  EXPECT_NEAR(x.mean, y.mean, 4 * std::sqrt(x.se * x.se + y.se * y.se) + 1e-9) << what;
}

TEST(SplitDemesSpectrum, EngineGenealogiesAgreeWithTheoryAndWithScrm) {
  TRunSwitches sw;
  coaltest::TEngine e(coaltest::TModel({1000, 1000}, {3, 2})
                          .withEvent(coaltest::event(500, 1, 0, 1, 1))
                          .withPools({0, 1}),
                      2024);
  ASSERT_TRUE(e.built);
  sw.compDAF = true;
  sw.compMAF = sw.isMultiSFS = sw.computePooledSFS = false;
  TExpectedSFS acc(sw);
  ASSERT_TRUE(acc.create(e.demes));
  TSamples ours;
  const double unit = TDemeCollection::CTTimeUnit;
  for (int r = 0; r < kReps; ++r) {
    ASSERT_EQ(e.demes.buildTreeNoRecContinousTime(), TDemeCollection::kMRCAFound);
    acc.reset();
    sfstest::accumulate(acc, e.demes.tree);
    for (std::size_t x = 0; x < 12; ++x) ours.joint[x].push_back(acc.expDAF(1, 0).v[x] * unit);
    for (std::size_t k = 0; k < 4; ++k) ours.pool0[k].push_back(acc.expDAF.pop(0).v[k] * unit);
    for (std::size_t k = 0; k < 3; ++k) ours.pool1[k].push_back(acc.expDAF.pop(1).v[k] * unit);
  }
  // Within a pool, genes coalesce at rate 1 / N per pair before and after the split, so
  // the branches above k of its n genes have length 2N / k for 0 < k < n.
  auto expectTheory = [](const std::vector<double>& v, double mean, const char* what) {
    TMoments m = moments(v);
    EXPECT_NEAR(m.mean, mean, 4 * m.se) << what;
  };
  expectTheory(ours.pool0[1], 2 * kN, "pool 0, class 1");
  expectTheory(ours.pool0[2], kN, "pool 0, class 2");
  expectTheory(ours.pool1[1], 2 * kN, "pool 1, class 1");

  const char* scrm = "/usr/bin/scrm";
  if (access(scrm, X_OK) != 0) GTEST_SKIP() << "scrm is not installed";
  // scrm's time unit is 4 N0 generations with N = 2 N0 copies; samples 1-3 are pool 0.
  const std::string command = std::string(scrm) + " 5 " + std::to_string(kReps) + " -I 2 3 2 -ej " +
                              std::to_string(kT / (2 * kN)) + " 2 1 -T -seed 777";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  TSamples theirs;
  char line[8192];
  while (fgets(line, sizeof line, pipe)) {
    if (line[0] != '(') continue;
    sfstest::TGenealogy g(line, {0, 1}, [](int label) { return label <= 3 ? 0 : 1; });
    std::vector<double> cells(12, 0.0);
    for (const sfstest::TBranch& b : sfstest::enumerateBranches(g.c.tree, 2))
      cells[std::size_t(b.counts[1] * 4 + b.counts[0])] += b.length * 2 * kN;
    for (std::size_t x = 0; x < 12; ++x) theirs.joint[x].push_back(cells[x]);
  }
  pclose(pipe);
  ASSERT_EQ(theirs.joint[0].size(), std::size_t(kReps));
  for (std::size_t x = 0; x < 12; ++x)
    expectSameMean(ours.joint[x], theirs.joint[x],
                   "cell (" + std::to_string(x / 4) + ", " + std::to_string(x % 4) + ")");
}

}  // namespace
