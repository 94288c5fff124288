// libFuzzer entry of the .fs spectrum reader.
#include <cstddef>
#include <cstdint>

#include "fsspectrum_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return fsspectrum_fuzz::readFsInput(data, size);
}
