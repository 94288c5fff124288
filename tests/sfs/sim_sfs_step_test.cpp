// The spectrum step of simulated data sets: files of all observations or one per job
// directory, read back unchanged, likelihoods against each data set's own spectra,
// console lines, the likelihood file, and the refusal of data kept in files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/global_random.h"
#include "scratch_files.h"
#include "sfs/obs_afs.h"
#include "sfs/sfs_lhood.h"
#include "sfs/sim_sfs_step.h"
#include "sim_data_fixture.h"

namespace {

using sfstest::randomSites;
using sfstest::simulatedData;

using sfstest::scratch;
using sfstest::slurp;

// One static generator serves every caller and is reseeded on each call, so any reference handed
// out earlier also restarts its stream; two runs given the same seed therefore draw the same
// numbers.
GlobalRandom& generator(uint64_t seed) {
  static GlobalRandom g;
  g.InitializeGenerator(seed);
  return g;
}

// One spectrum configuration: `samples` holds the gene copies of each deme, and the five flags are
// copied onto the run switches by setMode.
struct TMode {
  const char* name;
  std::vector<int> samples;
  bool maf, daf, pooled, multi, folded;
};

// Index 0 is reused by the jobs, temporary-file and console tests, and index 3 by the console
// test; the folded mode computes DAF only.
const TMode kModes[] = {
    {"two pools, MAF and DAF", {3, 4}, true, true, false, false, false},
    {"one pool, folded", {6}, false, true, false, false, true},
    {"pooled, MAF and DAF", {2, 3}, true, true, true, false, false},
    {"multidimensional, MAF and DAF", {2, 3}, true, true, false, true, false},
};

// One TRunSwitches is reused across the modes of a test, so every field set here is rewritten for
// each mode and none of these carries over from the previous one; console output is switched off,
// and the console test turns it back on after this call.
void setMode(TRunSwitches& sw, const TMode& m) {
  sw.compMAF = m.maf;
  sw.compDAF = m.daf;
  sw.computePooledSFS = m.pooled;
  sw.isMultiSFS = m.multi;
  sw.SNPascertainment = false;
  sw.maxNumSNPs = 0;
  sw.foldedSFS = m.folded;
  sw.consoleOutput = false;
}

// Sum of the deme sizes, e.g. {3, 4} gives 7; this is the length of each site string the random
// data and the single-site data set are built with.
int totalGenes(const TMode& m) {
  int n = 0;
  for (int x : m.samples) n += x;
  return n;
}

// Runs the step for `numSims` data sets of random sites; the likelihoods come back.
struct TRun {
  // One likelihood per observation, indexed like the step's observations; `ok` turns false at the
  // first step that fails.
  std::vector<double> maf, daf;
  bool ok = true;
};

// With numSims 2 and numBoot 3 there are 2 * (3 + 1) = 8 observations, each data set followed by
// its bootstraps. The likelihood vectors are sized and zeroed here and handed over by pointer,
// with nullptr for a kind the mode does not compute.
TRun runSteps(const TRunSwitches& sw, const TMode& m, const std::string& dir, int numSims,
              int numBoot, bool jobs, uint64_t seed) {
  TRun run;
  const int numObs = numSims * (numBoot + 1);
  run.maf.assign(std::size_t(numObs), 0.0);
  run.daf.assign(std::size_t(numObs), 0.0);
  TSimSFSJob job;
  job.outputDir = dir;
  job.genericName = "model";
  job.numSims = numSims;
  job.numBoot = numBoot;
  job.oneSpectrumPerFile = jobs;
  job.mafLhoods = m.maf ? &run.maf : nullptr;
  job.dafLhoods = m.daf ? &run.daf : nullptr;
  TObsSimSFS obs(sw);
  // The generator is reseeded once per run, so two runs with the same seed and switches see the
  // same bootstrap draws whether or not each observation goes to its own directory.
  GlobalRandom& g = generator(seed);
  // The loop stops after the first failed step; data set s always gets site seed 100 + s, so its
  // sites do not depend on the run.
  for (int s = 0; s < numSims && run.ok; ++s) {
    auto simData = simulatedData(sw, m.samples, {},
                                 randomSites(2, 15, totalGenes(m), 100u + unsigned(s)), 400);
    TBatchData& c = simData->data;
    c.collection.random = &g;
    run.ok = computeAndWriteSimSFS(obs, c, s, job);
  }
  return run;
}

// Observations read back from the files of a run (-j off: all in one set of files).
TObsAFS readBack(const TRunSwitches& sw, const TMode& m, const std::string& prefix) {
  // The single empty data set only supplies a collection shaped like the mode's demes, which
  // readObservedSFS needs to read the files back.
  auto simData = simulatedData(sw, m.samples, {}, {{}}, 1);
  TBatchData& c = simData->data;
  TObsAFS obs(sw);
  EXPECT_TRUE(readObservedSFS(obs, prefix, c.collection)) << m.name;
  return obs;
}

// Likelihood of observation k scored against observation `ref` made relative.
double lhoodAgainst(const TObsAFS& obs, bool isMAF, int ref, int k) {
  // Multidimensional spectra are read into `multi`, so a non-empty list selects the joint branch.
  // The reference is copied and made its own expected spectrum before observation k is scored
  // against it.
  if (!obs.multi(isMAF).empty()) {
    multiSFS e = obs.multi(isMAF)[std::size_t(ref)];
    e.setExpJointAFStoObs(obs.multi(isMAF)[std::size_t(ref)]);
    return e.computeLhood(obs.multi(isMAF)[std::size_t(k)], e.switches->includeMonoSites);
  }
  // Same scheme for one-deme spectra; `isMAF` is set on the copy so that it is scored as the kind
  // being compared.
  AFS e = obs.afs(isMAF)[std::size_t(ref)];
  e.setExpJointAFStoObs(e.switches->includeMonoSites);
  e.isMAF = isMAF;
  return e.computeTotLogLHood(obs.afs(isMAF)[std::size_t(k)], e.switches->includeMonoSites);
}

TEST(SimSFSStep, FilesHoldEveryObservationAndLikelihoodsScoreThemAgainstTheirDataSet) {
  TRunSwitches sw;
  for (const TMode& m : kModes) {
    setMode(sw, m);
    const std::string dir = scratch("all_in_files");
    const int numSims = 2, numBoot = 3;
    const TRun run = runSteps(sw, m, dir, numSims, numBoot, false, 77);
    ASSERT_TRUE(run.ok) << m.name;
    const TObsAFS obs = readBack(sw, m, dir + "/model");
    EXPECT_EQ(obs.numObs, numSims * (numBoot + 1)) << m.name;
    for (bool isMAF : {true, false}) {
      if (!(isMAF ? sw.compMAF : sw.compDAF)) continue;
      const std::vector<double>& stored = isMAF ? run.maf : run.daf;
      for (int k = 0; k < obs.numObs; ++k) {
        // Rounds k down to the first observation of its data set: with numBoot 3, k = 5 gives 5 /
        // 4 * 4 = 4, the unresampled second data set.
        const int ref = k / (numBoot + 1) * (numBoot + 1);
        EXPECT_TRUE(std::isfinite(stored[std::size_t(k)]));
        EXPECT_NEAR(stored[std::size_t(k)], lhoodAgainst(obs, isMAF, ref, k), 1e-6)
            << m.name << ", observation " << k;
      }
    }
    // The counts file is checked only outside the multidimensional mode; its leading 8 is the 2 *
    // (3 + 1) observations of this run.
    if (!m.multi) {
      const std::string counts = slurp(dir + "/model_numPolymSites.obs");
      EXPECT_EQ(counts.rfind("8 observations (tot num. simulated sites", 0), 0u) << m.name;
    }
  }
}

TEST(SimSFSStep, JobsWriteEachObservationInItsOwnDirectory) {
  TRunSwitches sw;
  const TMode& m = kModes[0];
  setMode(sw, m);
  const std::string dir = scratch("jobs");
  // Same mode, data and seed as the per-job run, so equal likelihood vectors show that splitting
  // the output leaves every likelihood unchanged.
  const TRun together = runSteps(sw, m, scratch("not_jobs"), 2, 1, false, 9);
  const TRun apart = runSteps(sw, m, dir, 2, 1, true, 9);
  ASSERT_TRUE(apart.ok);
  EXPECT_EQ(apart.maf, together.maf);
  EXPECT_EQ(apart.daf, together.daf);
  // 2 data sets with 1 bootstrap each give 4 observations and so directories model_1 to model_4.
  // Each file holds one observation; the polymorphic-site counts file begins with a space.
  for (int k = 1; k <= 4; ++k) {
    const std::string job = dir + "/model_" + std::to_string(k);
    for (const char* file : {"/model_DAFpop0.obs", "/model_MAFpop1.obs",
                             "/model_jointDAFpop1_0.obs", "/model_jointMAFpop1_0.obs"})
      EXPECT_EQ(slurp(job + file).rfind("1 observation\n", 0), 0u) << job << file;
    EXPECT_EQ(slurp(job + "/model_numPolymSites.obs").rfind(" 1 observation (", 0), 0u) << job;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/model_5"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/model_DAFpop0.obs"));
}

