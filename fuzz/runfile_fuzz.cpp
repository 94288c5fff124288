// libFuzzer entry of the run file "orv_run.txt".
#include <cstddef>
#include <cstdint>

#include "runfile_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return runfile_fuzz::readRunFileInput(data, size);
}
