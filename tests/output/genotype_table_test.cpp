// Byte-exact genotype tables from small data sets written by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "output/genotype_table.h"
#include "output_fixture.h"

namespace outtest {
namespace {

class GenotypeTableTest : public OutputTest {
 protected:
  // Chromosome 1: DNA at 4, a microsatellite at 10 (no row, but counted by the limit),
  // DNA at 20 where no gene is derived; chromosome 2: DNA at 0.  Deme 2 has no sample.
  void SetUp() override {
    OutputTest::SetUp();
    setSites(data, {{site(4, DNA, 0), site(10, MICROSAT), site(20, DNA, 5)}, {site(0, DNA, 7)}});
    addDeme(
        data, 8,
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         {{0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}}});
    addDeme(data, 0, {});
    addDeme(data, 2, {{{2, 0, 0}, {0, 0, 0}}, {{0}, {3}}});
  }
  std::string table(bool genotypic) {
    std::ostringstream out;
    writeGenotypeTableHeader(out, collection, genotypic);
    EXPECT_TRUE(writeGenotypeTable(out, data, genotypic, settings));
    return out.str();
  }
};

TEST_F(GenotypeTableTest, GenotypicCodes) {
  // Individuals (0,0) (0,1) (1,1) (1,2) of deme 1 are coded 0 1 2 1.
  EXPECT_EQ(table(true),
            "Chrom\tPos\tAnc_all\tDer_all\tG_1_1\tG_1_2\tG_1_3\tG_1_4\tG_3_1\n"
            "1\t5\tA\tG\t0\t1\t2\t1\t1\n"
            "1\t21\tC\tC\t0\t0\t0\t0\t0\n"
            "2\t1\tT\tA\t0\t0\t0\t0\t1\n"
            "\n");
}

TEST_F(GenotypeTableTest, HaploidCodes) {
  EXPECT_EQ(table(false),
            "Chrom\tPos\tAnc_all\tDer_all\tA_1_1\tA_1_2\tA_1_3\tA_1_4\tA_1_5\tA_1_6\tA_1_7"
            "\tA_1_8\tA_3_1\tA_3_2\n"
            "1\t5\tA\tG\t0\t0\t0\t1\t1\t1\t1\t1\t1\t0\n"
            "1\t21\tC\tC\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"
            "2\t1\tT\tA\t0\t0\t0\t0\t0\t0\t0\t0\t0\t1\n"
            "\n");
}

// Every row has as many tab-separated fields as the header, so that readers taking
// the first line as column names (pandas, R) keep each value under its own name.
TEST_F(GenotypeTableTest, RowsHaveTheHeaderFieldCount) {
  const auto fields = [](const std::string& line) {
    return 1 + std::count(line.begin(), line.end(), '\t');
  };
  for (bool genotypic : {true, false}) {
    std::istringstream text(table(genotypic));
    std::string header, row;
    std::getline(text, header);
    int rows = 0;
    while (std::getline(text, row))
      if (!row.empty()) {
        ++rows;
        EXPECT_EQ(fields(row), fields(header)) << row;
      }
    EXPECT_EQ(rows, 3);
  }
}

// The limit counts every site in order, written or not.
TEST_F(GenotypeTableTest, MaxNumSNPsStopsTheTable) {
  const std::string header = "Chrom\tPos\tAnc_all\tDer_all\tG_1_1\tG_1_2\tG_1_3\tG_1_4\tG_3_1\n";
  const std::string row1 = "1\t5\tA\tG\t0\t1\t2\t1\t1\n";
  const std::string row2 = "1\t21\tC\tC\t0\t0\t0\t0\t0\n";
  const std::string row3 = "2\t1\tT\tA\t0\t0\t0\t0\t1\n";
  switches.maxNumSNPs = 1;
  EXPECT_EQ(table(true), header + row1 + "\n");
  switches.maxNumSNPs = 2;
  EXPECT_EQ(table(true), header + row1 + "\n");
  switches.maxNumSNPs = 3;
  EXPECT_EQ(table(true), header + row1 + row2 + "\n");

  // Five DNA sites with a limit of 3: three rows.
  clearDemes(data);
  setSites(data, {{site(0, DNA), site(1, DNA), site(2, DNA), site(3, DNA), site(4, DNA)}});
  addDeme(data, 1, {{{1, 1, 1, 1, 1}}});
  EXPECT_EQ(table(false),
            "Chrom\tPos\tAnc_all\tDer_all\tA_1_1\n"
            "1\t1\tA\tG\t1\n1\t2\tA\tG\t1\n1\t3\tA\tG\t1\n\n");
}

// An odd sample cannot be paired: its genes get haploid codes and columns, with a
// message for every row.
TEST_F(GenotypeTableTest, OddSampleWithGenotypicData) {
  clearDemes(data);
  setSites(data, {{site(4, DNA, 0), site(9, DNA, 0)}});
  addDeme(data, 3, {{{0, 1}, {1, 1}, {0, 0}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(table(true),
            "Chrom\tPos\tAnc_all\tDer_all\tA_1_1\tA_1_2\tA_1_3\n"
            "1\t5\tA\tG\t0\t1\t0\n"
            "1\t10\tA\tG\t1\t1\t0\n\n");
  const std::string message =
      "\nTDemeCollection::writeGenotypeTable  Attempting to write genotypic data with odd "
      "sample size i deme 0\n\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), message + message);
}

TEST_F(GenotypeTableTest, NothingWithoutChromosomesOrWithTemporaryFiles) {
  setSites(data, {});
  std::ostringstream empty;
  EXPECT_TRUE(writeGenotypeTable(empty, data, true, settings));
  EXPECT_EQ(empty.str(), "");

  setSites(data, {{site(4, DNA, 0)}});
  data.tempFiles.usesTempFiles = true;
  std::ostringstream refused;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(writeGenotypeTable(refused, data, true, settings));
  EXPECT_EQ(refused.str(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Unable to output genotype table for very large data set. Try to increase the no. "
            "of sites to keep in memory (-k option = " +
                std::to_string(switches.numPolSitesToKeepInMemory) + ", now)\n");
}

}  // namespace
}  // namespace outtest
