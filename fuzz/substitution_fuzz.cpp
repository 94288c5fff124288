// libFuzzer entry of template substitution and of the checks of names against a template.
#include <cstddef>
#include <cstdint>

#include "substitution_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return substitution_fuzz::substituteTemplateInput(data, size);
}
