// Runs of frequency data on the real executable: the expected spectra against coalescent
// theory and against the spectra of simulated DNA, their independence of the threads,
// the likelihood file against the likelihood written out directly, template runs, and
// the runs that must fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../sfs/lhood_formula.h"
#include "sim_run_dir.h"

namespace {

using namespace simrun;

// One deme of `size` copies (a number or a template name) sampled `n` times.
std::string oneDemeModel(const std::string& size, int n, const std::string& block,
                         const std::string& growth = "0") {
  return "//one deme\n1\n//size\n" + size + "\n//sample\n" + std::to_string(n) + "\n//growth\n" +
         growth + "\n//matrices\n0\n//events\n0\n//chromosomes\n1 0\n//blocks\n1\n//block\n" +
         block + "\n";
}

// An observed spectrum of one pool, as a file of one observation.
std::string observedSpectrum(const std::vector<double>& counts) {
  std::string labels, values;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    labels += "d0_" + std::to_string(k) + "\t";
    std::ostringstream v;
    v << counts[k];
    values += v.str() + "\t";
  }
  return "1 observations\n" + labels + "\n" + values + "\n";
}

// An observed joint spectrum of pools 1 (rows, n1 genes) and 0 (columns, n0 genes), as
// a file of one observation: 1000 monomorphic sites, a few sites in the other cells.
std::string observedJoint(int n1, int n0) {
  std::string text = "1 observations\n";
  for (int c = 0; c <= n0; ++c) text += "\td0_" + std::to_string(c);
  for (int r = 0; r <= n1; ++r) {
    text += "\nd1_" + std::to_string(r);
    for (int c = 0; c <= n0; ++c)
      text += "\t" + std::to_string(r + c == 0 ? 1000 : r + c == n1 + n0 ? 0 : (r + 2 * c) % 3);
  }
  return text + "\n";
}

// The numbers of a spectrum file after its first `skip` lines, labels left out: one
// table (expected file, skip 1) or every observation in turn (observed file, skip 2).
std::vector<double> numbers(const std::string& text, int skip) {
  std::vector<double> values;
  std::istringstream in(text);
  std::string line;
  for (int k = 0; k < skip; ++k) std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    for (std::string f; std::getline(fields, f, '\t');)
      if (!f.empty() && f[0] != 'd') values.push_back(std::stod(f));
  }
  return values;
}

std::vector<double> expectedSpectrum(const fs::path& dir, const std::string& name) {
  return numbers(readFile(dir / "model" / name), 1);
}

double harmonic(int n) {
  double a = 0;
  for (int j = 1; j < n; ++j) a += 1.0 / j;
  return a;
}

const std::vector<double> kObserved10{1000, 5, 3, 2, 1, 0, 1, 0, 0, 1, 0};

