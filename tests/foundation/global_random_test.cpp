// The random generator: reference streams, batch refills, table logarithms,
// Poisson draws and the index and seed helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <set>
#include <vector>

#include "foundation/global_random.h"

// Bytes requested from operator new by each thread of this test program, so that a
// test can see what an operation allocates.
thread_local std::size_t allocatedBytes = 0;

void* operator new(std::size_t size) {
  allocatedBytes += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

constexpr double kTwoToMinus64 = 0x1p-64;

// Tests may rebuild the shared tables for a coarser precision; each test gets the
// full-precision tables back, and the 2^23-entry table is built once per test program.
class GlobalRandomTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GlobalRandom::initializeLookUpTables(); }
  void TearDown() override { GlobalRandom::initializeLookUpTables(); }
  static void usePrecision(int bits) { GlobalRandom::initializeLookUpTables(bits); }
};

TEST_F(GlobalRandomTest, ReferenceOutputs) {
  struct Case {
    uint64_t seed;
    uint64_t raw[3];
    double uniform[3];
  };
  const Case cases[] = {
      {1,
       {120867752921568905ULL, 8795933080530360333ULL, 593705364181793302ULL},
       {0.0065522540150503095, 0.4768284877474066, 0.032184832283109893}},
      {12345,
       {2140176932827657953ULL, 10497762163394533798ULL, 3621208664645357514ULL},
       {0.11601922400375551, 0.5690848271894241, 0.19630611506159146}},
  };
  for (const Case& c : cases) {
    GlobalRandom raw;
    raw.seedState(c.seed);
    GlobalRandom batched;
    batched.InitializeGenerator(c.seed);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(raw.nextRaw(), c.raw[i]) << "seed " << c.seed << " output " << i;
      EXPECT_EQ(batched.NormalizedFlatDistributionValue(), c.uniform[i])
          << "seed " << c.seed << " output " << i;
    }
  }
}

// Both batches must hold what plain casts of the output give, including outputs
// with the top bit set, ties broken by the lowest bits, and outputs close enough
// to 2^64 to round to it.
double naiveUniform(uint64_t out) {
  return static_cast<double>(out) * kTwoToMinus64;
}
float naiveLog(uint64_t out) {
  const float v = static_cast<float>(out);
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const TLogTables& tables = GlobalRandom::logTables();
  const uint32_t mantissa = bits & 0x7FFFFFu;
  // At 23 bits the entry is log2 of the mantissa's own point 1 + m 2^-23.
  const float entry = tables.precision == 23
                          ? std::log(1.0f + static_cast<float>(mantissa) * 0x1p-23f) * 1.442695f
                          : tables.LOOKUP_TABLE2[mantissa >> (23 - tables.precision)];
  return (static_cast<float>(static_cast<int>(bits >> 23) - 127 - 64) + entry) * 0.6931472f;
}
// The stored logarithm of the generator whose next output is `out`: outputs rounding to
// 2^64 (a deviate of 1) are drawn again.
float naiveStoredLog(uint64_t out) {
  GlobalRandom raw;
  raw.setState(out, 0);
  float value;
  do value = naiveLog(raw.nextRaw());
  while (!(value < 0));
  return value;
}

