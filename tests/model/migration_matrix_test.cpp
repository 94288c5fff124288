// Migration matrices: allocation, deep copies and the echo format that stays on the stream.
#include <gtest/gtest.h>

#include <sstream>

#include "model/migration_matrix.h"

namespace {

TEST(MigrationMatrix, PrintsFixedWidthRowsAndLeavesTheFormatOnTheStream) {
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

TEST(MigrationMatrix, WithoutRowsPrintsNoData) {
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
