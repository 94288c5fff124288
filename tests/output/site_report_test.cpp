// Byte-exact site reports of small data sets written by hand.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "output/site_report.h"
#include "output_fixture.h"

namespace outtest {
namespace {

class SiteReportTest : public OutputTest {
 protected:
  // Three chromosomes, the second without polymorphic sites; global indices 0-2 on
  // chromosome 1 and 3-4 on chromosome 3.
  void SetUp() override {
    // The base SetUp must run first: it points the data's site-list pointer at siteLists, which
    // setSites then fills.
    OutputTest::SetUp();
    setSites(data, {{site(0, DNA), site(9, DNA), site(99, DNA)}, {}, {site(4, DNA), site(5, DNA)}});
    // The total that heads every report comes from here: 3 + 0 + 2 = 5 sites.
    setTotals(data);
  }
  std::string report(int numChroms) {
    std::ostringstream out;
    writePolSiteInfo(out, data, numChroms);
    return out.str();
  }
};

// Positions print one-based (0, 9, 99 become 1, 10, 100), and a chromosome without sites keeps its
// count line but gets no position line.
TEST_F(SiteReportTest, PositionsPerChromosome) {
  EXPECT_EQ(report(3),
            "#Number of independent chromosomes: 3\n"
            "#Total number of polymorphic sites: 5\n"
            "# 3 polymorphic positions on chromosome 1\n"
            "#1, 10, 100\n"
            "# 0 polymorphic positions on chromosome 2\n"
            "# 2 polymorphic positions on chromosome 3\n"
            "#5, 6\n");
}

TEST_F(SiteReportTest, AscertainedSitesAndLimit) {
  switches.SNPascertainment = true;
  switches.ascertainedDeme = 1;
  switches.ascertainedSize = 4;
  switches.maxNumSNPs = 1000;
  // Ascertained indices are global over all chromosomes: 0 and 2 are positions 1 and 100 of
  // chromosome 1, so chromosome 3 (indices 3 and 4) reports none, and the count line shows 2.
  for (int k : {0, 2}) data.ascertainment.ascertainedSites.Add(k);
  EXPECT_EQ(report(3),
            "#Number of independent chromosomes: 3\n"
            "#Total number of polymorphic sites: 5\n"
            "#Reporting status of a maximum of 1000 sites\n"
            "#ASCERTAINED DATA\n"
            "#Ascertained deme: 1\n"
            "#Number of ascertained chromomosomes: 4\n"
            "#Number of polym. sites meeting ascertainment criterion: 2\n"
            "# 3 polymorphic positions on chromosome 1\n"
            "#1, 10, 100\n"
            "#Ascertained polymorphic positions on chromosome 1\n"
            "#1, 100\n"
            "# 0 polymorphic positions on chromosome 2\n"
            "#Ascertained polymorphic positions on chromosome 2\n"
            "#No ascertained polym. sites\n"
            "# 2 polymorphic positions on chromosome 3\n"
            "#5, 6\n"
            "#Ascertained polymorphic positions on chromosome 3\n"
            "#No ascertained polym. sites\n");
}

TEST_F(SiteReportTest, RecombinationPositionsGroupedByChromosome) {
  std::ostringstream out;
  // Pairs are (zero-based chromosome, position); each chromosome's positions keep their order of
  // arrival (12 before 3) and are printed unshifted, unlike site positions.
  writeRecombinationReport(out, 4, {{0, 12}, {2, 7}, {0, 3}, {2, 40}});
  EXPECT_EQ(out.str(),
            "\n#Total number of recombination events: 4\n#Positions of recombination events: "
            "\n# Chromosome 1\n#\t12, 3\n# Chromosome 3\n#\t7, 40\n\n");
}

}  // namespace
}  // namespace outtest
