// The orvenna-sfs command line on the real binary: argument lists, the lines they print
// and their exit statuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "driver/program_runner.h"

namespace {

namespace fs = std::filesystem;

TEST(SfsCommandLine, ArgumentListsGiveTheirMessagesAndStatuses) {
  const std::string data = ORV_TEST_DATA;
  const std::string vcf = data + "/twelve_sites.vcf", map = data + "/twelve_sites.popmap";
  struct TCase {
    std::vector<std::string> args;
    int status;
    const char* stdoutText;
    const char* stderrText;
  };
  const TCase cases[] = {
      {{"-h"}, 0, "Usage: orvenna-sfs --vcf data.vcf.gz --popmap pops.txt --out NAME -d -m", ""},
      {{}, 1, "", "orvenna-sfs: --vcf, --popmap and --out are needed"},
      {{"--vcf", vcf, "--popmap", map, "--out", "x"}, 1, "", "no spectrum asked for"},
      {{"--vcf", vcf, "--popmap", map, "--out", "x", "-d", "--bogus"},
       1,
       "",
       "unknown option --bogus"},
      {{"--vcf", vcf, "--popmap", map, "--out", "x", "-d", "--monomorphic", "1e5"},
       1,
       "",
       "--monomorphic: expected a whole number, found \"1e5\""},
      {{"--vcf", vcf, "--popmap", map, "--out", "x", "-d", "--project", "0"},
       1,
       "",
       "--project: expected deme=copies"},
      {{"--vcf", vcf, "--popmap", map, "--out", "x", "-d", "--monomorphic=5", "--callable",
        "c.bed"},
       1,
       "",
       "--monomorphic and --callable both give the monomorphic sites"},
      {{"--vcf=" + vcf, "--popmap", map, "--out", "x", "-m", "--monomorphic=5"},
       0,
       "Written: x_MAFpop0.obs",
       ""},
      {{"--vcf", vcf, "--popmap", map, "--out", "x", "-d", "--pops", "a,,b"},
       1,
       "",
       "--pops: expected distinct deme names separated by commas, found \"a,,b\""},
      {{"--vcf", vcf, "--popmap", map, "--out", "x", "-d", "--pops", "north,south"},
       1,
       "",
       "line 1: deme 0 is an index, which is its place in the order"},
      {{"--vcf", vcf, "--popmap", "missing.txt", "--out", "x", "-d"},
       1,
       "",
       "unable to open the population map missing.txt"},
  };
  const fs::path dir = fs::path(ORV_SCRATCH) / "sfs_cli";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.back());
    fs::remove_all(dir);
    fs::create_directories(dir / "capture");
    const TProgramResult r =
        runProgram(ORV_SFS_BINARY, c.args, dir.string(), (dir / "capture").string());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.out.find(c.stdoutText), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.stderrText), std::string::npos) << r.err;
  }
}

}  // namespace