TEST_F(GlobalRandomTest, BatchesRoundLikePlainCasts) {
  const uint64_t one = 1, top = std::numeric_limits<uint64_t>::max();
  // Float ties broken by bit 0 show in the logarithm only at some mantissas; 166 is one.
  const uint64_t floatTie = (one << 63) + 166 * (one << 40) + (one << 39);
  const uint64_t outputs[] = {0,
                              1,
                              (one << 53) + 1,
                              (one << 63) - 1,
                              one << 63,
                              (one << 63) + (one << 10) + 1,  // double tie, broken by bit 0
                              (one << 63) + (one << 10),      // double tie, to even
                              floatTie + 1,                   // float tie, broken by bit 0
                              floatTie,                       // float tie, to even
                              top - 1024,
                              top - 1023,
                              top};
  GlobalRandom g;
  g.InitializeGenerator(7);
  for (uint64_t out : outputs) {
    // Any state (a, b) with a + b = out makes out the next output.
    g.setState(out, 0);
    g.updateRanNums();
    EXPECT_EQ(g.NormalizedFlatDistributionValue(), naiveUniform(out)) << out;
    g.setState(out, 0);
    g.updateLogRanNums();
    EXPECT_EQ(g.logNormalizedFlatDistributionValue(), naiveStoredLog(out)) << out;
  }
  EXPECT_EQ(naiveUniform(top), 1.0);  // a deviate can be exactly 1
  EXPECT_EQ(randomIndex(naiveUniform(top), 7), 6);

  GlobalRandom raw;
  raw.seedState(99);
  g.InitializeGenerator(99);
  for (int i = 0; i < GlobalRandom::kDefaultBatchLength; ++i)
    ASSERT_EQ(g.NormalizedFlatDistributionValue(), naiveUniform(raw.nextRaw())) << i;
  for (int i = 0; i < GlobalRandom::kDefaultBatchLength; ++i)
    ASSERT_EQ(g.logNormalizedFlatDistributionValue(), naiveLog(raw.nextRaw())) << i;
}

// The state one step before (s0, s1): xoroshiro128+ steps are invertible.
void stepBack(uint64_t& s0, uint64_t& s1) {
  const auto rotr = [](uint64_t x, int k) { return (x >> k) | (x << (64 - k)); };
  const uint64_t t = rotr(s1, 36);
  s0 = rotr(s0 ^ t ^ (t << 14), 55);
  s1 = t ^ s0;
}

// An output drawn again (one rounding to 2^64) hands its slot to the next output, at
// any place of the batch: the fill works in chunks, and a redraw at a chunk's edge
// must neither skip nor repeat an output. The batch must equal a one-at-a-time fill,
// and the stream must go on from the same state.
TEST_F(GlobalRandomTest, RedrawnOutputsAnywhereInTheBatch) {
  const uint64_t top = std::numeric_limits<uint64_t>::max();
  const int length = 1000;
  for (int place : {0, 1, 254, 255, 256, 511, 700, 998, 999}) {
    GlobalRandom g;
    g.InitializeGenerator(5, length);
    // A state whose output number `place` is the top output.
    uint64_t s0 = top, s1 = 0;
    for (int i = 0; i < place; ++i) stepBack(s0, s1);
    g.setState(s0, s1);
    GlobalRandom raw;
    raw.setState(s0, s1);
    g.updateLogRanNums();
    for (int i = 0; i < length; ++i) {
      float expected;
      do expected = naiveLog(raw.nextRaw());
      while (!(expected < 0));
      ASSERT_EQ(g.logNormalizedFlatDistributionValue(), expected) << "redraw at " << place;
    }
    EXPECT_EQ(g.nextRaw(), raw.nextRaw()) << "redraw at " << place;
  }
}

// No exponential deviate is 0 (a waiting time of 0 would join two genes at the time of
// the step before), and small ones are as frequent as an exponential law makes them:
// over 10^8 deviates, the share below 1e-5 is 1 - exp(-1e-5) within four standard
// errors.
TEST_F(GlobalRandomTest, ExponentialsAreNeverZeroAndSmallOnesAreAsFrequentAsTheyShouldBe) {
  GlobalRandom g;
  g.InitializeGenerator(2024);
  const long long draws = 100000000;
  long long small = 0, nonNegative = 0;
  for (long long i = 0; i < draws; ++i) {
    const float logU = g.logNormalizedFlatDistributionValue();
    if (!(logU < 0)) ++nonNegative;
    if (-logU < 1e-5f) ++small;
  }
  EXPECT_EQ(nonNegative, 0);
  const double expected = static_cast<double>(draws) * -std::expm1(-1e-5);
  EXPECT_NEAR(static_cast<double>(small), expected, 4 * std::sqrt(expected));
}

