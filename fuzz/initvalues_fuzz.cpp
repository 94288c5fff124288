// libFuzzer entry of the initial-values reader.
#include <cstddef>
#include <cstdint>

#include "initvalues_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return initvalues_fuzz::readInitValuesInput(data, size);
}
