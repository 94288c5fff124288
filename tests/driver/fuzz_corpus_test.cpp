// Replays the fuzz corpora of the command line and of the run file through their fuzz
// entries: every input that once made the checks fail stays a regression test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../fuzz/cmdline_fuzz_input.h"
#include "../../fuzz/runfile_fuzz_input.h"

namespace {

namespace fs = std::filesystem;

using TEntry = int (*)(const uint8_t*, std::size_t, const fs::path&);

// Runs every file of the corpus through the entry, in a scratch root of the test's own;
// the entry leaves the working directory as it found it.
void replayCorpus(const char* corpus, TEntry entry) {
  const fs::path root = fs::path(ORV_SCRATCH) / "fuzz_corpus" /
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::create_directories(root);
  const fs::path before = fs::current_path();
  int count = 0;
  for (const auto& file : fs::directory_iterator(fs::path(ORV_EXAMPLES) / ".." / "fuzz" / corpus)) {
    if (!file.is_regular_file()) continue;
    SCOPED_TRACE(file.path().string());
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), root);
    EXPECT_EQ(fs::current_path(), before);
    ++count;
  }
  EXPECT_GT(count, 5);
}

TEST(DriverFuzzCorpus, CommandLinesAreCheckedWithoutFault) {
  replayCorpus("cmdline_corpus", cmdline_fuzz::evaluateCommandLineInput);
}

TEST(DriverFuzzCorpus, RunFilesAreReadWithoutFault) {
  replayCorpus("runfile_corpus", runfile_fuzz::readRunFileInput);
}

}  // namespace
