// libFuzzer entry of the parameter-file reader.
#include <cstddef>
#include <cstdint>

#include "parfile_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return parfile_fuzz::readParFileInput(data, size);
}
