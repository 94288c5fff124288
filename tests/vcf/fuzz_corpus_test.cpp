// Replays the corpora of the fuzz targets of orvenna-sfs: the population map and the
// callable regions.
#include <gtest/gtest.h>

#include "../../fuzz/bed_fuzz_input.h"
#include "../../fuzz/popmap_fuzz_input.h"
#include "../corpus_replay.h"

namespace {

TEST(SfsInputFuzzCorpora, EveryInputIsReadWithoutFault) {
  replayCorpora({{"popmap_corpus", popmap_fuzz::readPopulationMapInput, 13},
                 {"bed_corpus", bed_fuzz::readBedInput, 6}});
}

}  // namespace
