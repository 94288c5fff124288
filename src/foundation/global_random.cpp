// Seeding, batch refills, logarithm tables and Poisson draws of GlobalRandom.
#include "foundation/global_random.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

constexpr double kTwoToMinus64 = 0x1p-64;
constexpr int kFullPrecision = GlobalRandom::kFullPrecision;
constexpr float kLn2 = 0.6931472f;

// The conversions below round exactly like a plain unsigned-to-double or
// unsigned-to-float cast, without its branch on the top bit: that branch is a coin
// flip for generator outputs and the mispredictions cost more than the rest of a
// refill.

// Output x to a uniform deviate. The halves of x become exact doubles through their
// bit patterns (2^52 + low, 2^84 + high * 2^32); subtracting the offsets is exact,
// so the final sum is the only rounding.
inline double uniformFromOutput(uint64_t x) {
  const uint64_t lowBits = 0x4330000000000000ULL | (x & 0xFFFFFFFFULL);
  const uint64_t highBits = 0x4530000000000000ULL | (x >> 32);
  double low, high;
  std::memcpy(&low, &lowBits, sizeof low);
  std::memcpy(&high, &highBits, sizeof high);
  return ((high - 0x1.00000001p84) + low) * kTwoToMinus64;
}

// Output x to a float, returned as its exponent field and mantissa field. An output
// with the top bit set is halved first, its lost bit kept as a sticky bit (63 bits
// still exceed the 24 of a float, so the rounding is unchanged), and the halving is
// undone on the exponent.
inline void floatFieldsOfOutput(uint64_t x, int& exponent, uint32_t& mantissa) {
  const uint64_t top = x >> 63;
  const float v = static_cast<float>(static_cast<int64_t>((x >> top) | (x & top)));
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  exponent = static_cast<int>(bits >> 23) + static_cast<int>(top);  // v >= 0: no sign bit
  mantissa = bits & 0x7FFFFFu;
}

// log2 of x in [1, 2) as a table entry holds it: single-precision ln, scaled.
inline float tableLog2(float x) {
  return std::log(x) * 1.442695f;
}

// log2(out / 2^64) is the output's exponent less 64 plus the table entry of its
// mantissa, with the 64 taken off the exponent before scaling: the integer part is
// exact, so the resolution is relative and a deviate near 1 gives a small negative
// value instead of one cancelling to 0.
inline float logExponentPart(int exponent) {
  return static_cast<float>(exponent - 127 - 64);
}
inline float logFromParts(float exponentPart, float entry) {
  return (exponentPart + entry) * kLn2;
}

// Every output below this one has a negative logarithm at any precision: its float is
// at most 2^64 (1 - 2^-10), so either the exponent part is -2 or less, or it is -1 and
// the entry is the log2 of a point of [1, 2 - 2^-11], below 1 by far more than the
// rounding of a single-precision logarithm. Only outputs from here on can be drawn
// again.
constexpr uint64_t kRedrawFloor = 0xFFC0000000000000ULL;

inline uint64_t splitmix64Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

void fill_icsi_log_table2(int n, std::vector<float>& table) {
  assert(n >= 1 && n <= kFullPrecision);
  const std::size_t size = std::size_t{1} << n;
  table.assign(size, 0.0f);
  const float step = std::ldexp(1.0f, -n);
  const float first = 1.0f + std::ldexp(1.0f, -(n + 1));  // exactly 1 when n is 23
  // Every point first + i step is exact in single precision (at most 24 significant
  // bits), so the points can be computed apart and the table filled in parallel.
  const long long count = static_cast<long long>(size);
  float* entries = table.data();
#pragma omp parallel for schedule(static)
  for (long long i = 0; i < count; ++i)
    entries[i] = tableLog2(first + static_cast<float>(i) * step);
}

float fullPrecisionLog2(uint32_t mantissa) {
  // At 23 bits the point of sub-interval i is 1 + i 2^-23 exactly, the float whose
  // mantissa field is i.
  const uint32_t bits = 0x3F800000u | (mantissa & 0x7FFFFFu);
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return tableLog2(x);
}

void TLogTables::build(int bits) {
  assert(bits >= 10 && bits <= kFullPrecision);
  if (precision == bits) return;
  if (bits == kFullPrecision) {
    LOOKUP_TABLE2 = std::vector<float>();  // computed entries: see fullPrecisionLog2
  } else {
    fill_icsi_log_table2(bits, LOOKUP_TABLE2);
    LOOKUP_TABLE2.shrink_to_fit();
  }
  precision = bits;
}