TEST(SimSFSStep, DataInTemporaryFilesAreRefusedBeforeAnyDirectory) {
  TRunSwitches sw;
  setMode(sw, kModes[0]);
  const std::string dir = scratch("temp_files");
  auto simData = simulatedData(sw, {3, 4}, {}, {{"0001111", "0000011"}}, 10);
  TBatchData& c = simData->data;
  // Marks the data as kept in temporary files, which the step must refuse; the 2 in the message is
  // the number of site strings given above.
  c.tempFiles.usesTempFiles = true;
  TObsSimSFS obs(sw);
  TSimSFSJob job;
  job.outputDir = dir;
  job.genericName = "model";
  job.oneSpectrumPerFile = true;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(computeAndWriteSimSFS(obs, c, 0, job));
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(
                "Unable to compute SFS for such a large number (2) of polymorphic sites.\n", 0),
            0u);
  // Nothing is created under the output directory, so the refusal comes before any job directory
  // or file is written.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// Data sets with no polymorphic site, or with a single one, still score finite values.
TEST(SimSFSStep, LikelihoodsStayFiniteWithoutPolymorphism) {
  TRunSwitches sw;
  for (const TMode& m : kModes) {
    setMode(sw, m);
    // The first data set has no site at all; the second has one site where only the last gene copy
    // carries the derived allele.
    const std::vector<std::vector<std::vector<std::string>>> dataSets{
        {{}}, {{std::string(std::size_t(totalGenes(m) - 1), '0') + "1"}}};
    for (const auto& sites : dataSets) {
      // numBoot + 1 = 3 entries, one for the data set and one for each of its 2 bootstraps.
      std::vector<double> maf(3, 1.0), daf(3, 1.0);
      TSimSFSJob job;
      job.outputDir = scratch("finite");
      job.genericName = "model";
      job.numBoot = 2;
      job.mafLhoods = &maf;
      job.dafLhoods = &daf;
      auto simData = simulatedData(sw, m.samples, {}, sites, 50);
      TBatchData& c = simData->data;
      // Reseeds the shared generator for each data set.
      c.collection.random = &generator(3);
      TObsSimSFS obs(sw);
      ASSERT_TRUE(computeAndWriteSimSFS(obs, c, 0, job)) << m.name;
      for (double x : maf) EXPECT_TRUE(std::isfinite(x)) << m.name;
      for (double x : daf) EXPECT_TRUE(std::isfinite(x)) << m.name;
    }
  }
}

