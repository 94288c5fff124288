// Replays the corpus of the population-map fuzz target.
#include <gtest/gtest.h>

#include "../../fuzz/popmap_fuzz_input.h"
#include "../corpus_replay.h"

namespace {

TEST(PopulationMapFuzzCorpus, EveryInputIsReadWithoutFault) {
  EXPECT_GE(replayCorpus("popmap_corpus", popmap_fuzz::readPopulationMapInput), 13);
}

}  // namespace
