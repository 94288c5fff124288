// libFuzzer entry of the observed-spectrum readers.
#include <cstddef>
#include <cstdint>

#include "obsspectrum_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return obsspectrum_fuzz::readObservedSpectrumInput(data, size);
}
