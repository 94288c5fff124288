// Conversions of small hand-written VCF files: the spectra of a dozen sites covering the
// skip reasons and the ways of polarising, the same spectra from bgzipped and BCF
// copies, projection, callable regions, and the refusals of bad input.
#include <gtest/gtest.h>
#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/vcf.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "vcf/vcf_converter.h"

namespace {

namespace fs = std::filesystem;

// Directory of the checked-in input files, set by the build through ORV_TEST_DATA.
const std::string kData = ORV_TEST_DATA;

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Removes whatever an earlier run left, so the file listings compared below hold only this run's
// output.
fs::path freshDir(const std::string& name) {
  const fs::path dir = fs::path(ORV_SCRATCH) / "conversion" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Lists only the top level of the directory and maps each file name to its contents. Comparing
// whole maps also catches extra or missing files.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = readFile(entry.path());
  return files;
}

// 100 monomorphic sites are added to every spectrum, and both kinds are computed; the popmap is
// the one the expected files above were counted with.
TSfsOptions twelveSites(const fs::path& out, const std::string& vcf) {
  TSfsOptions o;
  o.vcfFile = vcf;
  o.popmapFile = kData + "/twelve_sites.popmap";
  o.outName = (out / "data").string();
  o.switches.compDAF = o.switches.compMAF = true;
  o.monomorphicSites = 100;
  o.quiet = true;
  return o;
}

// Runs a conversion with its streams captured.
struct TRun {
  int status = -1;
  std::string out, err;
  TConversionSummary summary;
};
// The status is 0 on success; the tests also expect 1 for a refusal. The summary is filled through
// the pointer, and both streams are restored before returning.
TRun convert(const TSfsOptions& o) {
  TRun r;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  r.status = convertVcfToSpectra(o, &r.summary);
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

// Re-encodes a VCF through htslib: "wz" bgzipped VCF, "wb" BCF.
void recode(const std::string& from, const std::string& to, const char* mode) {
  htsFile* in = hts_open(from.c_str(), "r");
  bcf_hdr_t* header = bcf_hdr_read(in);
  htsFile* out = hts_open(to.c_str(), mode);
  ASSERT_EQ(bcf_hdr_write(out, header), 0);
  bcf1_t* record = bcf_init();
  while (bcf_read(in, header, record) == 0) ASSERT_EQ(bcf_write(out, header, record), 0);
  bcf_destroy(record);
  hts_close(out);
  bcf_hdr_destroy(header);
  hts_close(in);
}

// Expected files of twelve_sites.vcf with 100 monomorphic sites, demes of 4 copies
// (two diploid samples) and 4 copies (one diploid, two haploid samples); the sites
// counted, as (derived copies in deme 0, in deme 1):
//   1: (1, 2)   6: ancestral is ALT, (3, 3)   7: no AA, ALT copies (3, 1), half of 8
//   8: AA=N, ALT copies (0, 1)   9: lower-case AA, (2, 2), half of 8
//   10: (0, 0)   11: (4, 4)   12: (4, 1), the ancestral allele is the minor one
const std::map<std::string, std::string> kTwelveSitesFiles = {
    {"data_DAFpop0.obs",
     "1 observations\nd0_0\td0_1\td0_2\td0_3\td0_4\t\t(1 sites with "
     "multiple mutations were discarded)\n100\t1\t1\t1\t1\t\n"},
    {"data_DAFpop1.obs",
     "1 observations\nd1_0\td1_1\td1_2\td1_3\td1_4\t\t(1 sites with "
     "multiple mutations were discarded)\n100\t1\t2\t1\t0\t\n"},
    {"data_MAFpop0.obs",
     "1 observations\nd0_0\td0_1\td0_2\td0_3\td0_4\t\t(1 sites with "
     "multiple mutations were discarded)\n104\t2.5\t1\t0.5\t0\t\n"},
    {"data_MAFpop1.obs",
     "1 observations\nd1_0\td1_1\td1_2\td1_3\td1_4\t\t(1 sites with "
     "multiple mutations were discarded)\n102\t2.5\t2\t1.5\t0\t\n"},
    {"data_jointDAFpop1_0.obs",
     "1 observations\n\td0_0\td0_1\td0_2\td0_3\td0_4\t(1 sites with multiple mutations were "
     "discarded)\nd1_0\t100\t0\t0\t0\t0\nd1_1\t0\t0\t0\t0\t1\nd1_2\t0\t1\t1\t0\t0\n"
     "d1_3\t0\t0\t0\t1\t0\nd1_4\t0\t0\t0\t0\t0\n"},
    {"data_jointMAFpop1_0.obs",
     "1 observations\n\td0_0\td0_1\td0_2\td0_3\td0_4\t(1 sites with multiple mutations were "
     "discarded)\nd1_0\t102\t0\t0\t0\t0\nd1_1\t1\t1\t0\t0.5\t0\nd1_2\t0\t1\t1\t0\t0\n"
     "d1_3\t1\t0.5\t0\t0\t0\nd1_4\t0\t0\t0\t0\t0\n"},
    {"data_numPolymSites.obs",
     "1 observations (tot num. simulated sites, num. polym. sites, num. sites with > 2 alleles, "
     "num. sites with fixed ancestral alleles, num. sites with no ancestral alleles, all on next "
     "line)\n109\t9\t1\t1\t1\n"},
};

TEST(Conversion, TwelveSitesGiveTheSpectraCountedByHand) {
  const fs::path dir = freshDir("twelve");
  TSfsOptions o = twelveSites(dir, kData + "/twelve_sites.vcf");
  // quiet is turned off so that the summary lines checked below are printed to standard output.
  o.quiet = false;
  const TRun r = convert(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(filesIn(dir), kTwelveSitesFiles);
  EXPECT_EQ(r.summary.recordsRead, 12);
  EXPECT_EQ(r.summary.sitesKept, 8);
  EXPECT_EQ(r.summary.sitesUnpolarised, 2);
  for (const char* line :
       {"Sites read: 12\n", "Sites kept: 8 (2 with a single allele", "  filtered: 1\n",
        "  multiallelic: 1\n", "  indel: 1\n", "  missing genotypes: 1\n",
        "  no ancestral allele: 2 ", "Monomorphic sites (--monomorphic): 100\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  // One sample of the VCF is missing from the popmap; this is a warning only, and the conversion
  // still succeeds.
  EXPECT_NE(r.err.find("1 sample(s) of " + o.vcfFile + " are not in the population map"),
            std::string::npos)
      << r.err;
}

TEST(Conversion, BgzippedAndBcfCopiesGiveTheSameFiles) {
  const fs::path dir = freshDir("encodings");
  const std::string plain = kData + "/twelve_sites.vcf";
  recode(plain, (dir / "sites.vcf.gz").string(), "wz");
  recode(plain, (dir / "sites.bcf").string(), "wb");
  for (const char* copy : {"sites.vcf.gz", "sites.bcf"}) {
    SCOPED_TRACE(copy);
    const fs::path out = dir / (std::string(copy) + "_out");
    fs::create_directories(out);
    // The output of each copy goes to a separate subdirectory, so the two listings cannot mix.
    const TRun r = convert(twelveSites(out, (dir / copy).string()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesIn(out), kTwelveSitesFiles);
  }
}

TEST(Conversion, OtherAncestralFieldAndAllFilters) {
  const fs::path dir = freshDir("options");
  TSfsOptions o = twelveSites(dir, kData + "/twelve_sites.vcf");
  // With allFilters set, the filtered site is no longer skipped. With REF as the ancestral allele,
  // no site lacks one, so kept sites rise from 8 to 9 and unpolarised ones drop to 0.
  o.allFilters = true;
  o.ancestralField = "XA";  // not in the header: REF is ancestral, with a warning
  const TRun r = convert(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("has no INFO field XA: the reference allele is taken as the ancestral"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.summary.skipped[static_cast<int>(TSkipReason::filtered)], 0);
  EXPECT_EQ(r.summary.sitesKept, 9);
  EXPECT_EQ(r.summary.sitesUnpolarised, 0);
}

void writeText(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Three samples and one contig named 1, with the AA field declared; the tests below append their
// own records.
const char* const kOneDemeHeader =
    "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
    "##INFO=<ID=AA,Number=1,Type=String,Description=\"Ancestral allele\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\ts2\ts3\n";

TEST(Conversion, ProjectionKeepsSitesWithMissingGenotypes) {
  // Four called copies, two derived, projected to two: 1/6, 4/6, 1/6 of the site at
  // 0, 1 and 2 derived copies; a pair with one derived copy is the only polymorphic one.
  const fs::path dir = freshDir("projection");
  // The first record has s2 missing, so only 4 copies are called; the second has no call at all
  // and is the one site skipped for missing genotypes.
  writeText(dir / "in.vcf", std::string(kOneDemeHeader) +
                                "1\t5\t.\tA\tG\t.\tPASS\tAA=A\tGT\t0/1\t./.\t1/0\n"
                                "1\t6\t.\tA\tG\t.\tPASS\tAA=A\tGT\t./.\t./.\t./.\n");
  writeText(dir / "map.txt", "s1 pop\ns2 pop\ns3 pop\n");
  TSfsOptions o;
  o.vcfFile = (dir / "in.vcf").string();
  o.popmapFile = (dir / "map.txt").string();
  o.outName = (dir / "p").string();
  o.switches.compDAF = o.switches.compMAF = true;
  o.projections = {{"pop", 2}};
  const TRun r = convert(o);
  ASSERT_EQ(r.status, 0) << r.err;
  // The 4/6 of class 1 is written as 0.7, and in the folded spectrum classes 0 and 2 give 2/6,
  // written as 0.3.
  EXPECT_EQ(readFile(dir / "p_DAFpop0.obs"), "1 observations\nd0_0\td0_1\td0_2\t\n0\t0.7\t0\t\n");
  EXPECT_EQ(readFile(dir / "p_MAFpop0.obs"), "1 observations\nd0_0\td0_1\td0_2\t\n0.3\t0.7\t0\t\n");
  EXPECT_NE(r.out.find("Projection of deme 0 (pop) to 2 gene copies: 1 sites kept, 1 of them "
                       "with missing genotypes there"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("only polymorphic sites will be scored"), std::string::npos);
  EXPECT_EQ(r.summary.skipped[static_cast<int>(TSkipReason::missingGenotypes)], 1);
}

TEST(Conversion, CallableRegionsCountTheMonomorphicSites) {
  const fs::path dir = freshDir("callable");
  writeText(dir / "in.vcf", std::string(kOneDemeHeader) +
                                "1\t1\t.\tA\t.\t.\tPASS\tAA=A\tGT\t0/0\t0/0\t0/0\n"
                                "1\t2\t.\tA\tG\t.\tPASS\tAA=A\tGT\t0/1\t0/0\t0/0\n"
                                "1\t3\t.\tC\t.\t.\tPASS\tAA=C\tGT\t0/0\t0/0\t0/0\n"
                                "1\t9\t.\tA\tG\t.\tPASS\tAA=A\tGT\t0/1\t0/0\t0/0\n");
  // All three samples are in deme 0, which gives 6 copies and the 7 classes d0_0 to d0_6.
  writeText(dir / "map.txt", "s1 0\ns2 0\ns3 0\n");
  // BED intervals are 0-based and half-open: [0, 2) covers sites 1 and 2, and [1, 3) covers sites
  // 2 and 3; they overlap, and their union is sites 1 to 3.
  writeText(dir / "callable.bed", "track name=x\n1\t0\t2\n1\t1\t3\n");  // sites 1 to 3
  TSfsOptions o;
  o.vcfFile = (dir / "in.vcf").string();
  o.popmapFile = (dir / "map.txt").string();
  o.outName = (dir / "c").string();
  o.callableBed = (dir / "callable.bed").string();
  o.switches.compDAF = true;
  const TRun r = convert(o);
  ASSERT_EQ(r.status, 0) << r.err;
  // Sites 1 and 3 have no ALT allele and are the 2 monomorphic sites of class 0; site 2 is a
  // singleton; site 9 lies outside the regions and is skipped as not callable.
  EXPECT_EQ(readFile(dir / "c_DAFpop0.obs"),
            "1 observations\nd0_0\td0_1\td0_2\td0_3\td0_4\td0_5\td0_6\t\n2\t1\t0\t0\t0\t0\t0\t\n");
  EXPECT_EQ(r.summary.skipped[static_cast<int>(TSkipReason::notCallable)], 1);
  EXPECT_NE(r.out.find("Monomorphic sites counted in the callable regions: 2"), std::string::npos);
}

// What the input may hide is told: a map's byte-order mark is dropped, demes without a
// sample and samples of another ploidy are named, callable regions that match no site
// are warned about, and spectra without any site are written only when asked for.
TEST(Conversion, NoticesOfTheInput) {
  const fs::path dir = freshDir("notices");
  // s3's genotype is the haploid "1", the one sample of another ploidy.
  const std::string sites = "1\t2\t.\tA\tG\t.\tPASS\tAA=A\tGT\t0/1\t0/0\t1\n";
  writeText(dir / "in.vcf", std::string(kOneDemeHeader) + sites);
  writeText(dir / "empty.vcf", kOneDemeHeader);
  // The byte-order mark sits before s1 on the first line. s3 is placed in deme 2, which leaves
  // deme 1 without a sample.
  writeText(dir / "map.txt", "\xEF\xBB\xBFs1 0\ns2 0\ns3 2\n");
  writeText(dir / "other.bed", "chr1\t0\t100\nchr2\t0\t100\n");
  writeText(dir / "none.bed", "# nothing callable\n");
  TSfsOptions o;
  o.vcfFile = (dir / "in.vcf").string();
  o.popmapFile = (dir / "map.txt").string();
  o.outName = (dir / "n").string();
  o.switches.compDAF = true;
  o.monomorphicSites = 10;
  TRun r = convert(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Warning: 1 deme(s) have no sample in " + o.popmapFile +
                       " and get no spectrum: deme 1"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("Samples of another ploidy than the 2 copies of 2 samples: s3 (1 copy)"),
            std::string::npos)
      << r.out;

  // The earlier output is removed so that the checks below show what the next runs write.
  fs::remove(dir / "n_DAFpop0.obs");
  o.monomorphicSites = -1;
  // The VCF's contig is named 1, which matches neither chr1 nor chr2, so its only site is not
  // callable; with monomorphicSites at -1, no monomorphic site is counted either.
  o.callableBed = (dir / "other.bed").string();
  r = convert(o);
  EXPECT_NE(r.err.find("Warning: no chromosome of " + o.callableBed +
                       " (chr1, chr2) is a chromosome of the sites of " + o.vcfFile),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.status, 1);  // no site kept and none monomorphic: nothing written
  EXPECT_NE(r.err.find("every spectrum would be all zero, so none is written (--allow-empty "
                       "writes them)"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir / "n_DAFpop0.obs"));

  // A BED file holding only a comment line.
  o.callableBed = (dir / "none.bed").string();
  r = convert(o);
  EXPECT_NE(r.err.find("Warning: " + o.callableBed + " holds no callable region"),
            std::string::npos)
      << r.err;

  o.callableBed.clear();
  // A header without records is refused while allowEmpty is unset, and writes its all-zero
  // spectrum once allowEmpty is set.
  o.vcfFile = (dir / "empty.vcf").string();
  EXPECT_EQ(convert(o).status, 1);
  o.allowEmpty = true;
  r = convert(o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "n_DAFpop0.obs"));
}

// Every refusal names the file and, for records, the record (and line); no spectrum
// file is left behind.
TEST(Conversion, BadInputIsRefusedWithItsPlace) {
  const fs::path dir = freshDir("bad");
  const std::string good = readFile(kData + "/twelve_sites.vcf");
  writeText(dir / "notvcf.vcf", "this is not a VCF file\njust text\n");
  // The file is cut before record 6 and one record with the unreadable genotype 0/z is appended,
  // so no record follows the bad one.
  writeText(dir / "badrecord.vcf",
            good.substr(0, good.find("1\t6\t")) +
                "1\t6\t.\tA\tC\t.\tPASS\tAA=A\tGT\t0/z\t0/0\t1/1\t0\t0\t1/1\n");
  // Sample a gets the haploid genotype 0 in record 2, while the message expects 2 copies.
  writeText(dir / "ploidy.vcf", good.substr(0, good.find("1\t2\t")) +
                                    "1\t2\t.\tA\tC\t.\tPASS\tAA=A\tGT\t0\t0/0\t1/1\t0\t0\t1/1\n");
  recode(kData + "/twelve_sites.vcf", (dir / "whole.vcf.gz").string(), "wz");
  const std::string gz = readFile(dir / "whole.vcf.gz");
  writeText(dir / "truncated.vcf.gz", gz.substr(0, gz.size() / 2));
  // The last 28 bytes are the empty BGZF block that marks the end of a bgzipped file; the
  // half-length copy above instead breaks inside the data.
  writeText(dir / "noeof.vcf.gz", gz.substr(0, gz.size() - 28));  // the 28-byte EOF block
  // The three maps repeat sample a, add a sample zz that the VCF lacks, and place c in deme 5 of a
  // 3-deme model, respectively.
  writeText(dir / "dup.popmap", "a 0\nb 0\na 1\n");
  writeText(dir / "unknown.popmap", "a 0\nb 0\nc 1\nzz 1\n");
  writeText(dir / "beyond.popmap", "a 0\nb 0\nc 5\n");
  struct TCase {
    std::string vcf, popmap;
    std::vector<std::pair<std::string, int>> projections;
    std::string message;
  };
  const std::string map = kData + "/twelve_sites.popmap";
  const TCase cases[] = {
      {"notvcf.vcf", map, {}, "notvcf.vcf: not a VCF or BCF file"},
      {"badrecord.vcf", map, {}, "badrecord.vcf, record 6 (line 12): unreadable record"},
      {"ploidy.vcf", map, {}, "ploidy.vcf, record 2 (line 8): sample a has 1 gene copies, 2"},
      {"truncated.vcf.gz", map, {}, "truncated.vcf.gz"},
      {"noeof.vcf.gz", map, {}, "noeof.vcf.gz: truncated compressed file (no end-of-file block)"},
      {"whole.vcf.gz",
       (dir / "dup.popmap").string(),
       {},
       "dup.popmap, line 3: sample \"a\" is already on line 1"},
      {"whole.vcf.gz",
       (dir / "unknown.popmap").string(),
       {},
       "unknown.popmap, line 4: 1 sample(s) of the population map are not in"},
      {"whole.vcf.gz",
       (dir / "beyond.popmap").string(),
       {},
       "beyond.popmap, line 3: deme 5 is beyond the 3 demes of the model"},
      {"whole.vcf.gz",
       map,
       {{"1", 5}},
       "--project: deme 1 has 4 gene copies in " + (dir / "whole.vcf.gz").string() +
           ", fewer than the 5 asked for"},
      {"whole.vcf.gz", map, {{"7", 2}}, "--project: 7 is not a deme of"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.message);
    // The output directory is recreated for each case, so an empty listing shows that this case
    // alone wrote nothing.
    const fs::path out = dir / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    TSfsOptions o = twelveSites(out, (dir / c.vcf).string());
    o.popmapFile = c.popmap;
    o.projections = c.projections;
    // Sets 3 model demes, against which the beyond.popmap case and the --project cases are
    // checked.
    o.numModelDemes = 3;
    const TRun r = convert(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(filesIn(out).empty());
  }
}

}  // namespace