// One deme of 10000 copies, 10 genes: every genealogy has the same coalescence times,
// only the topology varies.  Class i of the derived spectrum is then (1/i) / a, a the sum
// of 1/j for j < 10.  Each genealogy gives class i a share X of its length in [0, 1], so
// var X <= p (1 - p) (Bhatia-Davis): four such standard errors of the mean of G
// genealogies bound the error.  The minor-allele spectrum comes from the same branches:
// it is the folded derived spectrum up to the 6 digits written.
TEST(ExpectedSpectraRun, ConstantDemeGivesTheNeutralSpectrum) {
  const int n = 10, G = 20000;
  const fs::path dir = prepare("freq_neutral", oneDemeModel("10000", n, "FREQ 1 0 1e-8 OUTEXP"),
                               {{"model_DAFpop0.obs", observedSpectrum(kObserved10)},
                                {"model_MAFpop0.obs", observedSpectrum(kObserved10)}});
  const TProgramResult r =
      run(dir, {"-i", "model.par", "-n", std::to_string(G), "-d", "-m", "-r", "3", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> daf = expectedSpectrum(dir, "model_DAFpop0.txt");
  const std::vector<double> maf = expectedSpectrum(dir, "model_MAFpop0.txt");
  ASSERT_EQ(daf.size(), std::size_t(n + 1));
  ASSERT_EQ(maf.size(), std::size_t(n + 1));
  EXPECT_EQ(daf[0], 0);
  EXPECT_EQ(daf[n], 0);
  const double a = harmonic(n);
  for (int i = 1; i < n; ++i) {
    const double p = 1.0 / (i * a);
    EXPECT_NEAR(daf[std::size_t(i)], p, 4 * std::sqrt(p * (1 - p) / G)) << "class " << i;
  }
  for (int i = 0; i <= n; ++i) {
    double folded = 0;
    if (i > 0 && 2 * i < n) folded = daf[std::size_t(i)] + daf[std::size_t(n - i)];
    if (2 * i == n) folded = daf[std::size_t(i)];
    EXPECT_NEAR(maf[std::size_t(i)], folded, 2e-5 * folded + 1e-12) << "minor class " << i;
  }
}

// Two demes, the second growing, exchanging migrants until they join: the expected joint
// spectrum of G genealogies against the joint spectrum of DNA simulated under the same
// model with infinite sites, M simulations of C independent chromosomes (K = M C
// genealogies).  Both are made relative to their polymorphic entries.  The observed
// share of an entry is a ratio estimator over the simulations (delta-method standard
// error).  The expected one is the same ratio of branch lengths, without the Poisson
// noise of the mutations, so per genealogy it varies no more: its standard error is at
// most that of the observed one times sqrt(K / G).
TEST(ExpectedSpectraRun, TwoDemeSpectrumMatchesSimulatedDNA) {
  const std::string model =
      "//two demes\n2\n//sizes\n10000\n5000\n//samples\n4\n4\n//growth\n0\n0.0002\n"
      "//matrices\n1\n//matrix 0\n0 0.0002\n0.0004 0\n//events\n1 event\n2000 1 0 1 1 0 0\n"
      "//chromosomes\n20 0\n//blocks\n1\n//block\n";
  const int M = 1000, C = 20, G = 100000, cells = 25;
  const fs::path dna = prepare("freq_vs_dna_sim", model + "DNA 10000 0 1e-8 0.33\n");
  const TProgramResult d =
      run(dna, {"-i", "model.par", "-n", std::to_string(M), "-s0", "-d", "-I", "-r", "7", "-q"});
  ASSERT_EQ(d.status, 0) << d.err;
  const fs::path freq = prepare("freq_vs_dna_exp", model + "FREQ 1 0 1e-8 OUTEXP\n",
                                {{"model_jointDAFpop1_0.obs", observedJoint(4, 4)}});
  const TProgramResult f =
      run(freq, {"-i", "model.par", "-n", std::to_string(G), "-d", "-r", "9", "-q"});
  ASSERT_EQ(f.status, 0) << f.err;

  std::vector<double> expected = expectedSpectrum(freq, "model_jointDAFpop1_0.txt");
  const std::vector<double> observed =
      numbers(readFile(dna / "model" / "model_jointDAFpop1_0.obs"), 2);
  ASSERT_EQ(expected.size(), std::size_t(cells));
  ASSERT_EQ(observed.size(), std::size_t(M * cells));
  EXPECT_EQ(expected[0], 0);
  double expectedSum = 0;
  for (double x : expected) expectedSum += x;
  for (double& x : expected) x /= expectedSum;
  // Polymorphic sites of each simulation (entry [0][0] holds the monomorphic ones).
  std::vector<double> S(M, 0.0);
  double totalS = 0;
  for (int s = 0; s < M; ++s) {
    for (int c = 1; c < cells; ++c) S[std::size_t(s)] += observed[std::size_t(s * cells + c)];
    totalS += S[std::size_t(s)];
  }
  ASSERT_GT(totalS, 20000);
  const double meanS = totalS / M;
  for (int c = 1; c < cells; ++c) {
    double sum = 0;
    for (int s = 0; s < M; ++s) sum += observed[std::size_t(s * cells + c)];
    const double share = sum / totalS;
    double var = 0;
    for (int s = 0; s < M; ++s) {
      const double e = observed[std::size_t(s * cells + c)] - share * S[std::size_t(s)];
      var += e * e;
    }
    const double se = std::sqrt(var / (M - 1) / M) / meanS;
    const double tolerance = 4 * se * std::sqrt(1 + double(M) * C / G);
    EXPECT_NEAR(expected[std::size_t(c)], share, tolerance)
        << "entry d1_" << c / 5 << " d0_" << c % 5;
  }
}

// The batches are summed in batch order: one thread, two or all give the same files.
TEST(ExpectedSpectraRun, SameFilesWhateverTheThreads) {
  std::map<std::string, std::string> files = expectSameOutputsWhateverTheThreads(
      "freq_threads", twoDemeModel(1, "FREQ 1 0 1e-8 OUTEXP"),
      {"-i", "model.par", "-n", "3000", "-d", "-m", "-r", "4", "-q"}, {"1", "2", "0"},
      {{"model_jointDAFpop1_0.obs", observedJoint(10, 10)},
       {"model_jointMAFpop1_0.obs", observedJoint(10, 10)}});
  EXPECT_EQ(files.count("model.lhoods"), 1u);
  EXPECT_EQ(files.count("model_jointDAFpop1_0.txt"), 1u);
  EXPECT_EQ(files.count("model_jointMAFpop1_0.txt"), 1u);
}

// The likelihood file against the composite likelihood written out directly from the
// expected file the run wrote.  In a lone constant deme every genealogy has the length
// 2 N a (a = sum of 1/j, j < n), so a site stays monomorphic with probability
// P0 = exp(-2 N a mu).  The expected values are written with 6 significant digits: each
// polymorphic site may move its term by 5e-6 / ln 10, on top of the 5-decimal rounding.
TEST(ExpectedSpectraRun, LikelihoodFileMatchesTheDirectFormula) {
  const int n = 10;
  const double N = 10000, mu = 1e-8;
  const fs::path dir = prepare("freq_lhood", oneDemeModel("10000", n, "FREQ 1 0 1e-8 OUTEXP"),
                               {{"model_DAFpop0.obs", observedSpectrum(kObserved10)}});
  const TProgramResult r = run(dir, {"-i", "model.par", "-n", "2000", "-d", "-r", "5", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> table = lines(readFile(dir / "model" / "model.lhoods"));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0], "\tDAFLHood_1");
  ASSERT_EQ(table[1].substr(0, 1), "\t");
  const std::string written = table[1].substr(1);
  ASSERT_EQ(written.size() - written.find('.'), 6u) << written;  // 5 decimals
  const double P0 = std::exp(-2 * N * harmonic(n) * mu);
  const double direct =
      sfstest::pairFormula(expectedSpectrum(dir, "model_DAFpop0.txt"), kObserved10, P0);
  double polymorphic = 0;
  for (int k = 1; k <= n; ++k) polymorphic += kObserved10[std::size_t(k)];
  EXPECT_NEAR(std::stod(written), direct, 0.5e-5 + polymorphic * 5e-6 / std::log(10.0) + 1e-9);
}

TEST(ExpectedSpectraRun, GenealogiesThatCannotFinishStopTheRun) {
  // Two demes that never exchange genes and are never joined.
  const std::string model =
      "//two demes apart\n2\n//sizes\n1000\n1000\n//samples\n2\n2\n//growth\n0\n0\n"
      "//matrices\n0\n//events\n0\n//chromosomes\n1 0\n//blocks\n1\n//block\nFREQ 1 0 1e-8\n";
  const fs::path dir =
      prepare("freq_apart", model, {{"model_jointDAFpop1_0.obs", observedJoint(2, 2)}});
  const TProgramResult r = run(dir, {"-i", "model.par", "-n", "30", "-d", "-B", "3", "-r", "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(fs::exists(dir / "model_bad.par"));
  for (int b = 1; b <= 4; ++b) {
    const std::string report = "Genealogy of batch " + std::to_string(b) + " failed";
    std::size_t count = 0;
    for (std::size_t at = r.err.find(report); at != std::string::npos;
         at = r.err.find(report, at + 1))
      ++count;
    EXPECT_EQ(count, b <= 3 ? 1u : 0u) << report << "\n" << r.err;
  }
  EXPECT_NE(r.err.find("the run stops here"), std::string::npos) << r.err;
}

TEST(ExpectedSpectraRun, RefusedRuns) {
  const std::string model = oneDemeModel("NPOP", 10, "FREQ 1 0 1e-8");
  const std::string par = oneDemeModel("10000", 10, "FREQ 1 0 1e-8");
  const struct {
    const char* name;
    TFiles files;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"freq_no_spectrum", {{"model.par", par}}, {"-i", "model.par"}, "model.par"},
      {"freq_no_observed",
       {{"model.par", par}},
       {"-i", "model.par", "-d"},
       "Unable to read observed SFS, quitting program\n"},
      {"freq_connection",
       {{"model.tpl", oneDemeModel("NPOP connectionscan", 10, "FREQ 1 0 1e-8")},
        {"model.est", "[PARAMETERS]\n1 NPOP unif 1000 20000 output\n"},
        {"model_DAFpop0.obs", observedSpectrum(kObserved10)}},
       {"-t", "model.tpl", "-e", "model.est", "-d", "-M", "-L", "2"},
       "No deme of model.tpl can receive deme 0: no other deme is a candidate sink"},
      // An estimation needs observations, even of a model that writes its spectra.
      {"freq_estimate_no_observed",
       {{"model.tpl", oneDemeModel("NPOP", 10, "FREQ 1 0 1e-8 OUTEXP")},
        {"model.est", "[PARAMETERS]\n1 NPOP unif 1000 20000 output\n"}},
       {"-t", "model.tpl", "-e", "model.est", "-d", "-M", "-L", "1"},
       "Unable to read observed SFS, quitting program\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = prepareFiles(c.name, c.files);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-n", "10", "-r", "1", "-q"});
    const TProgramResult r = run(dir, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "model" / "model.lhoods"));
  }
}

// A model that writes its expected spectra (OUTEXP) needs no observation: without any
// observed file the run writes the same spectra as a run scoring observations at the
// same seed, no likelihood file, and one line saying why.  (Without OUTEXP such a run
// has nothing to give and is refused, as is an estimation: RefusedRuns.)
TEST(ExpectedSpectraRun, SpectraWithoutObservations) {
  const struct {
    const char* name;
    std::string model;
    std::vector<std::string> kinds;
    TFiles observed;
    std::vector<std::string> written;
  } cases[] = {
      {"freq_unobserved_one",
       oneDemeModel("10000", 10, "FREQ 1 0 1e-8 OUTEXP"),
       {"-d"},
       {{"model_DAFpop0.obs", observedSpectrum(kObserved10)}},
       {"model_DAFpop0.txt"}},
      {"freq_unobserved_two",
       twoDemeModel(1, "FREQ 1 0 1e-8 OUTEXP"),
       {"-d", "-m"},
       {{"model_jointDAFpop1_0.obs", observedJoint(10, 10)},
        {"model_jointMAFpop1_0.obs", observedJoint(10, 10)}},
       {"model_jointDAFpop1_0.txt", "model_jointMAFpop1_0.txt"}},
  };
  const std::string skipped =
      "No observed spectra beside the model: the expected spectra are written without their "
      "likelihood\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"-i", "model.par", "-n", "500", "-r", "3"};
    args.insert(args.end(), c.kinds.begin(), c.kinds.end());
    const fs::path bare = prepare(std::string(c.name) + "_bare", c.model);
    const TProgramResult r = run(bare, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(skipped), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(skipped), r.out.rfind(skipped));
    EXPECT_FALSE(fs::exists(bare / "model" / "model.lhoods"));
    const fs::path scored = prepare(std::string(c.name) + "_scored", c.model, c.observed);
    const TProgramResult s = run(scored, args);
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.out.find(skipped), std::string::npos);
    EXPECT_TRUE(fs::exists(scored / "model" / "model.lhoods"));
    for (const std::string& file : c.written) {
      const std::string spectra = readFile(bare / "model" / file);
      EXPECT_FALSE(spectra.empty()) << file;
      EXPECT_EQ(spectra, readFile(scored / "model" / file)) << file;
    }
  }
}

