// Runs the orvenna executable in a given directory and captures its standard output,
// its error stream and its exit status, for the command-line tests.
#pragma once

#include <string>
#include <vector>

struct TProgramResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when the program did not exit normally
};

// Runs `program` with `args` inside `workDir`; the two streams go through files in
// `captureDir` so that workDir only holds what the program itself creates.
TProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workDir, const std::string& captureDir);