// A generator holds a block of each kind and nothing else, whatever the batch length:
// neither initialisation nor drawing allocates.
TEST_F(GlobalRandomTest, GeneratorsAllocateNothing) {
  GlobalRandom g;
  const std::size_t before = allocatedBytes;
  g.InitializeGenerator(3, 1000000);
  double sum = 0;
  for (int i = 0; i < 3000; ++i)
    sum += g.NormalizedFlatDistributionValue() + g.logNormalizedFlatDistributionValue() +
           static_cast<double>(g.nextRaw() >> 63);
  EXPECT_EQ(allocatedBytes - before, 0u);
  EXPECT_GT(sum, 0.0);
}

// The generator as it was first written: each batch filled whole, one output at a
// time, the moment it is needed, from one stream that raw outputs also take from.
class TEagerGenerator {
 public:
  TEagerGenerator(uint64_t seed, int length) : uniforms(length), logs(length) {
    stream.seedState(seed);
    fillUniforms();
    fillLogs();
  }
  // The stream at (a, b), no batch left.
  void setState(uint64_t a, uint64_t b) {
    stream.setState(a, b);
    uniformPos = static_cast<int>(uniforms.size());
    logPos = static_cast<int>(logs.size());
  }
  double uniform() {
    if (uniformPos == static_cast<int>(uniforms.size())) fillUniforms();
    return uniforms[static_cast<std::size_t>(uniformPos++)];
  }
  float log() {
    if (logPos == static_cast<int>(logs.size())) fillLogs();
    return logs[static_cast<std::size_t>(logPos++)];
  }
  uint64_t raw() { return stream.nextRaw(); }

 private:
  void fillUniforms() {
    for (double& u : uniforms) u = naiveUniform(stream.nextRaw());
    uniformPos = 0;
  }
  void fillLogs() {
    for (float& l : logs) do
        l = naiveLog(stream.nextRaw());
      while (!(l < 0));
    logPos = 0;
  }
  GlobalRandom stream;  // raw outputs only
  std::vector<double> uniforms;
  std::vector<float> logs;
  int uniformPos = 0, logPos = 0;
};

// Draws of every kind mixed at random, against the eager generator: batch lengths
// around the block length, batches left half drawn when another kind claims the
// stream, and outputs drawn again planted at places of a logarithm batch that is then
// stepped over rather than converted.
TEST_F(GlobalRandomTest, SameStreamAsBatchesFilledWhole) {
  const uint64_t top = std::numeric_limits<uint64_t>::max();
  struct Case {
    int length;
    int redrawAt;  // output of the stream, after the state is set, that is the top output (-1:
                   // none)
    int precision;
  };
  const int block = GlobalRandom::kBlockLength;
  const Case cases[] = {{1, -1, 23},     {2, -1, 23},         {7, -1, 18},      {block - 1, -1, 23},
                        {block, -1, 23}, {block + 1, -1, 10}, {1000, -1, 23},   {20000, -1, 18},
                        {1000, 10, 23},  {1000, 1500, 23},    {1000, 1999, 18}, {300, 420, 23},
                        {300, 599, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length) + " redraw at " + std::to_string(c.redrawAt) +
                 " precision " + std::to_string(c.precision));
    usePrecision(c.precision);
    GlobalRandom g;
    g.InitializeGenerator(11, c.length);
    TEagerGenerator expected(11, c.length);
    if (c.redrawAt >= 0) {
      uint64_t s0 = top, s1 = 0;
      for (int i = 0; i < c.redrawAt; ++i) stepBack(s0, s1);
      g.setState(s0, s1);
      expected.setState(s0, s1);
    }
    // A uniform draw and a logarithm first, so that after a set state the stream holds
    // a uniform batch and then a logarithm batch; then uniform draws outnumber the
    // others, so logarithm batches are often stepped over half drawn, and raw draws
    // come now and then.
    uint64_t choice = 12345;
    for (int i = 0; i < 30000; ++i) {
      choice = choice * 6364136223846793005ULL + 1442695040888963407ULL;
      const int kind = i < 2 ? 60 * i : static_cast<int>((choice >> 33) % 100);
      if (kind < 60) {
        ASSERT_EQ(g.NormalizedFlatDistributionValue(), expected.uniform()) << "draw " << i;
      } else if (kind < 95) {
        ASSERT_EQ(g.logNormalizedFlatDistributionValue(), expected.log()) << "draw " << i;
      } else {
        ASSERT_EQ(g.nextRaw(), expected.raw()) << "draw " << i;
      }
    }
  }
}