TEST(SimSFSStep, ConsoleLinesNameEachObservationAndBootstrap) {
  TRunSwitches sw;
  for (const TMode& m : {kModes[0], kModes[3]}) {
    setMode(sw, m);
    sw.consoleOutput = true;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(runSteps(sw, m, scratch("console"), 1, 1, false, 4).ok);
    const std::string out = testing::internal::GetCapturedStdout();
    // The multidimensional mode names its lines DSFS and MSFS; the other modes name them MAF and
    // DAF.
    const std::string first = m.multi ? "\nObs 1\tObs DSFS Lhood = " : "\nObs 1\tObs MAF Lhood = ";
    EXPECT_EQ(out.rfind(first, 0), 0u) << out;
    EXPECT_NE(out.find(m.multi ? "\tObs MSFS Lhood = " : "\tObs DAF Lhood = "), std::string::npos);
    EXPECT_NE(out.find("\n\tBootstrap 1\tObs "), std::string::npos) << out;
  }
}

// The monomorphic part of a spectrum counts DNA sites only: the sites of the other
// blocks of every chromosome's structure are left out.
TEST(SimSFSStep, SimulatedSitesAreThoseOfDNABlocks) {
  const TRunSwitches sw;
  TSimSettings s(sw);
  auto structure = [](std::vector<std::pair<DataType, int64_t>> blocks) {
    MY_TArrayAsVector<TBlock> list;
    for (const auto& [type, sites] : blocks) {
      TBlock b;
      b.dataType = type;
      b.numSites = sites;
      list.Add(b);
    }
    return list;
  };
  // Chromosome 0 has 1000 DNA sites; chromosome 1 has 5 microsatellite sites followed by 200 DNA
  // sites, i.e. 205 in all.
  s.blocks = {structure({{DNA, 1000}}), structure({{MICROSAT, 5}, {DNA, 200}})};
  TDemeCollection demes;
  TBatchData c(demes, sw);
  c.chromNumSites = {1000, 205};
  c.totNumSites = 1205;
  s.differentChromStructures = 1;
  // Each chromosome uses its own structure: 1000 + 200 = 1200, with the 5 microsatellite sites
  // left out of the 1205.
  EXPECT_EQ(numSimulatedDNASites(s, c), 1200);
  // One structure for all chromosomes.
  s.differentChromStructures = 0;
  c.chromNumSites = {1000, 1000};
  c.totNumSites = 2000;
  // 2 chromosomes of 1000 sites, all of them DNA sites of the first structure: 2000.
  EXPECT_EQ(numSimulatedDNASites(s, c), 2000);
}