TLogTables& GlobalRandom::logTables() {
  // Never destroyed: generators that outlive a run (a test's, a benchmark's) and
  // threads still running at exit can never see the tables freed.
  static TLogTables* const tables = new TLogTables();
  return *tables;
}

void GlobalRandom::seedState(uint64_t seed) {
  setState(seed, seed + 1234567);
  step(s0, s1);
}

void GlobalRandom::setState(uint64_t a, uint64_t b) {
  s0 = a;
  s1 = b;
  streamEndsBatch = TBatchKind::none;
  logBatchWaits = false;
  uniformLeft = logLeft = 0;
  ranNumPos = ranNumEnd = 0;
  logRanNumPos = logRanNumEnd = 0;
}

void GlobalRandom::InitializeGenerator(uint64_t seed, int batchLength) {
  assert(batchLength >= 1);
  if (logTables().precision == 0) initializeLookUpTables();
  batchLength_ = std::max(1, batchLength);
  seedState(seed);
  claimUniformBatch();
  logBatchWaits = true;
}

void GlobalRandom::updateRanNums() {
  settleStream();
  claimUniformBatch();
  ranNumPos = ranNumEnd = 0;
}

void GlobalRandom::updateLogRanNums() {
  settleStream();
  claimLogBatch();
  logRanNumPos = logRanNumEnd = 0;
}

void GlobalRandom::claimUniformBatch() {
  assert(streamEndsBatch == TBatchKind::none && !logBatchWaits);
  uniform0 = s0;
  uniform1 = s1;
  uniformLeft = batchLength_;
  streamEndsBatch = TBatchKind::uniform;
}

void GlobalRandom::claimLogBatch() {
  assert(streamEndsBatch == TBatchKind::none && !logBatchWaits);
  log0 = s0;
  log1 = s1;
  logLeft = batchLength_;
  streamEndsBatch = TBatchKind::log;
}

void GlobalRandom::claimWaitingLogBatch() {
  if (!logBatchWaits) return;
  logBatchWaits = false;
  moveStreamToBatchEnd();
  claimLogBatch();
}

void GlobalRandom::settleStream() {
  claimWaitingLogBatch();
  moveStreamToBatchEnd();
}

void GlobalRandom::moveStreamToBatchEnd() {
  switch (streamEndsBatch) {
    case TBatchKind::none:
      return;
    case TBatchKind::uniform:
      s0 = uniform0;
      s1 = uniform1;
      for (int i = 0; i < uniformLeft; ++i) step(s0, s1);
      break;
    case TBatchKind::log:
      s0 = log0;
      s1 = log1;
      skipLogs(s0, s1, logLeft);
      break;
  }
  streamEndsBatch = TBatchKind::none;
}

void GlobalRandom::fillLogs(uint64_t& a, uint64_t& b, float* out, int n) {
  assert(n >= 0 && n <= kBlockLength);
  const TLogTables& tables = logTables();
  if (tables.precision == 0) initializeLookUpTables();
  const bool computed = tables.precision == kFullPrecision;
  assert(computed || tables.LOOKUP_TABLE2.size() == (std::size_t{1} << tables.precision));
  const float* table = tables.LOOKUP_TABLE2.data();
  const int shift = kFullPrecision - tables.precision;
  // The block is filled in two passes: the first steps the generator and computes each
  // output's exponent and table index, the second looks the indices up (or, at 23
  // bits, computes the entries). The lookups then depend on nothing but their index,
  // so a large table's cache misses overlap instead of waiting on the generator one by
  // one. A pass draws one output per slot still empty, so an output that is drawn again
  // (below) is replaced by the next one in the stream, as a one-pass fill would do.
  float exponentPart[kBlockLength];
  uint32_t tableIndex[kBlockLength];
  float* slot = out;
  float* const slotsEnd = out + n;
  while (slot != slotsEnd) {
    const int chunk = static_cast<int>(slotsEnd - slot);
    for (int i = 0; i < chunk; ++i) {
      int exponent;
      uint32_t mantissa;
      floatFieldsOfOutput(step(a, b), exponent, mantissa);
      exponentPart[i] = logExponentPart(exponent);
      tableIndex[i] = mantissa >> shift;
      if (!computed) __builtin_prefetch(table + tableIndex[i]);
    }
    for (int i = 0; i < chunk; ++i) {
      const float value = logFromParts(
          exponentPart[i], computed ? fullPrecisionLog2(tableIndex[i]) : table[tableIndex[i]]);
      // Only an output rounding to 2^64 (u = 1) gives 0 or more: an exponential
      // waiting time of 0 is impossible, so it is drawn again.
      *slot = value;
      slot += value < 0 ? 1 : 0;
    }
  }
}

