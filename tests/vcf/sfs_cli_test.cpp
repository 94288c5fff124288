// The orvenna-sfs command line on the real binary: argument lists, the lines they print
// and their exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/program_runner.h"

namespace {

namespace fs = std::filesystem;

TEST(SfsCommandLine, ArgumentListsGiveTheirMessagesAndStatuses) {
  const std::string data = ORV_TEST_DATA;
  const std::string vcf = data + "/twelve_sites.vcf", map = data + "/twelve_sites.popmap";
  // Each case gives the argument list, the expected exit status, and text that must appear
  // somewhere in stdout and in stderr.
  struct TCase {
    std::vector<std::string> args;
    int status;
    // An empty string puts no check on its stream, because find("") always returns 0.
    const char* stdoutText;
    const char* stderrText;
  };
  // A refused run on the test's VCF and map, out "x", with `extra` options.
  const auto refused = [&](std::vector<std::string> extra, const char* message) {
    // The output name "x" is relative, so any files a run writes land in the directory handed to
    // runProgram.
    std::vector<std::string> args = {"--vcf", vcf, "--popmap", map, "--out", "x"};
    // Extra options go after the required ones, so the refusals below come from those options and
    // not from a missing --vcf, --popmap or --out.
    args.insert(args.end(), extra.begin(), extra.end());
    // Every refused run must exit with 1 and print its message on stderr.
    return TCase{args, 1, "", message};
  };
  const TCase cases[] = {
      {{"-h"}, 0, "Usage: orvenna-sfs --vcf data.vcf.gz --popmap pops.txt --out NAME -d -m", ""},
      {{}, 1, "", "orvenna-sfs: --vcf, --popmap and --out are needed"},
      refused({}, "no spectrum asked for"),
      refused({"-d", "--bogus"}, "unknown option --bogus"),
      refused({"-d", "--monomorphic", "1e5"},
              "--monomorphic: expected a whole number, found \"1e5\""),
      refused({"-d", "--project", "0"}, "--project: expected deme=copies"),
      refused({"-d", "--monomorphic=5", "--callable", "c.bed"},
              "--monomorphic and --callable both give the monomorphic sites"),
      {{"--vcf=" + vcf, "--popmap", map, "--out", "x", "-m", "--monomorphic=5"},
       0,
       "Written: x_MAFpop0.obs",
       ""},
      refused({"-d", "--pops", "a,,b"},
              "--pops: expected distinct deme names separated by commas, found \"a,,b\""),
      refused({"-d", "--pops", "north,south"},
              "line 1: deme 0 is an index, which is its place in the order"),
      {{"--vcf", vcf, "--popmap", "missing.txt", "--out", "x", "-d"},
       1,
       "",
       "unable to open the population map missing.txt"},
  };
  const fs::path dir = fs::path(ORV_SCRATCH) / "sfs_cli";
  for (const TCase& c : cases) {
    // A failure is labelled by the case's last argument, or "(none)" for the empty list.
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.back());
    // Wiping the directory before each case keeps files from an earlier run, such as
    // x_MAFpop0.obs, out of later cases.
    fs::remove_all(dir);
    fs::create_directories(dir / "capture");
    const TProgramResult r =
        runProgram(ORV_SFS_BINARY, c.args, dir.string(), (dir / "capture").string());
    EXPECT_EQ(r.status, c.status) << r.err;
    // The checks are substring matches, so extra output around the expected text still passes.
    EXPECT_NE(r.out.find(c.stdoutText), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.stderrText), std::string::npos) << r.err;
  }
}

}  // namespace
