// libFuzzer entry of the complex-parameter expressions.
#include <cstddef>
#include <cstdint>

#include "expression_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return expression_fuzz::readExpressionInput(data, size);
}
