// Replays the fuzz corpus of the parameter-file reader through the fuzz entry: every
// input that once made the reader fail stays a regression test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../fuzz/parfile_fuzz_input.h"
#include "par_test_util.h"

namespace {

TEST(FuzzCorpus, EveryInputIsReadWithoutFault) {
  resetConsoleFormat();
  const std::filesystem::path corpus = ORV_EXAMPLES "/../fuzz/corpus";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    parfile_fuzz::readParFileInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++count;
  }
  EXPECT_GT(count, 10);
  resetConsoleFormat();
}

}  // namespace