TEST(SimSFSStep, LikelihoodFileOfTheObservations) {
  const std::string dir = scratch("lhood_file");
  const std::vector<double> maf{-1.5, -2.25}, daf{-3, -4.123456};
  ASSERT_TRUE(writeLhoodObsFile(dir + "/model.lhoodObs", 2, &maf, &daf));
  // Values are written with five decimals, so -4.123456 rounds to -4.12346; the second argument,
  // 2, gives the NumObs column and the number of columns per kind.
  EXPECT_EQ(slurp(dir + "/model.lhoodObs"),
            "NumCoalSims\tNumObs\tMAFLHood_1\tMAFLHood_2\tDAFLHood_1\tDAFLHood_2\n"
            "1\t2\t-1.50000\t-2.25000\t-3.00000\t-4.12346\n");
  // A null MAF vector drops the MAF columns altogether.
  ASSERT_TRUE(writeLhoodObsFile(dir + "/daf.lhoodObs", 1, nullptr, &daf));
  EXPECT_EQ(slurp(dir + "/daf.lhoodObs"), "NumCoalSims\tNumObs\tDAFLHood_1\n1\t1\t-3.00000\n");
  testing::internal::CaptureStderr();
  // A directory that does not exist makes the write fail, and the error names the path.
  EXPECT_FALSE(writeLhoodObsFile(dir + "/missing/x.lhoodObs", 1, &maf, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("missing/x.lhoodObs"), std::string::npos);
}

}  // namespace
