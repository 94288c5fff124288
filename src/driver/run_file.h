// The run file "orv_run.txt": started without arguments, orvenna takes its working
// directory (first line) and its options (second line) from this file.
#pragma once

#include <string>
#include <vector>

#include "driver/any_option.h"
#include "foundation/my_string.h"

// An argument vector built from a text; owns the words the pointers refer to.
struct TArgumentVector {
  std::vector<std::string> words;  // words[0] is the program path
  std::vector<char*> pointers;     // one per word, then a null entry
};

// Replaces argc/argv by the program path followed by the blank-separated words of
// `options`, stored in newArg, which must outlive argv. False, with a message, when
// there are no words.
bool assignNewCmdLine(const my_string& options, int& argc, char**& argv, TArgumentVector& newArg);

// Reads the run file in the current directory, moves to the directory it names and
// replaces argc/argv by its options (stored in newArg, which must outlive argv). False
// when the run must stop (status 1).
bool readRunFile(AnyOption& options, const std::string& startDirectory, int& argc, char**& argv,
                 TArgumentVector& newArg);
