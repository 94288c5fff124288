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
  s0 = seed;
  s1 = seed + 1234567;
  nextRaw();
}

void GlobalRandom::InitializeGenerator(uint64_t seed, int batchLength) {
  assert(batchLength >= 1);
  const std::size_t length = static_cast<std::size_t>(std::max(1, batchLength));
  if (logTables().precision == 0) initializeLookUpTables();
  ranNums.assign(length, 0.0);
  logRanNums.assign(length, 0.0f);
  seedState(seed);
  updateRanNums();
  updateLogRanNums();
}

void GlobalRandom::updateRanNums() {
  // Only reachable empty on a generator that was never initialised; keep reads in bounds.
  if (ranNums.empty()) ranNums.assign(std::size_t{kDefaultBatchLength}, 0.0);
  uint64_t a = s0, b = s1;
  for (double& u : ranNums) {
    const uint64_t out = a + b;
    const uint64_t t = b ^ a;
    a = rotl(a, 55) ^ t ^ (t << 14);
    b = rotl(t, 36);
    u = uniformFromOutput(out);
  }
  s0 = a;
  s1 = b;
  ranNumPos = 0;
}

void GlobalRandom::updateLogRanNums() {
  if (logRanNums.empty()) logRanNums.assign(std::size_t{kDefaultBatchLength}, 0.0f);
  const TLogTables& tables = logTables();
  if (tables.precision == 0) initializeLookUpTables();
  const bool computed = tables.precision == kFullPrecision;
  assert(computed || tables.LOOKUP_TABLE2.size() == (std::size_t{1} << tables.precision));
  const float* table = tables.LOOKUP_TABLE2.data();
  const int shift = kFullPrecision - tables.precision;
  // The batch is filled in chunks of two passes: the first steps the generator and
  // computes each output's exponent and table index, the second looks the indices up
  // (or, at 23 bits, computes the entries).
  // The lookups of a chunk then depend on nothing but their index, so a large table's
  // cache misses overlap instead of waiting on the generator one by one. A chunk
  // draws one output per slot still empty, so an output that is drawn again (below)
  // is replaced by the next one in the stream, as a one-pass fill would do.
  constexpr int kChunk = 256;
  float exponentPart[kChunk];
  uint32_t tableIndex[kChunk];
  uint64_t a = s0, b = s1;
  float* slot = logRanNums.data();
  float* const slotsEnd = slot + logRanNums.size();
  while (slot != slotsEnd) {
    const int chunk = static_cast<int>(std::min<std::ptrdiff_t>(kChunk, slotsEnd - slot));
    for (int i = 0; i < chunk; ++i) {
      const uint64_t out = a + b;
      const uint64_t t = b ^ a;
      a = rotl(a, 55) ^ t ^ (t << 14);
      b = rotl(t, 36);
      int exponent;
      uint32_t mantissa;
      floatFieldsOfOutput(out, exponent, mantissa);
      // log2(out / 2^64) with the 64 taken off the exponent before scaling: the
      // integer part is exact, so the resolution is relative and a deviate near 1
      // gives a small negative value instead of one cancelling to 0.
      exponentPart[i] = static_cast<float>(exponent - 127 - 64);
      tableIndex[i] = mantissa >> shift;
      if (!computed) __builtin_prefetch(table + tableIndex[i]);
    }
    for (int i = 0; i < chunk; ++i) {
      const float entry = computed ? fullPrecisionLog2(tableIndex[i]) : table[tableIndex[i]];
      const float value = (exponentPart[i] + entry) * kLn2;
      // Only an output rounding to 2^64 (u = 1) gives 0 or more: an exponential
      // waiting time of 0 is impossible, so it is drawn again.
      *slot = value;
      slot += value < 0 ? 1 : 0;
    }
  }
  s0 = a;
  s1 = b;
  logRanNumPos = 0;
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
