// Replays the corpus of the fuzz target of the observed-spectrum readers.
#include <gtest/gtest.h>

#include "../../fuzz/obsspectrum_fuzz_input.h"
#include "../corpus_replay.h"

namespace {

TEST(ObservedSpectrumFuzzCorpus, EveryInputIsReadWithoutFault) {
  EXPECT_GE(replayCorpus("obsspectrum_corpus", obsspectrum_fuzz::readObservedSpectrumInput), 10);
}

}  // namespace
