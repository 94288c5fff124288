// libFuzzer entry of the definition file reader.
#include <cstddef>
#include <cstdint>

#include "definition_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return definition_fuzz::readDefinitionInput(data, size);
}
