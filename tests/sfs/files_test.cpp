// Spectrum files: exact layouts, round trips of every observed layout, hand-written
// files, and the refusal of files whose content does not fit the model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scratch_files.h"
#include "sfs/obs_afs.h"
#include "sfs/site_counts.h"
#include "sfs_fixture.h"

namespace {

using sfstest::demesWithPools;
using sfstest::scratch;
using sfstest::slurp;
// Writes the text as given, replacing any earlier content; the stream is a temporary, so it is
// closed and flushed at the end of this statement, before any later read of the file.
void writeFile(const std::string& name, const std::string& text) {
  std::ofstream(name) << text;
}

// Observed spectra with half counts, filled from a seed so that observations differ.
AFS observedAFS(const TRunSwitches& sw, const TDemeCollection& c, bool isMAF, double seed) {
  AFS a(sw, isMAF);
  // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
  // returning void, and this one returns the container.
  EXPECT_TRUE(a.createArrays(c));
  // Every table gets (seed·(x+3) mod 7)/2, so half counts from 0 to 3.5: with seed 1, entry 0 is
  // 1.5 and entry 4 is 0; with seed 2, entry 0 is 3, so two seeds give two different observations.
  for (auto& row : a.jointSFS)
    for (TSFSTable& t : row)
      for (std::size_t x = 0; x < t.v.size(); ++x)
        t.v[x] = std::fmod(seed * static_cast<double>(x + 3), 7.0) * 0.5;
  return a;
}

TEST(SpectrumFiles, ObservedAndExpectedLayouts) {
  TRunSwitches sw;
  const std::string dir = scratch("layouts");
  // Pool 0 has 3 classes (d0_0 to d0_2) and pool 1 has 2, so the joint table of pools 1 and 0 has
  // 6 values, stored row by row with pool 1's classes as rows.
  TDemeCollection c = demesWithPools({2, 1});
  AFS a(sw, false);
  ASSERT_TRUE(a.createArrays(c));
  a.pop(0).v = {10, 2.5, 3};
  a(1, 0).v = {4, 1.5, 0, 2, 1, 0};
  // The header gives the announced number of observations (2) and the 3 discarded sites; values
  // are written as held, 2.5 included, each followed by a tab.
  a.printAllPopAFS(dir, "run", 0, 1, true, true, 2, false, false, false, 3, 0, c);
  EXPECT_EQ(slurp(dir + "/run_DAFpop0.obs"),
            "2 observations\n"
            "d0_0\td0_1\td0_2\t\t(3 sites with multiple mutations were discarded)\n"
            "10\t2.5\t3\t\n");
  // With one observation the header says "observation" and carries the likelihood to ten decimals;
  // the six values appear as two rows of three, d1_0 holding 4, 1.5 and 0.
  a.printAllPairwiseAFS(dir, "run", 0, 1, false, true, 2, false, true, false, 0, 12.5, c);
  EXPECT_EQ(slurp(dir + "/run_jointDAFpop1_0.obs"),
            "1 observation (lhood = 12.5000000000)\n"
            "\td0_0\td0_1\td0_2\n"
            "d1_0\t4\t1.5\t0\n"
            "d1_1\t2\t1\t0\n");

  // Expected values: default notation, the all-zero cell written as 0, and the comma
  // that expected pair files carry after their definition number.
  AFS e(sw, false);
  ASSERT_TRUE(e.createArrays(c));
  // Cell 0 holds 0.5 but is written as 0; 0.123456789 is cut to six significant digits and 1e-9
  // keeps exponent form.
  e(1, 0).v = {0.5, 0.123456789, 1e-9, 0.25, 0, 0};
  e.printAllPairwiseAFS(dir, "run", 1, 3, true, false, 1, true, false, false, 0, 0, c);
  // Expected output goes to a .txt file, not an .obs file, and carries no observation header.
  EXPECT_EQ(slurp(dir + "/run_def2, _jointDAFpop1_0.txt"),
            "\td0_0\td0_1\td0_2\n"
            "d1_0\t0\t0.123457\t1e-09\n"
            "d1_1\t0.25\t0\t0\n");

  // The multidimensional spectrum of pools sized 2 and 1 has 3·2 = 6 entries.
  multiSFS m(sw, c, false);
  m.sfs = {20, 0.5, 1, 2, 3, 0};
  m.printSFS(dir, "run", 0, 1, true, true, 4, false, false, 3, -1.5, false);
  // The second line gives the number of demes (2) and then each sample size (2, 1), which a reader
  // can check against the model.
  EXPECT_EQ(slurp(dir + "/run_DSFS.obs"),
            "4 observations. No. of demes and sample sizes are on next line (lhood=-1.5000000000)"
            "\t(3 sites with multiple mutations have been discarded)\n"
            "2\t2\t1\n"
            "20\t0.5\t1\t2\t3\t0\n");
  // With the last flag set, only the line of values is written, to a file with the _dadi.obsSFS
  // ending.
  m.printSFS(dir, "run", 0, 1, true, true, 4, false, false, 0, 0, true);
  EXPECT_EQ(slurp(dir + "/run_DSFS_dadi.obsSFS"), "20\t0.5\t1\t2\t3\t0\n");

  // In the dadi layout the first and last classes are written as nan and values as whole numbers:
  // 2.5 of the middle class appears as 2.
  a.printAllPopAFS4dadi(dir, "run", true, false, false);
  EXPECT_EQ(slurp(dir + "/run_DAFpop0_dadi.obsSFS"), "nan\t2\tnan\n");
  a.printAllPairwiseAFS4dadi(dir, "run", true, false, false);
  // Joint values follow the row order of the .obs file; its 1.5 appears as 2, and only the first
  // and last cells become nan.
  EXPECT_EQ(slurp(dir + "/run_jointDAFpop1_0_dadi.obsSFS"), "nan\t2\t0\t2\t1\tnan\n");

  // The five counts are written in the order the header names them: all sites, polymorphic, more
  // than two alleles, fixed ancestral, no ancestral.
  TSiteCounts counts{1000, 12, 1, 2, 3};
  printNumMonoAndPolymSites(sw, dir, "run", true, 5, false, false, counts);
  EXPECT_EQ(slurp(dir + "/run_numPolymSites.obs"),
            "5 observations (tot num. simulated sites, num. polym. sites, num. sites with > 2 "
            "alleles, num. sites with fixed ancestral alleles, num. sites with no ancestral "
            "alleles, all on next line)\n1000\t12\t1\t2\t3\n");

  // Folded runs write folded copies under the MAF tag; only expected spectra of several
  // pools are conditioned on polymorphism, observed counts stay counts.
  sw.foldedSFS = true;
  AFS f(sw, false);
  ASSERT_TRUE(f.createArrays(c));
  f.pop(0).v = {10, 2, 3};
  // Folding with 2 genes adds class 2 into class 0: {10, 2, 3} is written as {13, 2, 0}.
  f.printAllPopAFS(dir, "fold", 0, 1, true, true, 1, false, false, false, 0, 0, c);
  EXPECT_EQ(slurp(dir + "/fold_MAFpop0.obs"), "1 observations\nd0_0\td0_1\td0_2\t\n13\t2\t0\t\n");
  f.pop(0).v = {0.5, 0.2, 0.3};
  // Expected values fold to {0.8, 0.2, 0}; class 1 is then divided by 1 − 0.8 and written as 1,
  // while cell 0 is written as 0.
  f.printAllPopAFS(dir, "fold", 0, 1, true, false, 1, true, false, false, 0, 0, c);
  EXPECT_EQ(slurp(dir + "/fold_MAFpop0.txt"), "d0_0\td0_1\td0_2\t\n0\t1\t0\t\n");
  // Folding and conditioning are applied only to what is written; the container keeps its unfolded
  // values.
  EXPECT_EQ(f.pop(0).v, (std::vector<double>{0.5, 0.2, 0.3}));
  sw.foldedSFS = false;

  sw.SNPascertainment = true;
  sw.ascertainedSize = 4;
  a.printAllPopAFS(dir, "run", 0, 1, true, true, 1, false, false, false, 0, 0, c);
  // With SNP ascertainment the ascertained size is appended to the file name as "-asc4".
  EXPECT_TRUE(std::filesystem::exists(dir + "/run_DAFpop0-asc4.obs"));
}

TEST(SpectrumFiles, EveryObservedLayoutReadsBackUnchanged) {
  TRunSwitches sw;
  const std::string dir = scratch("round_trips");
  struct Case {
    const char* name;
    std::vector<int> samples;
    bool maf, folded, pooled, multi;
  } cases[] = {
      {"one pool, DAF", {5}, false, false, false, false},
      {"three pools, MAF", {2, 3, 1}, true, false, false, false},
      {"two pools, folded", {3, 2}, false, true, false, false},
      {"pooled, MAF", {2, 3}, true, false, true, false},
      {"multidimensional, DAF", {2, 1, 3}, false, false, false, true},
  };
  for (const Case& k : cases) {
    sw.foldedSFS = k.folded;
    TDemeCollection c = demesWithPools(k.samples);
    // The prefix is the case's index in the array (case0 to case4), so each case writes its own
    // files.
    const std::string prefix = std::string("case") + std::to_string(&k - cases);
    // Two observations in one file: the header announces both, the second is appended.
    std::vector<AFS> written;
    std::vector<multiSFS> writtenMulti;
    for (int obs = 0; obs < 2; ++obs) {
      const bool first = obs == 0;
      if (k.multi) {
        multiSFS m(sw, c, k.maf);
        // Values are ((obs+2)·(x+5) mod 9)/2, half counts that differ between the two
        // observations.
        for (std::size_t x = 0; x < m.sfs.size(); ++x)
          m.sfs[x] = std::fmod((obs + 2.0) * static_cast<double>(x + 5), 9.0) * 0.5;
        // Only the first call writes the header announcing 2 observations; the second appends its
        // values after the first.
        m.printSFS(dir, prefix, 0, 1, first, true, 2, false, !first, 0, 0, false);
        writtenMulti.push_back(m);
        continue;
      }
      AFS a(sw, k.maf);
      if (k.pooled) {
        ASSERT_TRUE(a.createPooledArray(c));
        // Observation 0 gets 0, 0.5, 1, …; observation 1 the same values plus 1.
        for (std::size_t x = 0; x < a.pop(0).v.size(); ++x) a.pop(0).v[x] = obs + 0.5 * double(x);
      } else {
        // Replaces the empty container with one whose arrays are already filled.
        a = observedAFS(sw, c, k.maf, obs + 1.0);
      }
      a.printAllPopAFS(dir, prefix, 0, 1, first, true, 2, false, false, !first, 0, 0, c);
      a.printAllPairwiseAFS(dir, prefix, 0, 1, first, true, 2, false, false, !first, 0, 0, c);
      // Folded runs put folded values in their files, so the copy kept for comparison is folded
      // once it has been written.
      if (k.folded) a.fold2POPAFS();
      written.push_back(a);
    }
    TObsAFS obs(sw);
    const std::string path = dir + "/" + prefix;
    // The reader must match the layout that was written; each reader fills its own list and sets
    // numObs.
    bool ok = k.multi    ? obs.readObsMultiSFS(path, c, k.maf)
              : k.pooled ? obs.readPooledObsAFS(path, c, k.maf)
                         : obs.readObsAFS(path, c, k.maf);
    ASSERT_TRUE(ok) << k.name;
    EXPECT_EQ(obs.numObs, 2) << k.name;
    if (k.multi) {
      ASSERT_EQ(obs.multi(k.maf).size(), 2u);
      for (int i = 0; i < 2; ++i)
        EXPECT_EQ(obs.multi(k.maf)[std::size_t(i)].sfs, writtenMulti[std::size_t(i)].sfs) << k.name;
      continue;
    }
    const std::vector<AFS>& read = obs.afs(k.maf);
    ASSERT_EQ(read.size(), 2u) << k.name;
    for (int i = 0; i < 2; ++i) {
      const AFS& r = read[std::size_t(i)];
      const AFS& w = written[std::size_t(i)];
      // One pool is read from its own file; several from the files of the pairs.
      if (r.numPools() == 1) {
        EXPECT_EQ(r.pop(0).v, w.pop(0).v) << k.name;
      }
      for (int p = 1; p < r.numPools(); ++p)
        for (int q = 0; q < p; ++q) EXPECT_EQ(r(p, q).v, w(p, q).v) << k.name;
    }
  }
}

TEST(SpectrumFiles, HandWrittenFileWithTwoObservationsGivesTwoContainers) {
  TRunSwitches sw;
  const std::string dir = scratch("hand_written");
  // Deme 1 is the only sampled deme, given pool 0 by sfspool: the file carries pool 0.
  TDemeCollection c = demesWithPools({0, 3}, {-1, 0});
  c.explicitSFSPools = true;
  // Lines end in CRLF, values are split by spaces or tabs, and text after the four values on a
  // line is skipped.
  writeFile(dir + "/obs_DAFpop0.obs",
            "2 observations\r\n"
            "d0_0 d0_1 d0_2 d0_3\r\n"
            "7 2 1 0\r\n"
            "8\t1\t1.5\t1 trailing words are ignored\n");
  TObsAFS obs(sw);
  ASSERT_TRUE(obs.readObsAFS(dir + "/obs", c, false));
  ASSERT_EQ(obs.obsDAF.size(), 2u);
  EXPECT_EQ(obs.obsDAF[0].pop(0).v, (std::vector<double>{7, 2, 1, 0}));
  EXPECT_EQ(obs.obsDAF[1].pop(0).v, (std::vector<double>{8, 1, 1.5, 1}));
  // Each observation keeps its own totals: all sites, and the polymorphic ones.
  EXPECT_EQ(obs.obsDAF[0].totObsNumSites, 10);
  EXPECT_EQ(obs.obsDAF[0].totObsNumPolymSites[0][0], 3);
  EXPECT_EQ(obs.obsDAF[1].totObsNumSites, 11.5);
  EXPECT_EQ(obs.obsDAF[1].totObsNumPolymSites[0][0], 3.5);

  c = demesWithPools({1, 2});
  // One header line, then two blocks of three rows of pool 1 with two columns of pool 0, one block
  // for each observation.
  writeFile(dir + "/two_jointMAFpop1_0.obs",
            "2 observations\n\td0_0\td0_1\nd1_0\t5\t1\nd1_1\t2\t0\nd1_2\t1\t1\n"
            "d1_0\t6\t0\nd1_1\t1\t1\nd1_2\t0\t2\n");
  // The same reader fills obsMAF here and leaves the DAF observations read above in obsDAF.
  ASSERT_TRUE(obs.readObsAFS(dir + "/two", c, true));
  ASSERT_EQ(obs.obsMAF.size(), 2u);
  EXPECT_EQ(obs.obsMAF[0](1, 0).v, (std::vector<double>{5, 1, 2, 0, 1, 1}));
  EXPECT_EQ(obs.obsMAF[1](1, 0).v, (std::vector<double>{6, 0, 1, 1, 0, 2}));
  // Totals of the second block: 6+0+1+1+0+2 = 10 sites, 10 − 6 = 4 polymorphic, kept under the
  // pair (1, 0).
  EXPECT_EQ(obs.obsMAF[1].totObsNumSites, 10);
  EXPECT_EQ(obs.obsMAF[1].totObsNumPolymSites[1][0], 4);
}

TEST(SpectrumFiles, FilesThatDoNotFitTheModelAreRefusedWithTheirName) {
  TRunSwitches sw;
  const std::string dir = scratch("refusals");
  struct Case {
    const char* name;
    std::vector<int> samples;
    // The name must start with "m_" and match the layout the case reads; the "no file" case uses a
    // different name, so nothing is found.
    const char* file;  // under dir
    std::string text;
    bool multi;
    // Only a part of the error text: it must appear somewhere in what the reader prints to stderr.
    const char* message;
  } cases[] = {
      {"more pools than the model",
       {1, 1},
       "m_DSFS.obs",
       "1 observations.\n3\t1\t1\t1\n1 2 3 4 5 6 7 8\n",
       true,
       "line 2: the file has 3 pools where the model has 2"},
      {"other sample sizes",
       {1, 1},
       "m_DSFS.obs",
       "1 observations.\n2\t1\t2\n1 2 3 4 5 6\n",
       true,
       "line 2: pool 1 has 2 genes where the model has 1"},
      {"too few entries",
       {1, 1},
       "m_DSFS.obs",
       "2 observations.\n2\t1\t1\n1 2 3 4\n1 2\n",
       true,
       "ends after line 4, before entry 2 of the 4 of the spectrum"},
      {"no observation",
       {1, 1},
       "m_DSFS.obs",
       "0 observations.\n2\t1\t1\n1 2 3 4\n",
       true,
       "does not contain any data"},
      {"too few values on a line",
       {3},
       "m_DAFpop0.obs",
       "1 observation\nd0_0\n5\t2\n",
       false,
       "line 3: the spectrum of deme 0 has 2 classes where the model's samples give 4"},
      {"more classes than the sample gives",
       {3},
       "m_DAFpop0.obs",
       "1 observation\nd0_0\n5\t2\t1\t1\t1\t1\n",
       false,
       "line 3: the spectrum of deme 0 has 6 classes where the model's samples give 4"},
      {"a joint row longer than the sample gives",
       {1, 2},
       "m_jointDAFpop1_0.obs",
       "1 observation\n\td0_0\td0_1\nd1_0\t5\t1\t1\n",
       false,
       "line 3: row 0 of the joint spectrum of demes 1 and 0 has 3 classes where the model's "
       "samples give 2"},
      {"more joint rows than the sample gives",
       {1, 2},
       "m_jointDAFpop1_0.obs",
       "1 observation\n\td0_0\td0_1\nd1_0\t5\t1\nd1_1\t2\t0\nd1_2\t1\t1\nd1_3\t1\t1\n",
       false,
       "1 line(s) of values follow line 5, the end of the 1 observation(s) its first line "
       "announces for the model's samples of demes 1 and 0"},
      {"more observations than announced",
       {3},
       "m_DAFpop0.obs",
       "1 observation\nd0_0\n5\t2\t1\t1\n6\t2\t1\t1\n\n",
       false,
       "1 line(s) of values follow line 3"},
      {"more multidimensional entries than the sample gives",
       {1, 1},
       "m_DSFS.obs",
       "1 observations.\n2\t1\t1\n1 2 3 4 5\n",
       true,
       "line 3: the spectrum has more than the 4 entries the model's samples give (\"5\" follows "
       "them)"},
      {"no header line",
       {3},
       "m_DAFpop0.obs",
       "d0_0\td0_1\n5\t2\t1\t1\n",
       false,
       "line 1: the first line must give the number of observations (\"1 observation\"), read "
       "\"d0_0\td0_1\": the header line is missing"},
      {"a spectrum without site",
       {3},
       "m_DAFpop0.obs",
       "1 observation\nd0_0\n0\t0\t0\t0\n",
       false,
       "line 3: observation 1 of deme 0 holds no site: there is nothing to score"},
      {"a multidimensional spectrum without site",
       {1, 1},
       "m_DSFS.obs",
       "1 observations.\n2\t1\t1\n0 0 0 0\n",
       true,
       "observation 1 of the multidimensional spectrum holds no site"},
      {"not a number",
       {3},
       "m_DAFpop0.obs",
       "1 observation\nd0_0\n5\tx\t1\t0\n",
       false,
       "line 3: \"x\" is not a valid count"},
      {"not a finite number",
       {3},
       "m_DAFpop0.obs",
       "1 observation\nd0_0\n5\tnan\t1\t0\n",
       false,
       "\"nan\" is not a valid count"},
      {"a negative count",
       {3},
       "m_DAFpop0.obs",
       "1 observation\nd0_0\n5\t-1\t1\t0\n",
       false,
       "\"-1\" is not a valid count"},
      {"fewer observations than announced",
       {1, 2},
       "m_jointDAFpop1_0.obs",
       "2 observations\n\td0_0\td0_1\nd1_0\t5\t1\nd1_1\t2\t0\nd1_2\t1\t1\nd1_0\t6\t0\n",
       false,
       "ends after line 6, before row 1 of the joint spectrum"},
      {"a negative count of observations",
       {3},
       "m_DAFpop0.obs",
       "-2 observations\n",
       false,
       "does not contain any data"},
      {"no file", {3}, "elsewhere.obs", "", false, "does not seem to be present"},
  };
  for (const Case& k : cases) {
    // Each case starts from an empty directory, so no file left by an earlier case can be read in
    // its place.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    writeFile(dir + "/" + k.file, k.text);
    TDemeCollection c = demesWithPools(k.samples);
    TObsAFS obs(sw);
    // The reader reports through stderr; the check needs both the expected message and the path
    // prefix that was asked for.
    testing::internal::CaptureStderr();
    const bool ok =
        k.multi ? obs.readObsMultiSFS(dir + "/m", c, false) : obs.readObsAFS(dir + "/m", c, false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok) << k.name;
    EXPECT_NE(err.find(k.message), std::string::npos) << k.name << ": " << err;
    EXPECT_NE(err.find(dir + "/m"), std::string::npos) << k.name << ": " << err;
  }
}

}  // namespace
