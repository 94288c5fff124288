// The fuzzing entry of the run file, shared by the libFuzzer target, the replay
// executable and the corpus test: the input is written as "orv_run.txt" into the
// scratch directory of the command-line entry and read as main reads it when started
// without arguments. An accepted file must give a well-formed argument vector, which
// then goes through the option checks like a command line, as long as the path it
// names stays inside the scratch directory (the fixtures are there and in "work").
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "cmdline_fuzz_input.h"
#include "driver/run_file.h"

namespace runfile_fuzz {

using cmdline_fuzz::fail;

// The argument vector of an accepted run file: the program path, then words that are
// neither empty nor hold a blank, then a null entry.
inline void checkArgumentVector(int argc, char** argv, const std::vector<std::string>& words) {
  if (argc < 2 || argv[argc] != nullptr || std::string(argv[0]) != "orvenna")
    fail("run file accepted with a malformed argument vector", words);
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.empty() || word.find_first_of(" \t") != std::string::npos)
      fail("run file gave an empty word or one with a blank", words);
  }
}

inline int readRunFileInput(
    const uint8_t* data, std::size_t size,
    const cmdline_fuzz::fs::path& scratchRoot = cmdline_fuzz::defaultScratchRoot()) {
  const cmdline_fuzz::TScratchDirectory scratch(scratchRoot);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> shown{"orv_run.txt:", text};  // names the input in a fault
  std::ofstream("orv_run.txt", std::ios::binary | std::ios::trunc) << text;

  std::string program = "orvenna";
  std::vector<char*> original{program.data(), nullptr};
  int argc = 1;
  char** argv = original.data();
  TArgumentVector newArg;
  AnyOption options;
  addUsageText(options);
  registerOptions(options);
  bool accepted = false;
  {
    fuzz_support::TSilencedOutput silence;
    accepted = readRunFile(options, scratch.dir.string(), argc, argv, newArg);
  }
  if (!accepted) return 0;
  checkArgumentVector(argc, argv, shown);
  if (!scratch.holds(cmdline_fuzz::fs::current_path())) return 0;
  cmdline_fuzz::evaluateWords(std::vector<std::string>(argv, argv + argc), scratch);
  return 0;
}

}  // namespace runfile_fuzz
