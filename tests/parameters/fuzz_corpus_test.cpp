// Replays the corpora of the expression and estimation-file fuzz targets: every input
// that once made the parse, the reading or the evaluation fail stays a regression test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../fuzz/estimation_fuzz_input.h"
#include "../../fuzz/expression_fuzz_input.h"

namespace {

// Runs every file of the corpus folder through `entry`; returns the number of files.
template <class Entry>
int replayCorpus(const char* folder, Entry entry) {
  const std::filesystem::path corpus = std::filesystem::path(ORV_EXAMPLES "/../fuzz") / folder;
  int count = 0;
  for (const auto& file : std::filesystem::directory_iterator(corpus)) {
    if (!file.is_regular_file()) continue;
    SCOPED_TRACE(file.path().string());
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++count;
  }
  return count;
}

TEST(ExpressionFuzzCorpus, EveryInputIsParsedAndEvaluatedWithoutFault) {
  EXPECT_GE(replayCorpus("expression_corpus", expression_fuzz::readExpressionInput), 10);
}

TEST(EstimationFuzzCorpus, EveryInputIsReadAndDrawnWithoutFault) {
  EXPECT_GE(replayCorpus("estimation_corpus", estimation_fuzz::readEstimationInput), 5);
}

}  // namespace
