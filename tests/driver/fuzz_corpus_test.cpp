// Replays the fuzz corpora of the command line and of the run file through their fuzz
// entries: every input that once made the checks fail stays a regression test.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../fuzz/cmdline_fuzz_input.h"
#include "../../fuzz/runfile_fuzz_input.h"
#include "../corpus_replay.h"

namespace {

namespace fs = std::filesystem;

using TEntry = int (*)(const uint8_t*, std::size_t, const fs::path&);

// Runs every file of the corpus through the entry, in a scratch root of the test's own;
// the entry leaves the working directory as it found it.
void replayInScratchRoot(const char* corpus, TEntry entry) {
  const fs::path root = fs::path(ORV_SCRATCH) / "fuzz_corpus" /
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::create_directories(root);
  const fs::path before = fs::current_path();
  const int count = replayCorpus(corpus, [&](const uint8_t* data, std::size_t size) {
    entry(data, size, root);
    EXPECT_EQ(fs::current_path(), before);
  });
  EXPECT_GT(count, 5);
}

TEST(DriverFuzzCorpus, CommandLinesAreCheckedWithoutFault) {
  replayInScratchRoot("cmdline_corpus", cmdline_fuzz::evaluateCommandLineInput);
}

TEST(DriverFuzzCorpus, RunFilesAreReadWithoutFault) {
  replayInScratchRoot("runfile_corpus", runfile_fuzz::readRunFileInput);
}

}  // namespace
