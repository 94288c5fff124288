// libFuzzer entry of the command line: one argument a line.
#include <cstddef>
#include <cstdint>

#include "cmdline_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return cmdline_fuzz::evaluateCommandLineInput(data, size);
}
