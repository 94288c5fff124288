// GlobalRandom: a xoroshiro128+ generator that hands out uniform deviates and
// table logarithms of uniform deviates from pre-filled batches, and Poisson draws.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

// The logarithm tables every generator reads. Their one owner is the process-wide
// instance GlobalRandom::logTables(), made at first use and never freed, so no set-up
// or end of a run (nor an estimation inside one) can free them under a generator that
// still reads them. Written only by build() before worker threads start, read-only
// afterwards.
// Only the table the batches read is built: the waiting times of growing demes use the
// exact logarithm, so no full-precision table is needed beside it. At 23 bits no table
// is built at all: its entry for a mantissa is computed when needed
// (fullPrecisionLog2), the same value for a few nanoseconds where a lookup into 32 MiB
// missed the caches and the table took most of a short run to fill.
struct TLogTables {
  // Makes the tables ready for `bits` (10 .. 23); does nothing when they are already.
  void build(int bits);

  int precision = 0;                 // mantissa bits indexing LOOKUP_TABLE2 (0: not built)
  std::vector<float> LOOKUP_TABLE2;  // 2^precision entries below 23 bits, empty at 23
};

class GlobalRandom {
 public:
  static constexpr int kDefaultBatchLength = 20000;  // deviates per batch unless -K says
  static constexpr int kFullPrecision = 23;          // bits of a float mantissa

  // The tables of every generator (see TLogTables).
  static TLogTables& logTables();

  GlobalRandom() = default;
  // A copy would replay the same stream in two places.
  GlobalRandom(const GlobalRandom&) = delete;
  GlobalRandom& operator=(const GlobalRandom&) = delete;
  GlobalRandom(GlobalRandom&&) = default;
  GlobalRandom& operator=(GlobalRandom&&) = default;

  // Makes the tables ready for `logPrecision` bits (10 .. 23); does nothing when they
  // are already. Call on the main thread before any worker starts.
  static void initializeLookUpTables(int logPrecision = kFullPrecision) {
    logTables().build(logPrecision);
  }

  // Allocates the batches (`batchLength` entries, at least 1), seeds the state and
  // fills both batches, uniform deviates first. Builds the full-precision table if
  // none is built.
  void InitializeGenerator(uint64_t seed, int batchLength = kDefaultBatchLength);
  // Sets s0 = seed, s1 = seed + 1234567 and discards one output.
  void seedState(uint64_t seed);

  // Next uniform deviate in [0, 1] (1 itself is possible: see randomIndex).
  double NormalizedFlatDistributionValue() {
    if (ranNumPos == static_cast<int>(ranNums.size())) updateRanNums();
    return ranNums[static_cast<std::size_t>(ranNumPos++)];
  }
  // Next natural logarithm of a uniform deviate, never positive; its negation is
  // an exponential deviate of mean 1.
  float logNormalizedFlatDistributionValue() {
    if (logRanNumPos == static_cast<int>(logRanNums.size())) updateLogRanNums();
    return logRanNums[static_cast<std::size_t>(logRanNumPos++)];
  }
  void updateRanNums();
  void updateLogRanNums();
  // Poisson deviate of mean m, a whole number held in a double; 0 for a negative
  // or non-finite mean.
  double PoissonDistributionValue(double m);

  // Next 64-bit output of xoroshiro128+ (55, 14, 36), outside the batches.
  uint64_t nextRaw() {
    const uint64_t out = s0 + s1;
    const uint64_t t = s1 ^ s0;
    s0 = rotl(s0, 55) ^ t ^ (t << 14);
    s1 = rotl(t, 36);
    return out;
  }

  std::vector<double> ranNums;    // batch of uniform deviates
  std::vector<float> logRanNums;  // batch of logarithms of uniform deviates
  int ranNumPos = 0;              // next entry of ranNums to hand out
  int logRanNumPos = 0;           // next entry of logRanNums to hand out
  uint64_t s0 = 0, s1 = 0;        // generator state
  // Poisson cache, valid for the mean poissonLastMean (-1: nothing cached).
  double poissonSq = 0;       // sqrt(2m)
  double poissonLogMean = 0;  // ln m
  double poissonG = 0;        // exp(-m) below 12, m ln m - ln Gamma(m + 1) from 12 on
  double poissonLastMean = -1;

 private:
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  double poissonSmallMean(double m);
  double poissonLargeMean(double m);
};

// Fills table with 2^n single-precision log2 values, entry i taken inside the
// i-th of 2^n equal sub-intervals of [1, 2).
void fill_icsi_log_table2(int n, std::vector<float>& table);
// Entry `mantissa` of the table of 23 bits (fill_icsi_log_table2(23, ...)), computed.
float fullPrecisionLog2(uint32_t mantissa);

// ln Gamma(x) for x > 0 (six-term Lanczos approximation, relative error below 2e-10).
double gammln(double xx);

// Index in 0 .. n - 1 for a uniform deviate u. floor(n * u) alone reaches n when
// u is exactly 1, which the generator can return.
inline int randomIndex(double u, int n) {
  assert(n >= 1);
  const double x = u * n;
  if (!(x >= 1.0)) return 0;  // also catches NaN
  if (x >= n) return n - 1;
  return static_cast<int>(x);
}

// Seed of random stream `stream` of a run: a splitmix64 mix of both numbers, so
// that streams of one run, and of runs with consecutive seeds, do not overlap.
// The driver uses stream 0 for the master and stream k + 1 for batch k.
uint64_t deriveStreamSeed(uint64_t runSeed, uint64_t stream);

// One generator per batch: batch b of a simulation or of an expected-spectra
// computation draws from entry b.  The run's are owned by the driver (TRunGenerators)
// and handed to the simulators; a test or benchmark makes its own.
using TBatchGenerators = std::vector<GlobalRandom>;
