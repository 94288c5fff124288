// Composite likelihood: worked examples, and the fast code against the formula written
// out directly on small spectra.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "lhood_formula.h"
#include "sfs/exp_sfs.h"
#include "sfs/obs_afs.h"
#include "sfs/sfs_lhood.h"
#include "sfs_fixture.h"

namespace {

using sfstest::demesWithPools;
using sfstest::pairFormula;

// A container of the pools of `c` holding the given spectra: one pool's classes, or
// the joint spectrum of pools (1, 0), row-major.
AFS spectrum(const TRunSwitches& sw, const TDemeCollection& c, const std::vector<double>& values,
             bool relative) {
  // Works for one pool or for two pools; with more pools only the pair (1, 0) is filled.
  AFS a(sw, false);
  EXPECT_TRUE(a.createArrays(c));
  if (a.numPools() == 1)
    a.pop(0).v = values;
  else
    a(1, 0).v = values;
  // Relative spectra are the expected ones: the flag set here decides how computeTotLogLHood
  // treats the container.
  a.hasAbsoluteValues = !relative;
  return a;
}

double log10(double x) {
  return std::log10(x);
}

TEST(Likelihood, WorkedExamples) {
  TRunSwitches sw;
  TDemeCollection onePool = demesWithPools({2});
  struct Case {
    const char* name;
    std::vector<double> expected, observed;
    double minValid;
    bool mono;
    double lhood;
  } cases[] = {
      {"conditioning gives (0.5, 0.6, 0.4)",
       {0.5, 0.3, 0.2},
       {0, 6, 4},
       1,
       false,
       6 * log10(0.6) + 4 * log10(0.4)},
      {"classes 0 and 2 pooled below 5 sites",
       {0.5, 0.3, 0.2},
       {0, 6, 4},
       5,
       false,
       6 * log10(0.6) + 4 * log10(0.9)},
      {"a class the model cannot produce scores -8 per site",
       {0.5, 0.5, 0},
       {0, 6, 3},
       1,
       false,
       -24},
      {"no observed site: no term at all", {0.5, 0.5, 0}, {0, 0, 0}, 1, true, 0},
      // Expected mass all at class 0: the monomorphic probability is kept below 1.
      {"monomorphic probability clamped",
       {1, 0, 0},
       {10, 2, 0},
       1,
       true,
       10 * log10(1 - 1e-8) + 2 * -8.0 + 2 * log10(1 - (1 - 1e-8))},
  };
  for (const Case& k : cases) {
    sw.minValidSFSEntry = k.minValid;
    AFS expected = spectrum(sw, onePool, k.expected, true);
    AFS observed = spectrum(sw, onePool, k.observed, false);
    // The last argument decides whether monomorphic sites add a term; the first three cases leave
    // it out.
    const double L = expected.computeTotLogLHood(observed, k.mono);
    EXPECT_TRUE(std::isfinite(L)) << k.name;
    EXPECT_NEAR(L, k.lhood, 1e-9) << k.name;
  }
  sw.minValidSFSEntry = 1;
  AFS conditioned = spectrum(sw, onePool, {0.5, 0.3, 0.2}, true);
  // Only classes 1 and up are divided by 1 − p[0] = 0.5; class 0 keeps 0.5.
  conditioned.conditionOnPolymorphism();
  EXPECT_NEAR(conditioned.pop(0)[1], 0.6, 1e-15);
  EXPECT_NEAR(conditioned.pop(0)[2], 0.4, 1e-15);
  EXPECT_EQ(conditioned.pop(0)[0], 0.5);
}

TEST(Likelihood, PairsMatchTheDirectFormulaWithTheirOwnTotalsAndOneConditioning) {
  TRunSwitches sw;
  TDemeCollection c = demesWithPools({2, 1});  // joint spectrum 3 x 2
  const std::vector<double> p{0.4, 0.2, 0.1, 0.1, 0.15, 0.05};
  AFS expected = spectrum(sw, c, p, true);
  expected.totTreeLength = 3;  // time units over numSims genealogies
  expected.numSims = 2;
  expected.mutRate = 2e-8;
  // Tree length over simulations is 3/2, so the exponent is −1.5·2e-8·1e6 = −0.03, giving P0 ≈
  // 0.9704.
  const double P0 = std::exp(-(3.0 / 2) * 2e-8 * 1e6);
  const std::vector<double> first{100, 7, 3, 1, 2, 4}, second{500, 1, 0, 2, 9, 5};
  AFS obs1 = spectrum(sw, c, first, false), obs2 = spectrum(sw, c, second, false);
  // Scored twice and in turn: the conditioning is applied once, each observation with
  // its own number of sites.
  for (int round = 0; round < 2; ++round) {
    EXPECT_NEAR(expected.computeTotLogLHood(obs1, true), pairFormula(p, first, P0), 1e-9);
    EXPECT_NEAR(expected.computeTotLogLHood(obs2, true), pairFormula(p, second, P0), 1e-9);
  }

  // Two pools: the pools' own spectra play no part; a third pool adds two pairs.
  AFS noise = expected;
  // Only the pair (1, 0) is scored, so changing the pools' own spectra leaves the score as it was.
  noise.pop(0).v = {0.9, 0.05, 0.05};
  noise.pop(1).v = {0.2, 0.8};
  EXPECT_EQ(noise.computeTotLogLHood(obs1, true), expected.computeTotLogLHood(obs1, true));
  TDemeCollection three = demesWithPools({2, 1, 1});
  AFS e3(sw, false), o3(sw, false);
  ASSERT_TRUE(e3.createArrays(three));
  ASSERT_TRUE(o3.createArrays(three));
  e3.hasAbsoluteValues = false;
  e3(1, 0).v = p;
  e3(2, 0).v = p;
  e3(2, 1).v = {0.5, 0.2, 0.2, 0.1};
  o3(1, 0).v = first;
  o3(2, 0).v = second;
  o3(2, 1).v = {50, 3, 4, 1};
  // e3's tree length, simulation count and mutation rate are never set here, and the expected
  // total is each pair's formula with P0 = 0, so the pairs' scores simply add up.
  EXPECT_NEAR(e3.computeTotLogLHood(o3, true),
              pairFormula(p, first, 0) + pairFormula(p, second, 0) +
                  pairFormula({0.5, 0.2, 0.2, 0.1}, {50, 3, 4, 1}, 0),
              1e-9);
}

TEST(Likelihood, SingletonsLeftOutCountWithTheMonomorphicSites) {
  TRunSwitches sw;
  sw.noSingleton = true;
  TDemeCollection c = demesWithPools({4});
  const std::vector<double> p{0.5, 0.2, 0.15, 0.1, 0.05}, o{80, 9, 6, 3, 2};
  AFS expected = spectrum(sw, c, p, true);
  expected.totTreeLength = 4;
  expected.numSims = 4;
  expected.mutRate = 1e-8;
  expected.singletonLen(0, 0) = 0.5;
  // Conditioned on polymorphism, then without class 1.
  std::vector<double> q(5);
  // 1 − p[0] = 0.5, so q = (0.4, 0.3, 0.2, 0.1) for classes 1 to 4; r = 0.4 is then removed from
  // the mass the other classes share.
  for (int k = 1; k <= 4; ++k) q[std::size_t(k)] = p[std::size_t(k)] / 0.5;
  const double r = q[1];
  const double P0 = std::exp(-1.0 * 1e-8 * 1e6);
  // Besides P0 = exp(−0.01), the monomorphic probability gains the chance of a singleton: the
  // singleton length 0.5 over 4 simulations gives 1 − exp(−0.00125).
  const double m = (1 - P0) * p[0] + P0 + (1 - std::exp(-(0.5 / 4) * 1e6 * 1e-8));
  // The 9 singletons count with the 80 monomorphic sites; the other 20 − 9 = 11 polymorphic sites
  // are scored against 1 − m.
  double L = (o[0] + o[1]) * log10(m) + (20 - o[1]) * log10(1 - m);
  for (int k = 2; k <= 4; ++k) L += o[std::size_t(k)] * log10(q[std::size_t(k)] / (1 - r));
  EXPECT_NEAR(expected.computeTotLogLHood(spectrum(sw, c, o, false), true), L, 1e-9);
}

TEST(Likelihood, MultidimensionalMatchesTheDirectFormula) {
  TRunSwitches sw;
  TDemeCollection c = demesWithPools({1, 2});  // 6 entries
  multiSFS expected(sw, c, false), observed(sw, c, false);
  expected.sfs = {0, 0.3, 0.1, 0.25, 0.2, 0.15};
  expected.hasAbsoluteValues = false;
  expected.isConditioned = true;
  expected.totTreeLength = 2;
  expected.numSims = 1;
  expected.mutRate = 1e-8;
  observed.sfs = {200, 5, 0.5, 4, 0, 2};
  // Entry 2 (half a site) is too rare to count alone: it is scored with the mass of the
  // rare entries; entry 4 was never observed.
  const double P0 = std::exp(-2 * 1e-8 * 1e6);
  // 200 + 5 + 0.5 + 4 + 0 + 2 = 211.5 observed sites; with expected entry 0 at 0, the monomorphic
  // probability is P0 = exp(−0.02).
  const double total = 211.5;
  const double L = 5 * log10(0.3) + 4 * log10(0.25) + 2 * log10(0.15) + 0.5 * log10(0.1) +
                   200 * log10(P0) + (total - 200) * log10(1 - P0);
  EXPECT_NEAR(expected.computeLhood(observed, true), L, 1e-9);
  EXPECT_DOUBLE_EQ(observed.invalidObsSites(), 0.5);
}

TEST(Likelihood, BestObservedLikelihoodScoresAnObservationAgainstItself) {
  TRunSwitches sw;
  TDemeCollection c = demesWithPools({2});
  TObsAFS obs(sw);
  obs.obsDAF.push_back(spectrum(sw, c, {10, 6, 4}, false));
  // The observation is its own expectation: 6 and 4 of 10 polymorphic sites give 0.6 and 0.4, and
  // 10 of 20 sites being monomorphic gives m = 0.5.
  EXPECT_NEAR(computeMaxObsLhood(obs, true),
              6 * log10(0.6) + 4 * log10(0.4) + 10 * log10(0.5) + 10 * log10(0.5), 1e-9);
  TObsAFS none(sw);
  // With no observation there is nothing to score and the result is 0.
  EXPECT_EQ(computeMaxObsLhood(none, true), 0.0);

  TObsAFS multi(sw);
  multiSFS m(sw, demesWithPools({1, 1}), true);
  m.sfs = {6, 3, 1, 0};
  multi.obsMultiMAF.push_back(m);
  // MAF spectrum {6, 3, 1, 0}: 3 and 1 of 4 polymorphic sites give 0.75 and 0.25, and 6 of 10
  // sites give m = 0.6.
  EXPECT_NEAR(computeMaxObsLhood(multi, true),
              3 * log10(0.75) + 1 * log10(0.25) + 6 * log10(0.6) + 4 * log10(0.4), 1e-9);
}

TEST(Likelihood, ColumnsAndRescaleFactors) {
  TRunSwitches sw;
  TDemeCollection c = demesWithPools({2});
  sw.compMAF = sw.compDAF = true;
  TExpectedSFS acc(sw);
  ASSERT_TRUE(acc.create(c));
  acc.expDAF.pop(0).v = {0.5, 0.3, 0.2};
  acc.expMAF.pop(0).v = {0.5, 0.5, 0};
  acc.expDAF.hasAbsoluteValues = acc.expMAF.hasAbsoluteValues = false;
  TObsAFS obs(sw);
  obs.obsMAF = {spectrum(sw, c, {10, 5, 0}, false)};
  obs.obsDAF = {spectrum(sw, c, {10, 6, 4}, false), spectrum(sw, c, {0, 1, 1}, false)};
  std::ostringstream header, values;
  acc.computeLHoodsFromAFS(header, obs, true);
  // One column per observation, numbered from 1, with the MAF columns before the DAF ones.
  EXPECT_EQ(header.str(), "\tMAFLHood_1\tDAFLHood_1\tDAFLHood_2");
  sw.consoleOutput = false;
  const double last = acc.computeLHoodsFromAFS(values, obs, false);
  // The returned value is that of the last observation, DAF {0, 1, 1}: one site against 0.6 and
  // one against 0.4.
  EXPECT_NEAR(last, log10(0.6) + log10(0.4), 1e-12);
  // MAF: 5 log10 1 for the polymorphic class, 15 log10 0.5 for the monomorphic term.
  EXPECT_EQ(values.str().substr(0, 10), "\t-4.51545\t");
  std::ostringstream lhood;
  writeLhoodToFile(lhood, sw, true, 0);
  writeLhoodToFile(lhood, sw, false, -12.3456789);
  // In header mode only the column names are written; in value mode the value is written with
  // seven significant digits.
  EXPECT_EQ(lhood.str(), "\tMAFLHood\tDAFLHood\t-12.34568");

  // Polymorphic sites expected from the tree length: 100 sites x 1e-8 x 1e6 x 5 = 5.
  sw.isMultiSFS = true;
  TExpectedSFS multi(sw);
  ASSERT_TRUE(multi.create(demesWithPools({1, 1})));
  multi.setNumSims(1);
  multi.setMutRate(1e-8);
  multiSFS o(sw, demesWithPools({1, 1}), false);
  o.sfs = {90, 6, 4, 0};
  for (multiSFS* m : {&multi.expMultiDAF, &multi.expMultiMAF}) {
    m->totTreeLength = 5;
    // Both the DAF and the MAF container are checked: 10 polymorphic sites observed against 5
    // expected gives a factor of 2.
    EXPECT_DOUBLE_EQ(m->computeRescaleFactorFromMultiSFS(o), 2.0);
  }
  AFS pair = spectrum(sw, demesWithPools({1, 1}), {0.5, 0.25, 0.25, 0}, true);
  pair.totTreeLength = 5;
  pair.numSims = 1;
  pair.mutRate = 1e-8;
  // w = 0.5: 100 sites x 1e-8 x 1e6 x 5 x 0.5 = 2.5 expected, 10 observed.
  EXPECT_DOUBLE_EQ(
      pair.computeRescaleFactorFromAFS(spectrum(sw, demesWithPools({1, 1}), o.sfs, false)), 4.0);
}

}  // namespace
