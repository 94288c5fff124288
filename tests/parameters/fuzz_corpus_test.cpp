// Replays the corpora of the fuzz targets of the parameters library: expressions, the
// estimation file, definition files, initial-values files and template substitution.
#include <gtest/gtest.h>

#include "../../fuzz/definition_fuzz_input.h"
#include "../../fuzz/estimation_fuzz_input.h"
#include "../../fuzz/expression_fuzz_input.h"
#include "../../fuzz/initvalues_fuzz_input.h"
#include "../../fuzz/substitution_fuzz_input.h"
#include "../corpus_replay.h"

namespace {

TEST(ExpressionFuzzCorpus, EveryInputIsParsedAndEvaluatedWithoutFault) {
  EXPECT_GE(replayCorpus("expression_corpus", expression_fuzz::readExpressionInput), 10);
}

TEST(EstimationFuzzCorpus, EveryInputIsReadAndDrawnWithoutFault) {
  EXPECT_GE(replayCorpus("estimation_corpus", estimation_fuzz::readEstimationInput), 5);
}

TEST(DefinitionFuzzCorpus, EveryInputIsReadWithoutFault) {
  EXPECT_GE(replayCorpus("definition_corpus", definition_fuzz::readDefinitionInput), 10);
}

TEST(InitValuesFuzzCorpus, EveryInputIsReadWithoutFault) {
  EXPECT_GE(replayCorpus("initvalues_corpus", initvalues_fuzz::readInitValuesInput), 13);
}

TEST(SubstitutionFuzzCorpus, EveryTemplateIsCheckedAndSubstitutedWithoutFault) {
  EXPECT_GE(replayCorpus("substitution_corpus", substitution_fuzz::substituteTemplateInput), 6);
}

}  // namespace
