// Replays the corpus of the expression fuzz target: every input that once made the
// parse or the evaluation fail stays a regression test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../fuzz/expression_fuzz_input.h"

namespace {

TEST(ExpressionFuzzCorpus, EveryInputIsParsedAndEvaluatedWithoutFault) {
  const std::filesystem::path corpus = ORV_EXAMPLES "/../fuzz/expression_corpus";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    expression_fuzz::readExpressionInput(reinterpret_cast<const uint8_t*>(bytes.data()),
                                         bytes.size());
    ++count;
  }
  EXPECT_GE(count, 10);
}

}  // namespace