TEST_F(GlobalRandomTest, SameSeedSameStreamNeighbourSeedsDiffer) {
  const int length = 7;  // many refills of both batches
  GlobalRandom a, b, c;
  a.InitializeGenerator(42, length);
  b.InitializeGenerator(42, length);
  c.InitializeGenerator(43, length);
  int sameAsNeighbour = 0;
  for (int i = 0; i < 1000; ++i) {
    const double u = a.NormalizedFlatDistributionValue();
    const float l = a.logNormalizedFlatDistributionValue();
    ASSERT_EQ(u, b.NormalizedFlatDistributionValue());
    ASSERT_EQ(l, b.logNormalizedFlatDistributionValue());
    if (u == c.NormalizedFlatDistributionValue()) ++sameAsNeighbour;
    c.logNormalizedFlatDistributionValue();
  }
  EXPECT_EQ(sameAsNeighbour, 0);
}

// Initialisation fills the uniform batch and then the logarithm batch from one
// stream; each batch refills itself from the stream when it runs out.
TEST_F(GlobalRandomTest, RefillAfterExactlyOneBatch) {
  GlobalRandom g, raw;
  g.InitializeGenerator(2024, 5);
  raw.seedState(2024);
  uint64_t out[21];
  for (uint64_t& o : out) o = raw.nextRaw();
  ASSERT_EQ(g.batchLength(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(g.NormalizedFlatDistributionValue(), static_cast<double>(out[i]) * kTwoToMinus64);
  // Outputs 5..9 went into the logarithm batch; the refill takes 10..14.
  EXPECT_EQ(g.NormalizedFlatDistributionValue(), static_cast<double>(out[10]) * kTwoToMinus64);
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(g.logNormalizedFlatDistributionValue(),
                std::log(static_cast<double>(out[5 + i]) * kTwoToMinus64), 1e-5);
  EXPECT_NEAR(g.logNormalizedFlatDistributionValue(),
              std::log(static_cast<double>(out[15]) * kTwoToMinus64), 1e-5);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(g.NormalizedFlatDistributionValue(), naiveUniform(out[11 + i]));
  // Raw outputs come after the last batch claimed: the logarithms of 15..19.
  EXPECT_EQ(g.nextRaw(), out[20]);
}

TEST_F(GlobalRandomTest, LogBatchAgainstStdLog) {
  struct Case {
    int precision;
    double tolerance;      // largest absolute error allowed
    double coarsestError;  // the worst error must reach this (the low bits are ignored)
  };
  for (const Case& c : {Case{23, 1e-5, 0.0}, Case{18, 2e-5, 1e-6}, Case{10, 6e-4, 1e-4}}) {
    usePrecision(c.precision);
    ASSERT_EQ(GlobalRandom::logTables().LOOKUP_TABLE2.size(),
              c.precision == 23 ? 0 : std::size_t{1} << c.precision);
    const int n = 200000;  // one batch each, no refill
    GlobalRandom g, raw;
    g.InitializeGenerator(5, n);
    raw.seedState(5);
    for (int i = 0; i < n; ++i) raw.nextRaw();  // the uniform batch comes first
    double worst = 0;
    for (int i = 0; i < n; ++i) {
      const double expected = std::log(static_cast<double>(raw.nextRaw()) * kTwoToMinus64);
      const float got = g.logNormalizedFlatDistributionValue();
      ASSERT_LE(got, 0.0f);
      worst = std::max(worst, std::abs(got - expected));
    }
    EXPECT_LT(worst, c.tolerance) << "precision " << c.precision;
    EXPECT_GE(worst, c.coarsestError) << "precision " << c.precision;
  }
}

// One table, of the precision asked for: 1024 midpoints at 10 bits, and at 23 bits the
// points of the mantissas themselves (the first is exactly 1). At 23 bits the run keeps
// no table: every entry is computed, and must equal the table's, all 2^23 of them.
TEST_F(GlobalRandomTest, Tables) {
  usePrecision(10);
  const TLogTables& tables = GlobalRandom::logTables();
  EXPECT_EQ(tables.LOOKUP_TABLE2.size(), 1024u);
  for (int i : {0, 1, 511, 1023})  // midpoints of the sub-intervals
    EXPECT_NEAR(tables.LOOKUP_TABLE2[i], std::log2(1.0 + (i + 0.5) / 1024.0), 1e-6) << i;

  // Rebuilding for the same precision keeps the table in place.
  const float* small = tables.LOOKUP_TABLE2.data();
  GlobalRandom::initializeLookUpTables(10);
  EXPECT_EQ(tables.LOOKUP_TABLE2.data(), small);

  usePrecision(23);
  EXPECT_TRUE(tables.LOOKUP_TABLE2.empty());
  std::vector<float> full;
  fill_icsi_log_table2(23, full);
  ASSERT_EQ(full.size(), std::size_t{1} << 23);
  EXPECT_EQ(full[0], 0.0f);
  for (int i : {1, 4194304, 8388607})
    EXPECT_NEAR(full[i], std::log2(1.0 + i / 8388608.0), 1e-6) << i;
  int differing = 0;
  for (uint32_t m = 0; m < full.size(); ++m)
    if (fullPrecisionLog2(m) != full[m]) ++differing;
  EXPECT_EQ(differing, 0);
}

// Outputs rounding to 2^64 in single precision (a deviate of 1) are drawn again at every
// table precision; the largest output below them gives a small negative logarithm.
TEST_F(GlobalRandomTest, LogarithmAlwaysNegative) {
  const uint64_t top = std::numeric_limits<uint64_t>::max();
  for (int precision : {10, 18, 23}) {
    usePrecision(precision);
    GlobalRandom g;
    g.InitializeGenerator(1);
    for (uint64_t out : {top, top - (uint64_t{1} << 38), top - (uint64_t{1} << 40)}) {
      SCOPED_TRACE("precision " + std::to_string(precision) + " output " + std::to_string(out));
      g.setState(out, 0);
      g.updateLogRanNums();
      const float l = g.logNormalizedFlatDistributionValue();
      EXPECT_LT(l, 0.0f);
      if (static_cast<float>(out) == 0x1p64f)
        EXPECT_EQ(l, naiveStoredLog(out));
      else
        EXPECT_GT(l, -1e-3f);
    }
  }
}

TEST_F(GlobalRandomTest, PoissonMomentsBothMethods) {
  struct Case {
    double mean;
    int draws;
  };
  GlobalRandom g;
  g.InitializeGenerator(31337);
  for (const Case& c : {Case{0.0, 1000}, Case{0.5, 200000}, Case{11.9, 200000}, Case{12.0, 200000},
                        Case{1000.0, 100000}}) {
    const double m = c.mean, n = c.draws;
    double sum = 0, sumSq = 0, atMode = 0;
    const double mode = std::floor(m);
    for (int i = 0; i < c.draws; ++i) {
      const double k = g.PoissonDistributionValue(m);
      ASSERT_GE(k, 0.0);
      ASSERT_EQ(k, std::floor(k));
      sum += k;
      sumSq += k * k;
      if (k == mode) ++atMode;
    }
    const double mean = sum / n;
    const double var = (sumSq - n * mean * mean) / (n - 1);
    EXPECT_NEAR(mean, m, 4 * std::sqrt(m / n)) << "mean " << m;
    // Var(s^2) ~ (mu4 - sigma^4) / n with mu4 = m + 3m^2 for a Poisson law.
    EXPECT_NEAR(var, m, 4 * std::sqrt((m + 2 * m * m) / n)) << "mean " << m;
    // The modal probability catches a wrong acceptance ratio that keeps the moments.
    const double p = std::exp(mode * std::log(m > 0 ? m : 1) - m - std::lgamma(mode + 1));
    EXPECT_NEAR(atMode / n, p, 4 * std::sqrt(p * (1 - p) / n) + 1e-12) << "mean " << m;
  }
}

TEST_F(GlobalRandomTest, PoissonCache) {
  GlobalRandom g;
  g.InitializeGenerator(8);
  EXPECT_EQ(g.poissonLastMean, -1.0);

  g.PoissonDistributionValue(11.9);  // multiplication method
  EXPECT_EQ(g.poissonLastMean, 11.9);
  EXPECT_EQ(g.poissonG, std::exp(-11.9));

  g.PoissonDistributionValue(12.0);  // rejection method
  EXPECT_EQ(g.poissonLastMean, 12.0);
  EXPECT_EQ(g.poissonSq, std::sqrt(24.0));
  EXPECT_EQ(g.poissonLogMean, std::log(12.0));
  EXPECT_EQ(g.poissonG, 12.0 * std::log(12.0) - gammln(13.0));

  // The same mean again reuses the cache: a planted value survives.
  g.poissonG = -30.0;
  g.PoissonDistributionValue(12.0);
  EXPECT_EQ(g.poissonG, -30.0);
  g.poissonG = 0.25;
  g.PoissonDistributionValue(3.0);
  EXPECT_EQ(g.poissonG, std::exp(-3.0));

  // Invalid means give 0 instead of a hang or a stale cache.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -1.0, -20.0})
    EXPECT_EQ(g.PoissonDistributionValue(bad), 0.0) << bad;
}

TEST(GammaLn, AgainstStdLgamma) {
  for (double x : {0.5, 1.0, 2.5, 13.0, 101.0, 1e6})
    EXPECT_NEAR(gammln(x), std::lgamma(x), 2e-10 * std::max(1.0, std::abs(std::lgamma(x)))) << x;
}

TEST(RandomIndex, StaysInsideRange) {
  struct Case {
    double u;
    int n, expected;
  };
  for (const Case& c : {Case{0.0, 5, 0}, Case{0.2, 5, 1}, Case{0.9999999999, 5, 4}, Case{1.0, 5, 4},
                        Case{1.0, 1, 0}, Case{0.5, 1, 0}, Case{1.0, 1000000, 999999}})
    EXPECT_EQ(randomIndex(c.u, c.n), c.expected) << c.u << " " << c.n;
}

TEST(DeriveStreamSeed, DeterministicAndDisjointAcrossRuns) {
  EXPECT_EQ(deriveStreamSeed(1, 0), deriveStreamSeed(1, 0));
  EXPECT_EQ(deriveStreamSeed(987654321, 42), deriveStreamSeed(987654321, 42));
  std::set<uint64_t> seeds;
  for (uint64_t run : {1, 2})
    for (uint64_t stream = 0; stream <= 100; ++stream) seeds.insert(deriveStreamSeed(run, stream));
  EXPECT_EQ(seeds.size(), 202u);
}

}  // namespace