// Template runs of frequency data keep what every template run keeps: each parameter
// file in the output folder and, with drawn values, the table of the values, whose lines
// the likelihood file repeats.
TEST(ExpectedSpectraRun, DrawnValuesKeepTheirTableAndParameterFiles) {
  const fs::path dir =
      prepareFiles("freq_drawn", {{"model.tpl", oneDemeModel("NPOP", 10, "FREQ 1 0 1e-8")},
                                  {"model.est", "[PARAMETERS]\n1 NPOP unif 1000 20000 output\n"},
                                  {"model_DAFpop0.obs", observedSpectrum(kObserved10)}});
  const TProgramResult r = run(
      dir, {"-t", "model.tpl", "-e", "model.est", "-E", "2", "-n", "200", "-d", "-r", "6", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir / "model.par"));
  EXPECT_TRUE(fs::exists(dir / "model" / "model_1.par"));
  EXPECT_TRUE(fs::exists(dir / "model" / "model_2.par"));
  const std::vector<std::string> table = lines(readFile(dir / "model.params"));
  const std::vector<std::string> lhoods = lines(readFile(dir / "model" / "model.lhoods"));
  ASSERT_EQ(table.size(), 3u);
  ASSERT_EQ(lhoods.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(lhoods[k].rfind(table[k] + "\t", 0), 0u) << k;
}

// A definition file of two lines: one likelihood line each, with the columns as written,
// and expected spectra numbered by definition so that neither replaces the other.  The
// second line makes the deme expand: more of its length goes to singletons.
TEST(ExpectedSpectraRun, DefinitionFileGivesOneLineAndOneSpectrumEach) {
  const int n = 10;
  const fs::path dir = prepareFiles(
      "freq_definitions", {{"model.tpl", oneDemeModel("NPOP", n, "FREQ 1 0 1e-8 OUTEXP", "GROWTH")},
                           {"model.def", "NPOP\tGROWTH\n10000 0\n2e4 -0.0005\n"},
                           {"model_DAFpop0.obs", observedSpectrum(kObserved10)}});
  const TProgramResult r =
      run(dir, {"-t", "model.tpl", "-f", "model.def", "-n", "2000", "-d", "-r", "6", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> table = lines(readFile(dir / "model" / "model.lhoods"));
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0], "NPOP\tGROWTH\tDAFLHood_1");
  EXPECT_EQ(table[1].rfind("10000\t0\t-", 0), 0u) << table[1];
  EXPECT_EQ(table[2].rfind("2e4\t-0.0005\t-", 0), 0u) << table[2];
  EXPECT_FALSE(fs::exists(dir / "model" / "model_DAFpop0.txt"));
  EXPECT_TRUE(fs::exists(dir / "model" / "model_2.par"));
  const std::vector<double> constant = expectedSpectrum(dir, "model_def1_DAFpop0.txt");
  const std::vector<double> expanding = expectedSpectrum(dir, "model_def2_DAFpop0.txt");
  ASSERT_EQ(constant.size(), std::size_t(n + 1));
  ASSERT_EQ(expanding.size(), std::size_t(n + 1));
  const double p1 = 1 / harmonic(n);
  EXPECT_NEAR(constant[1], p1, 4 * std::sqrt(p1 * (1 - p1) / 2000));
  EXPECT_GT(expanding[1], constant[1] + 0.05);
}

}  // namespace
