// GlobalRandom: a xoroshiro128+ generator that hands out uniform deviates and
// table logarithms of uniform deviates from batches of its stream, and Poisson draws.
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

// The stream is cut into batches of `batchLength` outputs, claimed in the order the
// draws need them: a batch of uniform deviates, a batch of logarithms (one output per
// entry, plus one for each output drawn again), and raw outputs taken one at a time
// from wherever the last batch claimed ends. The first uniform batch and then the first
// logarithm batch are claimed at initialisation. A batch is only claimed, not filled:
// its entries are converted a block at a time as they are drawn, from the stream state
// kept at the batch's next entry, so a generator that draws nothing costs nothing and
// one that draws holds a block of each kind rather than a batch. Where a claimed batch
// ends is found, when needed, by stepping the stream over what the batch has left.
class GlobalRandom {
 public:
  static constexpr int kDefaultBatchLength = 20000;  // deviates per batch unless -K says
  static constexpr int kFullPrecision = 23;          // bits of a float mantissa
  static constexpr int kBlockLength = 256;           // entries converted at a time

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

  // Sets batches of `batchLength` entries (at least 1), seeds the state and claims the
  // first uniform batch, then the first logarithm batch. Builds the full-precision
  // table if none is built.
  void InitializeGenerator(uint64_t seed, int batchLength = kDefaultBatchLength);
  // Sets s0 = seed, s1 = seed + 1234567 and discards one output; no batch is open.
  void seedState(uint64_t seed);
  // Puts the stream at state (a, b), whose next output is a + b; the batches still
  // open are dropped, so the next draw of each kind claims a new one.
  void setState(uint64_t a, uint64_t b);

  int batchLength() const { return batchLength_; }

  // Next uniform deviate in [0, 1] (1 itself is possible: see randomIndex).
  double NormalizedFlatDistributionValue() {
    if (ranNumPos == ranNumEnd) nextUniformBlock();
    return ranNums[ranNumPos++];
  }
  // Next natural logarithm of a uniform deviate, never positive; its negation is
  // an exponential deviate of mean 1.
  float logNormalizedFlatDistributionValue() {
    if (logRanNumPos == logRanNumEnd) nextLogBlock();
    return logRanNums[logRanNumPos++];
  }
  // Claim a new batch of uniform deviates (of logarithms) where the stream stands,
  // dropping what is left of the current one.
  void updateRanNums();
  void updateLogRanNums();
  // Poisson deviate of mean m, a whole number held in a double; 0 for a negative
  // or non-finite mean.
  double PoissonDistributionValue(double m);

  // Next 64-bit output of xoroshiro128+ (55, 14, 36), outside the batches.
  uint64_t nextRaw() {
    if (streamEndsBatch != TBatchKind::none || logBatchWaits) settleStream();
    return step(s0, s1);
  }

  // Poisson cache, valid for the mean poissonLastMean (-1: nothing cached).
  double poissonSq = 0;       // sqrt(2m)
  double poissonLogMean = 0;  // ln m
  double poissonG = 0;        // exp(-m) below 12, m ln m - ln Gamma(m + 1) from 12 on
  double poissonLastMean = -1;

 private:
  enum class TBatchKind : unsigned char { none, uniform, log };

  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  // One xoroshiro128+ step of the state (a, b); returns the output.
  static uint64_t step(uint64_t& a, uint64_t& b) {
    const uint64_t out = a + b;
    const uint64_t t = b ^ a;
    a = rotl(a, 55) ^ t ^ (t << 14);
    b = rotl(t, 36);
    return out;
  }
  void nextUniformBlock();
  void nextLogBlock();
  // Converts the next n entries (n <= kBlockLength) of a logarithm batch whose stream
  // state is (a, b) into `out`, stepping over the outputs drawn again.
  static void fillLogs(uint64_t& a, uint64_t& b, float* out, int n);
  // Steps (a, b) over the next n entries of a logarithm batch, converting nothing.
  static void skipLogs(uint64_t& a, uint64_t& b, int n);
  // Claims a batch of the kind where the stream stands (which must be settled).
  void claimUniformBatch();
  void claimLogBatch();
  // Claims the first logarithm batch when it still waits for the end of the first
  // uniform batch.
  void claimWaitingLogBatch();
  // Moves (s0, s1) to the end of the last batch claimed, claiming a waiting one first.
  void settleStream();
  // Moves (s0, s1) to the end of the open batch the stream stands at, if any.
  void moveStreamToBatchEnd();
  double poissonSmallMean(double m);
  double poissonLargeMean(double m);

  // --- blocks handed out -----------------------------------------------------------
  double ranNums[kBlockLength];            // converted uniform deviates
  float logRanNums[kBlockLength];          // converted logarithms of uniform deviates
  int ranNumPos = 0, ranNumEnd = 0;        // next entry of ranNums to hand out, entries held
  int logRanNumPos = 0, logRanNumEnd = 0;  // the same for logRanNums

  // --- batches claimed ---------------------------------------------------------------
  int batchLength_ = kDefaultBatchLength;
  uint64_t uniform0 = 0, uniform1 = 0;  // stream state at the next entry of the uniform batch
  int uniformLeft = 0;                  // entries of the uniform batch not converted yet
  uint64_t log0 = 0, log1 = 0;          // stream state at the next entry of the log batch
  int logLeft = 0;                      // entries of the log batch not converted yet
  // (s0, s1) is the stream state after every claim when streamEndsBatch is none;
  // otherwise the stream stands at the end of the open batch of that kind, the last
  // claimed, whose end is found from its state and what it has left.
  uint64_t s0 = 0, s1 = 0;
  TBatchKind streamEndsBatch = TBatchKind::none;
  // The first logarithm batch, claimed at initialisation, starts where the first
  // uniform batch ends: that is found only when the batch is drawn from or the stream
  // must go past it.
  bool logBatchWaits = false;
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
