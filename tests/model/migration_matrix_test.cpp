// Migration matrices: allocation, deep copies and the echo format that stays on the stream.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "model/migration_matrix.h"

namespace {

TEST(MigrationMatrix, PrintsFixedWidthRowsAndLeavesTheFormatOnTheStream) {
  // Entries are written in fixed notation with 7 decimals, in a field of 10 followed by a space.
  // The entry 1000 needs 12 characters and overflows its field, and a blank line ends the matrix.
  // The 2.5 written afterwards still shows 7 decimals.
  TMigrationMatrix m;
  m.size = 2;
  ASSERT_TRUE(m.allocate_matrix());
  m[0][1] = 1000;  // 0.001 x CTTimeUnit
  m[1][0] = 0.5;
  std::ostringstream out;
  out << m << 2.5;
  EXPECT_EQ(out.str(),
            " 0.0000000 1000.0000000 \n"
            " 0.5000000  0.0000000 \n"
            "\n"
            "2.5000000");
}

// The entries as the stream writes them one at a time, from the stream's own settings.
std::string streamedEntries(const TMigrationMatrix& m, std::ostream& settings) {
  // Builds the expected text by first copying the given stream's settings, so fill, alignment and
  // sign flags carry over. It then forces fixed, precision 7 and showpoint and gives every entry
  // width 10 and a space.
  std::ostringstream out;
  out.copyfmt(settings);
  out.setf(std::ios::fixed, std::ios::floatfield);
  out.precision(7);
  out.setf(std::ios::showpoint);
  for (const std::vector<double>& row : m.rows) {
    for (double v : row) out << std::setw(10) << v << " ";
    out << "\n";
  }
  return out.str();
}

// Fills the matrix row by row, cycling through values. The 36 values fill a 6 x 6 matrix once
// each, while at size 50 each row starts 14 values further along (50 mod 36).
TMigrationMatrix matrixOf(const std::vector<double>& values, int size) {
  TMigrationMatrix m;
  m.size = size;
  EXPECT_TRUE(m.allocate_matrix());
  for (int k = 0; k < size * size; ++k)
    m[k / size][k % size] = values[static_cast<std::size_t>(k) % values.size()];
  return m;
}

TEST(MigrationMatrix, EntriesAreWrittenAsTheStreamWritesThem) {
  const double max = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  // Signed zeros, repeated values, values near the seventh-decimal rounding boundary, huge and
  // subnormal magnitudes, and infinities and NaNs of both signs.
  const std::vector<double> values = {0,
                                      -0.0,
                                      1000,
                                      1000,
                                      1000,
                                      0.1,
                                      1e-7 * 1e6,
                                      0.00000005,
                                      0.00000015,
                                      0.00000025,
                                      0.000000049999999,
                                      -0.00000005,
                                      1.00000005,
                                      2.5e-8,
                                      99.99999995,
                                      999.99999995,
                                      99999.99999995,
                                      123456.78901234,
                                      -0.5,
                                      -1e-9,
                                      -123.4567891,
                                      1e12,
                                      -1e12,
                                      1e300,
                                      max,
                                      -max,
                                      tiny,
                                      -tiny,
                                      std::numeric_limits<double>::min(),
                                      0.1,
                                      0.1,
                                      0.1,
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN(),
                                      -std::numeric_limits<double>::quiet_NaN()};
  // Rows of one value and rows that change value at every entry; one matrix large enough
  // to be written in several blocks.
  std::vector<double> randomValues;
  std::mt19937_64 random(7);
  for (int k = 0; k < 4000; ++k) {
    // Even k reinterprets 64 random bits as a double, which can be any value including NaN,
    // infinity and subnormals. Odd k gives an integer below 1e8 scaled by 2 to a power from -50 to
    // 9.
    uint64_t bits = random();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    if (k % 2) v = std::ldexp(double(random() % 100000000), int(random() % 60) - 50);
    randomValues.push_back(v);
  }
  const TMigrationMatrix matrices[] = {matrixOf(values, 6), matrixOf({1000}, 3),
                                       matrixOf(values, 50), matrixOf(randomValues, 63)};
  for (const TMigrationMatrix& m : matrices) {
    SCOPED_TRACE(m.size);
    std::ostringstream out;
    m.display_matrix(out);
    // The expected text is built from the stream's settings after display_matrix has run, and the
    // checks below pin those settings down: fixed, showpoint, precision 7 and width 0.
    ASSERT_EQ(out.str(), streamedEntries(m, out));
    EXPECT_EQ(out.flags() & std::ios::floatfield, std::ios::fixed);
    EXPECT_TRUE(out.flags() & std::ios::showpoint);
    EXPECT_EQ(out.precision(), 7);
    EXPECT_EQ(out.width(), 0);
  }
  // A stream set to pad differently still gets its own format.
  std::ostringstream padded;
  // The expected text again takes the stream's settings after the call, so the entries must match
  // whatever alignment, fill and sign flags display_matrix leaves on padded.
  padded << std::left << std::setfill('*') << std::showpos << std::setw(4);
  matrices[0].display_matrix(padded);
  EXPECT_EQ(padded.str(), streamedEntries(matrices[0], padded));
}

TEST(MigrationMatrix, WithoutRowsPrintsNoData) {
  // With no rows the output is a fixed message and a blank line. Afterwards, de_allocate_matrix
  // reports success and sets size back to 0.
  TMigrationMatrix m;
  std::ostringstream out;
  out << m;
  EXPECT_EQ(out.str(), "Matrix contains no data\n\n");
  m.size = 3;
  ASSERT_TRUE(m.allocate_matrix());
  ASSERT_TRUE(m.de_allocate_matrix());
  EXPECT_EQ(m.size, 0);
  EXPECT_FALSE(m.hasRows());
}

TEST(MigrationMatrix, CopiesAreIndependent) {
  // Assignment and the copy constructor both copy the rows, so later writes to either side leave
  // the other unchanged.
  TMigrationMatrix a;
  a.size = 2;
  ASSERT_TRUE(a.allocate_matrix());
  a[1][0] = 7;
  TMigrationMatrix b;
  b = a;
  b[1][0] = 9;
  b[0][1] = 3;
  EXPECT_EQ(a[1][0], 7);
  EXPECT_EQ(a[0][1], 0);
  EXPECT_EQ(b.size, 2);
  TMigrationMatrix c(a);
  a[1][0] = 1;
  EXPECT_EQ(c[1][0], 7);
}

}  // namespace
