// Estimates of the real program against the exact maximum-likelihood estimate: the
// observed spectrum is the expected one of a known history (rounded counts of 10^6
// sites), the exact estimate maximises the likelihood computed from the exact expected
// spectrum (TExactSFS), and the program's estimate must lose little likelihood against
// it, both scored exactly.  The band is that likelihood loss, so it follows the shape of
// the likelihood around the exact estimate instead of a fixed share of the value.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "estimation/brent.h"
#include "sfs/exact_sfs.h"
#include "sim_run_dir.h"

namespace {

using namespace simrun;

constexpr int kGenes = 20;
constexpr double kMutationRate = 1e-7;
constexpr double kSites = 1e6;

// Sizes (genes) from generation 0 and from generation t back on.
struct THistory {
  double n0 = 0, t = 0, n1 = 0;
  std::vector<TSizeEpoch> epochs() const {
    if (t <= 0) return {{0, n0}};
    return {{0, n0}, {t, n1}};
  }
};

// The observed derived-allele spectrum: the expected counts of the sites under `h`.
std::vector<double> expectedCounts(const THistory& h) {
  const TExactSFS exact(kGenes, h.epochs());
  std::vector<double> counts(kGenes + 1, 0.0);
  double polymorphic = 0;
  for (int i = 1; i < kGenes; ++i) {
    counts[std::size_t(i)] = std::round(kSites * kMutationRate * exact.branchLength(i));
    polymorphic += counts[std::size_t(i)];
  }
  counts[0] = kSites - polymorphic;
  return counts;
}

std::string observedFile(const std::vector<double>& counts) {
  std::ostringstream out;
  out << "1 observations\n";
  for (std::size_t i = 0; i < counts.size(); ++i) out << "d0_" << i << "\t";
  out << "\n";
  for (double c : counts) out << c << "\t";
  out << "\n";
  return out.str();
}

// The log10 composite likelihood the program computes, from the exact spectrum: every
// polymorphic class against its share of the tree length, the monomorphic sites against
// the chance that no mutation falls on the genealogy.
double exactLhood(const std::vector<double>& obs, const THistory& h) {
  const TExactSFS exact(kGenes, h.epochs());
  const double total = exact.treeLength();
  double lhood = 0, polymorphic = 0;
  for (int i = 1; i < kGenes; ++i) {
    const double o = obs[std::size_t(i)];
    polymorphic += o;
    if (o >= 1) lhood += o * std::log10(std::max(exact.branchLength(i) / total, 1e-8));
  }
  const double p0 = std::min(std::max(std::exp(-kMutationRate * total), 1e-8), 1 - 1e-8);
  return lhood + obs[0] * std::log10(p0) + polymorphic * std::log10(1 - p0);
}

// The exact estimate of the value (log10) within its log10 bounds.
double exactEstimate(const std::vector<double>& obs, double low, double high,
                     THistory (*history)(double)) {
  const TBrentResult r = brentMinimize([&](double x) { return -exactLhood(obs, history(x)); }, low,
                                       high, 0.5 * (low + high), 0, 1e-9);
  return r.x;
}

std::string oneDeme(const std::string& events) {
  return "//one deme\n1\n//size\nN0\n//sample\n" + std::to_string(kGenes) +
         "\n//growth\n0\n//matrices\n0\n//events\n" + events +
         "//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-7\n";
}

THistory constantSize(double logSize) {
  return {std::pow(10.0, logSize), 0, 0};
}
// Two epochs: a deme of 5000 genes now, of 20000 before the time estimated.
THistory twoEpochs(double logTime) {
  return {5000, std::pow(10.0, logTime), 20000};
}

// One deme of constant size (its size estimated), and two epochs (the time of the
// change estimated): from a start far from the truth, the default search ends within
// 0.1 log10 of the exact maximum, the loss the estimation aims at for one parameter.
TEST(EstimationRecovery, EstimatesReachTheExactMaximum) {
  const struct {
    const char* name;
    THistory truth;
    std::string tpl, est, start;
    double low, high;  // the log10 prior of the value
    THistory (*history)(double);
  } cases[] = {
      {"recover_constant",
       {10000, 0, 0},
       oneDeme("0\n"),
       "[PARAMETERS]\n1 N0 logunif 1000 100000 output\n",
       "N0\n3000\n",
       3,
       5,
       constantSize},
      {"recover_two_epochs",
       {5000, 2000, 20000},
       "//one deme\n1\n//size\n5000\n//sample\n20\n//growth\n0\n//matrices\n0\n//events\n1\n"
       "TEPOCH 0 0 0 4 0 0\n//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-7\n",
       "[PARAMETERS]\n1 TEPOCH logunif 100 20000 output\n",
       "TEPOCH\n300\n",
       2,
       std::log10(20000.0),
       twoEpochs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> obs = expectedCounts(c.truth);
    const double exact = exactEstimate(obs, c.low, c.high, c.history);
    const double exactBest = exactLhood(obs, c.history(exact));
    const fs::path dir = prepareFiles(c.name, {{"model.tpl", c.tpl},
                                               {"model.est", c.est},
                                               {"start.pv", c.start},
                                               {"model_DAFpop0.obs", observedFile(obs)}});
    const TProgramResult r =
        run(dir, {"-t", "model.tpl", "-e", "model.est", "-M", "-d", "-n", "2000", "-L", "4", "-r",
                  "8", "-q", "--initValues", "start.pv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> best = bestValues(dir);
    ASSERT_EQ(best.size(), 4u);
    const double lost = exactBest - exactLhood(obs, c.history(std::log10(best[0])));
    EXPECT_GE(lost, -1e-6);
    EXPECT_LT(lost, 0.1) << "estimate " << best[0] << " against " << std::pow(10.0, exact);
  }
}

}  // namespace
