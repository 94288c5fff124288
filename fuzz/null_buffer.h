// The stream buffer the fuzz entries put under std::cout and std::cerr: formatting
// still runs, nothing is printed.
#pragma once

#include <streambuf>

namespace fuzz_support {

class TNullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace fuzz_support