void GlobalRandom::skipLogs(uint64_t& a, uint64_t& b, int n) {
  const TLogTables& tables = logTables();
  const bool computed = tables.precision == kFullPrecision;
  const int shift = kFullPrecision - tables.precision;
  while (n > 0) {
    const uint64_t out = step(a, b);
    if (out < kRedrawFloor) {
      --n;
      continue;
    }
    // Near 2^64: the value decides, computed as fillLogs computes it.
    int exponent;
    uint32_t mantissa;
    floatFieldsOfOutput(out, exponent, mantissa);
    const uint32_t index = mantissa >> shift;
    const float entry = computed ? fullPrecisionLog2(index) : tables.LOOKUP_TABLE2[index];
    if (logFromParts(logExponentPart(exponent), entry) < 0) --n;
  }
}

void GlobalRandom::nextUniformBlock() {
  if (uniformLeft == 0) {
    settleStream();
    claimUniformBatch();
  }
  const int n = std::min(kBlockLength, uniformLeft);
  uint64_t a = uniform0, b = uniform1;
  for (int i = 0; i < n; ++i) ranNums[i] = uniformFromOutput(step(a, b));
  uniform0 = a;
  uniform1 = b;
  uniformLeft -= n;
  ranNumPos = 0;
  ranNumEnd = n;
  // The batch is converted to its end: the stream, if it stood there, is known.
  if (uniformLeft == 0 && streamEndsBatch == TBatchKind::uniform) {
    s0 = a;
    s1 = b;
    streamEndsBatch = TBatchKind::none;
  }
}

void GlobalRandom::nextLogBlock() {
  if (logBatchWaits) {
    claimWaitingLogBatch();
  } else if (logLeft == 0) {
    settleStream();
    claimLogBatch();
  }
  const int n = std::min(kBlockLength, logLeft);
  fillLogs(log0, log1, logRanNums, n);
  logLeft -= n;
  logRanNumPos = 0;
  logRanNumEnd = n;
  if (logLeft == 0 && streamEndsBatch == TBatchKind::log) {
    s0 = log0;
    s1 = log1;
    streamEndsBatch = TBatchKind::none;
  }
}

double gammln(double xx) {
  static const double cof[6] = {76.18009172947146,  -86.50532032941678,   24.01409824083091,
                                -1.231739572450155, 0.001208650973866179, -5.395239384953e-6};
  const double x = xx;
  double y = xx;
  double tmp = x + 5.5;
  tmp -= (x + 0.5) * std::log(tmp);
  double ser = 1.000000000190015;
  for (double c : cof) ser += c / ++y;
  return -tmp + std::log(2.5066282746310005 * ser / x);
}

double GlobalRandom::PoissonDistributionValue(double m) {
  // A non-finite mean would never leave the rejection loop, and a negative one
  // equal to the "nothing cached" mark -1 would run with a stale cache.
  if (!std::isfinite(m) || m < 0.0) return 0.0;
  return m < 12.0 ? poissonSmallMean(m) : poissonLargeMean(m);
}

// Multiplies uniform deviates until the product falls to exp(-m).
double GlobalRandom::poissonSmallMean(double m) {
  if (m != poissonLastMean) {
    poissonLastMean = m;
    poissonG = std::exp(-m);
  }
  int k = -1;
  double t = 1.0;
  do {
    ++k;
    t *= NormalizedFlatDistributionValue();
  } while (t > poissonG);
  return k;
}

// Rejection from a Lorentzian envelope.
double GlobalRandom::poissonLargeMean(double m) {
  if (m != poissonLastMean) {
    poissonLastMean = m;
    poissonSq = std::sqrt(2.0 * m);
    poissonLogMean = std::log(m);
    poissonG = m * poissonLogMean - gammln(m + 1.0);
  }
  double k, t;
  do {
    double y;
    do {
      y = std::tan(3.141592654 * NormalizedFlatDistributionValue());
      k = poissonSq * y + m;
    } while (k < 0.0);
    k = std::floor(k);
    t = 0.9 * (1.0 + y * y) * std::exp(k * poissonLogMean - gammln(k + 1.0) - poissonG);
  } while (NormalizedFlatDistributionValue() > t);
  return k;
}

uint64_t deriveStreamSeed(uint64_t runSeed, uint64_t stream) {
  // Mixing the run seed first scatters consecutive run seeds across the whole
  // 64-bit range; the stream then steps from there with the splitmix64 increment.
  return splitmix64Mix(splitmix64Mix(runSeed) + (stream + 1) * 0x9E3779B97F4A7C15ULL);
}
