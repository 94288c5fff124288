// Replays the fuzz corpus of the parameter-file reader through the fuzz entry: every
// input that once made the reader fail stays a regression test.
#include <gtest/gtest.h>

#include "../../fuzz/parfile_fuzz_input.h"
#include "../corpus_replay.h"
#include "par_test_util.h"

namespace {

TEST(FuzzCorpus, EveryInputIsReadWithoutFault) {
  resetConsoleFormat();
  EXPECT_GT(replayCorpus("corpus", parfile_fuzz::readParFileInput), 10);
  resetConsoleFormat();
}

}  // namespace
