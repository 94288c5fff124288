// The fuzzing entry of the command line, shared by the libFuzzer target, the replay
// executable and the corpus test: the input is an argument vector, one argument a
// line, run through the option parser and every evaluation step inside a scratch
// directory that holds the input files the options may name. The checks may stop the
// run; when they accept it, every run value must be one the run sequence can use, and
// the checks must never have written a file.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "driver/any_option.h"
#include "driver/command_line.h"
#include "driver/option_table.h"
#include "null_buffer.h"

namespace cmdline_fuzz {

namespace fs = std::filesystem;

// Input files the options may name; all empty.
inline const std::vector<std::string>& fixtureFiles() {
  static const std::vector<std::string> names = {"model.par", "test.tpl", "test.est", "test.def",
                                                 "my.pv"};
  return names;
}

// Prints the fault with the input's arguments and aborts, so that the fuzzer keeps
// the input.
[[noreturn]] inline void fail(const char* what, const std::vector<std::string>& words) {
  std::cerr << "orvenna fuzz entry: " << what << "; arguments:";
  for (const std::string& w : words) std::cerr << " [" << w << "]";
  std::cerr << std::endl;
  std::abort();
}

// A scratch directory (named after the process, below `root`) holding the fixture
// files, and a subdirectory "work" holding them too; the working directory is moved
// there for the lifetime of the object and moved back after.
class TScratchDirectory {
 public:
  explicit TScratchDirectory(const fs::path& root)
      : previous(fs::current_path()), dir(root / ("orv_cmdline_fuzz_" + std::to_string(getpid()))) {
    for (const fs::path& d : {dir, dir / "work"}) {
      fs::create_directories(d);
      for (const std::string& name : fixtureFiles())
        if (!fs::exists(d / name)) std::ofstream(d / name);
    }
    fs::current_path(dir);
    static const TRemovalAtExit removal{dir};  // the first scratch directory of the process
  }
  ~TScratchDirectory() { fs::current_path(previous); }
  TScratchDirectory(const TScratchDirectory&) = delete;
  TScratchDirectory& operator=(const TScratchDirectory&) = delete;

  // Whether `path` is the scratch directory or lies below it.
  bool holds(const fs::path& path) const {
    const fs::path relative = fs::weakly_canonical(path).lexically_relative(fs::canonical(dir));
    return !relative.empty() && *relative.begin() != "..";
  }

  // The entries of the scratch directory other than the fixtures and `allowed`.
  std::vector<std::string> strangers(const std::string& allowed = {}) const {
    std::vector<std::string> found;
    for (const fs::path& d : {dir, dir / "work"})
      for (const auto& entry : fs::directory_iterator(d)) {
        const std::string name = entry.path().filename().string();
        bool known = name == allowed || (d == dir && name == "work");
        for (const std::string& f : fixtureFiles()) known = known || name == f;
        if (!known) found.push_back(entry.path().string());
      }
    return found;
  }

  const fs::path previous;
  const fs::path dir;

 private:
  struct TRemovalAtExit {
    fs::path dir;
    ~TRemovalAtExit() {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  };
};

inline fs::path defaultScratchRoot() {
  return fs::temp_directory_path();
}

// The run values an accepted command line may hand to the run sequence; the first
// that is not gives the fault's text, nullptr when all are.
inline const char* faultOfAcceptedRun(const TRunOptions& run) {
  const TRunSwitches& s = run.switches;
  if (run.numSims < 1) return "accepted run with fewer than one simulation";
  if (s.numBatches < 1 || s.numBatches > 100) return "accepted run with a batch count off 1..100";
  if (s.numThreads < 0 || s.numThreads > s.numBatches)
    return "accepted run with a thread count off 0..batches";
  if (s.numPolSitesToKeepInMemory < 0 || s.numRanNumToKeep < 1)
    return "accepted run with a negative site store or an empty random batch";
  if (s.logPrecision < 10 || s.logPrecision > 23)
    return "accepted run with log precision off 10..23";
  if (!(s.brentTOL >= 1e-5 && s.brentTOL <= 0.1)) return "accepted run with -w off its bounds";
  if (!(s.brentFinalRange >= 0.001 && s.brentFinalRange <= 1))
    return "accepted run with -z off its bounds";
  if (s.brentResetParam < 0 || s.timeScan < 1)
    return "accepted run with -y or --timeScan too small";
  if (!std::isfinite(s.minValidSFSEntry)) return "accepted run with an infinite -C";
  if (s.SNPascertainment && (s.ascertainedDeme < 0 || s.ascertainedSize < 1))
    return "accepted run with an impossible ascertainment";
  if (s.maxNumSNPs < 0 || run.numBoot < 0)
    return "accepted run with a negative SNP or bootstrap count";
  if (run.seedGiven && run.seed == INT_MIN)
    return "accepted run with a seed lacking an absolute value";
  if (run.numParamDraws < 1) return "accepted run with fewer than one parameter draw";
  if (run.maxLikelihood && (run.numCycles < 0 || run.minNumCycles < std::min(run.numCycles, 1) ||
                            run.minNumCycles > run.numCycles))
    return "accepted run with cycle counts out of order";
  if (run.isTemplateRun && !run.templateFileName.contains(".tpl"))
    return "accepted template run without a .tpl file";
  if (run.hasEstimationFile && !run.estimationFileName.contains(".est"))
    return "accepted run with an estimation file without .est";
  return nullptr;
}

// Parses and checks the argument vector as main does (argv[0] is the program), in the
// current directory; aborts on a fault.
inline void evaluateWords(std::vector<std::string> words, const TScratchDirectory& scratch) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  AnyOption options;
  addUsageText(options);
  registerOptions(options);
  TRunOptions run;
  TCommandLineOutcome outcome;
  {
    fuzz_support::TSilencedOutput silence;
    options.processCommandArgs(argc, argv.data());
    outcome = evaluateCommandLine(options, argc, argv.data(), run);
  }
  if (outcome == TCommandLineOutcome::run) {
    if (const char* fault = faultOfAcceptedRun(run)) fail(fault, words);
  }
  if (!scratch.strangers("orv_run.txt").empty()) fail("the checks wrote a file", words);
}

// The argument vector of an input: "orvenna" followed by the input's lines.
inline std::vector<std::string> argumentsOf(const uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"orvenna"};
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string word; std::getline(in, word);) words.push_back(word);
  return words;
}

inline int evaluateCommandLineInput(const uint8_t* data, std::size_t size,
                                    const fs::path& scratchRoot = defaultScratchRoot()) {
  const TScratchDirectory scratch(scratchRoot);
  evaluateWords(argumentsOf(data, size), scratch);
  return 0;
}

}  // namespace cmdline_fuzz
