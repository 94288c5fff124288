// Replays the corpora of the fuzz targets of the observed-spectrum readers and of the
// .fs spectrum reader.
#include <gtest/gtest.h>

#include "../../fuzz/fsspectrum_fuzz_input.h"
#include "../../fuzz/obsspectrum_fuzz_input.h"
#include "../corpus_replay.h"

namespace {

TEST(SpectrumFuzzCorpora, EveryInputIsReadWithoutFault) {
  replayCorpora({{"obsspectrum_corpus", obsspectrum_fuzz::readObservedSpectrumInput, 10},
                 {"fsspectrum_corpus", fsspectrum_fuzz::readFsInput, 8}});
}

}  // namespace
