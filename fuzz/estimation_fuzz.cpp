// libFuzzer entry of the estimation file reader.
#include <cstddef>
#include <cstdint>

#include "estimation_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return estimation_fuzz::readEstimationInput(data, size);
}
