// Replays the corpora of the fuzz targets of orvenna-sfs: the population map and the
// callable regions.
#include <gtest/gtest.h>

#include "../../fuzz/bed_fuzz_input.h"
#include "../../fuzz/popmap_fuzz_input.h"
#include "../corpus_replay.h"

namespace {

TEST(PopulationMapFuzzCorpus, EveryInputIsReadWithoutFault) {
  EXPECT_GE(replayCorpus("popmap_corpus", popmap_fuzz::readPopulationMapInput), 13);
}

TEST(CallableRegionsFuzzCorpus, EveryInputIsReadWithoutFault) {
  EXPECT_GE(replayCorpus("bed_corpus", bed_fuzz::readBedInput), 6);
}

}  // namespace
