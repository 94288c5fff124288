// Byte-exact project files from small data sets written by hand.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "output/tessaly_header.h"
#include "output_fixture.h"

namespace outtest {
namespace {

class TessalyFileTest : public OutputTest {};

std::string profile(const std::string& numSamples, const std::string& flags,
                    const std::string& type) {
  return "\n[Profile]\n\tTitle=\"A series of simulated samples\"\n\tNbSamples=" + numSamples +
         "\n\n" + flags + "\tRecessiveData=0\n" + type +
         "\tMissingData='?'\n\n[Data]\n\t[[Samples]]\n";
}
const std::string kHaploid = "\tGenotypicData=0\n\tGameticPhase=0\n";
const std::string kDNA = "\tDataType=DNA\n\tLocusSeparator=NONE\n";

// Two demes of two haploid genes, one chromosome with three DNA sites; the whole file
// as the simulation writes it.
TEST_F(TessalyFileTest, TwoDemesOfTwoHaploidDNAGenes) {
  setBlocks(settings, 1, {{DNA, 40}});
  // Nucleotide rows AGCT, CTAG and GACT: ancestral letters A, C and G.
  setSites(data, {{site(4, DNA, 0), site(17, DNA, 4), site(30, DNA, 2)}});
  addDeme(data, 2, {{{0, 0, 0}, {0, 1, 0}}});
  addDeme(data, 2, {{{1, 0, 2}, {0, 0, 3}}});
  setTotals(data);

  std::ostringstream out;
  writeTessalyProjectHead(out, collection, settings, false, false, "1");
  out << "\n";
  writePolSiteInfo(out, data, 1);
  EXPECT_TRUE(writeDataToTessalyFile(out, data, false, settings));
  write_group_section_to_Tessaly_file(out, data);

  const std::string expected =
      "#Tessaly input file written by the simulation program orvenna ver. 1\n" +
      profile("2", kHaploid, kDNA) +
      "\n"
      "#Number of independent chromosomes: 1\n"
      "#Total number of polymorphic sites: 3\n"
      "# 3 polymorphic positions on chromosome 1\n"
      "#5, 18, 31\n"
      "\t\tSampleName=\"Sample 1\"\n\t\tSampleSize=2\n\t\tSampleData= {\n"
      "1_1\t1\tACG\n"
      "1_2\t1\tATG\n"
      "\n}\n"
      "\t\tSampleName=\"Sample 2\"\n\t\tSampleSize=2\n\t\tSampleData= {\n"
      "2_1\t1\tGCC\n"
      "2_2\t1\tACT\n"
      "\n}\n"
      "\n[[Structure]]\n\n\tStructureName=\"Simulated data\"\n\tNbGroups=1\n\tGroup={"
      "\n\t   \"Sample 1\"\n\t   \"Sample 2\"\n\t}\n";
  EXPECT_EQ(out.str(), expected);
}

TEST_F(TessalyFileTest, ProfileNamesTheTypeAndItsSeparator) {
  struct Case {
    int type;
    const char* text;
  };
  const Case cases[] = {
      {MICROSAT, "\tDataType=MICROSAT\n\tLocusSeparator=WHITESPACE\n"},
      {RFLP, "\tDataType=RFLP\n\tLocusSeparator=WHITESPACE\n"},
      {DNA, "\tDataType=DNA\n\tLocusSeparator=NONE\n"},
      {SNP, "\tDataType=DNA\n\tLocusSeparator=NONE\n"},
      {STANDARD, "\tDataType=STANDARD\n\tLocusSeparator=WHITESPACE\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    write_Tessaly_header(3, c.type, out, true, true);
    EXPECT_EQ(out.str(), profile("3", "\tGenotypicData=1\n\tGameticPhase=1\n", c.text))
        << "type " << c.type;
  }
  // A first structure mixing data types is declared STANDARD.
  setBlocks(settings, 1, {{MICROSAT, 2}, {DNA, 10}});
  EXPECT_EQ(tessalyDataType(settings), STANDARD);
  setBlocks(settings, 1, {{MICROSAT, 2}, {MICROSAT, 10}});
  EXPECT_EQ(tessalyDataType(settings), MICROSAT);
}

// Genes are paired into individuals; an odd last gene starts an incomplete individual.
TEST_F(TessalyFileTest, GenotypicLabelsPairGenes) {
  setBlocks(settings, 1, {{DNA, 10}});
  setSites(data, {{site(2, DNA, 0)}});
  addDeme(data, 4, {{{0}, {1}, {1}, {0}}});
  addDeme(data, 3, {{{1}, {0}, {1}}});
  EXPECT_EQ(samples(true),
            "\t\tSampleName=\"Sample 1\"\n\t\tSampleSize=2\n\t\tSampleData= {\n"
            "1_1\t1\tA\n\t\tG\n1_2\t1\tG\n\t\tA\n\n}\n"
            "\t\tSampleName=\"Sample 2\"\n\t\tSampleSize=1\n\t\tSampleData= {\n"
            "2_1\t1\tG\n\t\tA\n2_2\t1\tG\n\n}\n");
}

// Sample names and labels keep the deme's number; unsampled demes leave no trace.
TEST_F(TessalyFileTest, DemeWithoutSampleIsSkipped) {
  setBlocks(settings, 1, {{DNA, 10}});
  setSites(data, {{site(0, DNA, 0)}});
  addDeme(data, 1, {{{1}}});
  addDeme(data, 0, {});
  addDeme(data, 2, {{{0}, {1}}});
  EXPECT_EQ(numSampledDemes(collection), 2);
  EXPECT_EQ(samples(false),
            "\t\tSampleName=\"Sample 1\"\n\t\tSampleSize=1\n\t\tSampleData= {\n"
            "1_1\t1\tG\n\n}\n"
            "\t\tSampleName=\"Sample 3\"\n\t\tSampleSize=2\n\t\tSampleData= {\n"
            "3_1\t1\tA\n3_2\t1\tG\n\n}\n");
  std::ostringstream group;
  write_group_section_to_Tessaly_file(group, data);
  EXPECT_EQ(group.str(),
            "\n[[Structure]]\n\n\tStructureName=\"Simulated data\"\n\tNbGroups=1\n\tGroup={"
            "\n\t   \"Sample 1\"\n\t   \"Sample 3\"\n\t}\n");
}

// Microsatellites around 500, STANDARD states as they are, each between spaces; the
// sites of two chromosomes follow each other on one line.
TEST_F(TessalyFileTest, NumericStatesOfTwoChromosomes) {
  setBlocks(settings, 2, {{MICROSAT, 2}, {STANDARD, 1}});
  setSites(data, {{site(0, MICROSAT), site(1, MICROSAT), site(2, STANDARD)},
                  {site(0, MICROSAT), site(1, MICROSAT), site(2, STANDARD)}});
  addDeme(data, 1, {{{3, -2, 2}}, {{0, 12, 0}}});
  EXPECT_EQ(samples(false),
            "\t\tSampleName=\"Sample 1\"\n\t\tSampleSize=1\n\t\tSampleData= {\n"
            "1_1\t1\t 503  498  2  500  512  0 \n\n}\n");

  // SNP states take one space before each run of consecutive SNP sites.
  clearDemes(data);
  setSites(data, {{site(0, SNP), site(1, SNP), site(2, STANDARD), site(3, SNP)}});
  addDeme(data, 1, {{{1, 0, 2, 1}}});
  EXPECT_EQ(samples(false),
            "\t\tSampleName=\"Sample 1\"\n\t\tSampleSize=1\n\t\tSampleData= {\n"
            "1_1\t1\t 10 2  1\n\n}\n");
}

// The DNA-as-SNP switch writes states as digits; maxNumSNPs cuts the line after the
// site of that index, or after that many ascertained sites.
TEST_F(TessalyFileTest, DNAAsSNPsWithLimitAndAscertainment) {
  setBlocks(settings, 2, {{DNA, 100}});
  setSites(data, {{site(1, DNA, 3), site(5, DNA, 1), site(9, DNA, 6)},
                  {site(2, DNA, 0), site(7, DNA, 2)}});
  addDeme(data, 2, {{{0, 1, 2}, {1, 0, 3}}, {{1, 0}, {0, 1}}});
  switches.OUTPUT_DNA_AS_SNP = true;
  struct Case {
    int maxSNPs;
    bool ascertained;
    const char* gene1;
    const char* gene2;
  };
  const Case cases[] = {
      {0, false, "01210", "10301"}, {2, false, "01", "10"},
      {4, false, "0121", "1030"},   {0, true, "110", "001"},  // ascertained sites 1, 3 and 4
      {2, true, "11", "00"},
  };
  for (const Case& c : cases) {
    switches.maxNumSNPs = c.maxSNPs;
    switches.SNPascertainment = c.ascertained;
    data.ascertainment.ascertainedSites.Reallocate(5);
    for (int k : {4, 1, 3}) data.ascertainment.ascertainedSites.Add(k);
    EXPECT_EQ(samples(false), std::string("\t\tSampleName=\"Sample 1\"\n\t\tSampleSize=2\n"
                                          "\t\tSampleData= {\n1_1\t1\t") +
                                  c.gene1 + "\n1_2\t1\t" + c.gene2 + "\n\n}\n")
        << "max " << c.maxSNPs << " ascertained " << c.ascertained;
  }
}

// A chromosome of DNA sites is written in one pass; a state the mutation models never
// make (here 12) still reads as missing data, or as its whole number with -s.
TEST_F(TessalyFileTest, DNAStatesOutsideTheNucleotides) {
  setBlocks(settings, 1, {{DNA, 100}});
  setSites(data, {{site(1, DNA, 0), site(5, DNA, 0), site(9, DNA, 0)}});
  addDeme(data, 1, {{{1, 12, 0}}});
  for (bool digits : {false, true}) {
    switches.OUTPUT_DNA_AS_SNP = digits;
    EXPECT_EQ(samples(false), std::string("\t\tSampleName=\"Sample 1\"\n\t\tSampleSize=1\n"
                                          "\t\tSampleData= {\n1_1\t1\t") +
                                  (digits ? "1120" : "G?A") + "\n\n}\n");
  }
}

// Without any polymorphic site each line holds one placeholder of the first site's type.
TEST_F(TessalyFileTest, MonomorphicPlaceholder) {
  struct Case {
    DataType type;
    bool dnaAsSnp;
    const char* text;
  };
  const Case cases[] = {{DNA, false, "A"},
                        {DNA, true, "0"},
                        {MICROSAT, false, " 500"},
                        {STANDARD, false, " 0"},
                        {RFLP, false, "0"}};
  for (const Case& c : cases) {
    clearDemes(data);
    setBlocks(settings, 2, {{c.type, 10}});
    setSites(data, {{}, {}});
    addDeme(data, 2, {{}, {}});
    switches.OUTPUT_DNA_AS_SNP = c.dnaAsSnp;
    EXPECT_EQ(samples(false), std::string("\t\tSampleName=\"Sample 1\"\n\t\tSampleSize=2\n"
                                          "\t\tSampleData= {\n1_1\t1\t") +
                                  c.text + "\n1_2\t1\t" + c.text + "\n\n}\n")
        << "type " << c.type;
  }
}

// -S: every position of every chromosome, monomorphic ones as the placeholder of their
// block; a non-ascertained DNA site counts as monomorphic and two sites at one
// position (infinite-site model) take a single place.
TEST_F(TessalyFileTest, AllSites) {
  switches.printAllSites = true;
  setBlocks(settings, 2, {{DNA, 5}, {MICROSAT, 2}});
  setSites(data, {{site(1, DNA, 0), site(3, DNA, 2), site(3, DNA, 0), site(5, MICROSAT),
                   site(6, MICROSAT)},
                  {site(5, MICROSAT), site(6, MICROSAT)}});
  addDeme(data, 1, {{{1, 2, 1, 3, 0}}, {{0, -1}}});
  const std::string head = "\t\tSampleName=\"Sample 1\"\n\t\tSampleSize=1\n\t\tSampleData= {\n";
  EXPECT_EQ(samples(false), head + "1_1\t1\tAGACA 503  500 AAAAA 500  499 \n\n}\n");

  switches.SNPascertainment = true;
  data.ascertainment.ascertainedSites.Reallocate(7);
  data.ascertainment.ascertainedSites.Add(1);
  EXPECT_EQ(samples(false), head + "1_1\t1\tAAACA 503  500 AAAAA 500  499 \n\n}\n");
}

}  // namespace
}  // namespace outtest
