// The stream buffer the fuzz entries put under std::cout and std::cerr: formatting
// still runs, nothing is printed.
#pragma once

#include <iostream>
#include <streambuf>

namespace fuzz_support {

class TNullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Swallows the messages on std::cout and std::cerr for its lifetime: formatting still
// happens, nothing is printed.
class TSilencedOutput {
 public:
  TSilencedOutput() : oldOut(std::cout.rdbuf(&sink)), oldErr(std::cerr.rdbuf(&sink)) {}
  ~TSilencedOutput() {
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
  }
  TSilencedOutput(const TSilencedOutput&) = delete;
  TSilencedOutput& operator=(const TSilencedOutput&) = delete;

 private:
  TNullBuffer sink;
  std::streambuf* oldOut;
  std::streambuf* oldErr;
};

}  // namespace fuzz_support
