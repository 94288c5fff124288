// The simulated expected spectra of one deme with a piecewise-constant size against the
// exact ones (sfs/exact_sfs.h), for a table of histories: every entry within four Monte
// Carlo standard errors (estimated from independent replicates of the computation).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "coalescent/build_deme_collection.h"
#include "foundation/global_random.h"
#include "sfs/exact_sfs.h"
#include "simulation/expected_sfs_simulator.h"

namespace {

// The first epoch starts at time 0; each later epoch has its start time and the absolute size from
// then on, going back in time.
struct THistory {
  const char* name;
  int n;
  std::vector<TSizeEpoch> epochs;  // absolute sizes
};

// The model of a history: one deme, size changes as events relative to the size before.
std::string modelText(const THistory& h) {
  std::ostringstream m;
  m << "//one deme\n1\n//size\n"
    << h.epochs[0].size << "\n//sample\n"
    << h.n << "\n//growth\n0\n//matrices\n0\n//events\n"
    << h.epochs.size() - 1 << " events\n";
  for (std::size_t e = 1; e < h.epochs.size(); ++e)
    m << h.epochs[e].start << " 0 0 0 " << h.epochs[e].size / h.epochs[e - 1].size << " 0 0\n";
  m << "//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-7\n";
  return m.str();
}

TEST(ExactSFSReference, SimulatedSpectraMatchTheExactOnes) {
  const THistory histories[] = {
      {"constant", 12, {{0, 1000}}},
      {"expansion", 10, {{0, 20000}, {500, 1000}}},
      {"bottleneck", 10, {{0, 2000}, {300, 100}, {400, 5000}}},
      {"decline", 16, {{0, 500}, {200, 8000}}},
  };
  constexpr int kReplicates = 20;
  constexpr int kGenealogies = 1000;
  GlobalRandom::initializeLookUpTables();
  for (const THistory& h : histories) {
    TRunSwitches switches;
    switches.consoleOutput = false;
    switches.compDAF = true;
    switches.numBatches = 2;
    // One generator per batch, matching numBatches = 2, each with its own fixed seed.
    TBatchGenerators generators(2);
    generators[0].InitializeGenerator(101);
    generators[1].InitializeGenerator(202);
    TSimSettings settings(switches);
    std::istringstream in(modelText(h));
    ASSERT_TRUE(settings.readInputFile(in, true, 0, false)) << h.name;
    TExpectedSFSSimulator sim(settings, generators);
    ASSERT_TRUE(buildDemeCollection(settings, sim.demeCollection)) << h.name;
    ASSERT_TRUE(sim.prepare()) << h.name;

    // Built from the same n and absolute epochs as the model text, so both sides describe one
    // history.
    const TExactSFS exact(h.n, h.epochs);
    ASSERT_TRUE(exact.valid()) << h.name;
    // Indexed by derived-copy count; entry 0 stays unused because only classes 1 to n - 1 are
    // compared.
    std::vector<double> sum(static_cast<std::size_t>(h.n), 0), sumSq(sum);
    for (int r = 0; r < kReplicates; ++r) {
      ASSERT_TRUE(sim.generateSFSPerSimulationVer2(kGenealogies)) << h.name;
      const TSFSTable& t = sim.expSFS.expDAF.pop(0);
      for (int i = 1; i < h.n; ++i) {
        // Converted to generations and divided by the 1000 genealogies of this replicate, giving
        // one replicate value per class.
        const double mean = t[i] * TDemeCollection::CTTimeUnit / kGenealogies;
        sum[static_cast<std::size_t>(i)] += mean;
        sumSq[static_cast<std::size_t>(i)] += mean * mean;
      }
    }
    for (int i = 1; i < h.n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      const double mean = sum[k] / kReplicates;
      // Sample standard deviation of the 20 replicate values; the standard error of their mean is
      // sd / sqrt(20).
      const double sd = std::sqrt((sumSq[k] - kReplicates * mean * mean) / (kReplicates - 1));
      const double se = sd / std::sqrt(kReplicates);
      EXPECT_NEAR(mean, exact.branchLength(i), 4 * se) << h.name << " entry " << i;
    }
  }
}

}  // namespace
