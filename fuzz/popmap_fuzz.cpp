// libFuzzer entry of the population-map reader of orvenna-sfs.
#include <cstddef>
#include <cstdint>

#include "popmap_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return popmap_fuzz::readPopulationMapInput(data, size);
}
