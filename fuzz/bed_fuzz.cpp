// libFuzzer entry of the callable-regions (BED) reader of orvenna-sfs.
#include <cstddef>
#include <cstdint>

#include "bed_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return bed_fuzz::readBedInput(data, size);
}
