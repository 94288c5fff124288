/*
 * Reads the run file when the program starts without arguments: its first line names a directory
 * to move into, its second the options. The options are split on blanks and placed after the
 * program path in a new argument vector. readRunFile splits the options only after the chdir has
 * succeeded. The pointers left in argv point into newArg.words, so newArg must outlive every use
 * of argv.
 */
#include "driver/run_file.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

constexpr const char* kRunFileName = "orv_run.txt";

// A run file saved on Windows ends its lines with a carriage return, which would
// otherwise become part of the path and of the last option.
my_string readRunFileLine(std::istream& in) {
  my_string line;
  line.read_line(in);
  std::string text = line.str();
  while (!text.empty() && text.back() == '\r') text.pop_back();
  return my_string(text);
}

}  // namespace

bool assignNewCmdLine(const my_string& options, int& argc, char**& argv, TArgumentVector& newArg) {
  std::vector<std::string> words;
  std::string word;
  // Only space and tab separate words, and there is no quoting. Runs of blanks give no empty
  // words: "  -n 10\t-t x " gives -n, 10, -t, x.
  for (char c : options.str()) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  if (words.empty()) {
    std::cerr << "No options specified on command line"
              << "\n";
    return false;
  }
  // The program path of the original argv stays first, so the options start at argv[1] as on a
  // real command line.
  newArg.words.assign(1, argv[0]);
  newArg.words.insert(newArg.words.end(), words.begin(), words.end());
  newArg.pointers.clear();
  // The pointers are taken only after every word is in place, since an insertion can reallocate
  // words and move the strings they point to.
  for (std::string& w : newArg.words) newArg.pointers.push_back(w.data());
  newArg.pointers.push_back(nullptr);
  // argc counts the words only, not the null entry that ends pointers.
  argc = static_cast<int>(newArg.words.size());
  argv = newArg.pointers.data();
  return true;
}

bool readRunFile(AnyOption& options, const std::string& startDirectory, int& argc, char**& argv,
                 TArgumentVector& newArg) {
  std::cout << "orv was launched without any argument: attempting to read file \"" << kRunFileName
            << "\""
            << "\n";
  std::ifstream file(kRunFileName);
  if (!file.is_open()) {
    std::cerr << "Unable to find file \"" << kRunFileName << "\" in current directory("
              << startDirectory << ")"
              << "\n";
    options.printUsage();
    return false;
  }
  std::cout << "\"" << kRunFileName << "\" contains"
            << "\n";
  my_string path = readRunFileLine(file);
  std::cout << "   Path: " << path << "\n";
  my_string commandLine = readRunFileLine(file);
  std::cout << "   Command line options: " << commandLine << "\n";
  file.close();
  // An empty first line stops the run before any change of directory.
  if (path.empty()) {
    std::cerr << "  No path specified in file \"" << kRunFileName << "\""
              << "\n";
    options.printUsage();
    return false;
  }
  // The run then works from that directory, before its options are parsed.
  if (chdir(path.c_str()) != 0) {
    std::cerr << "\nUnable to find path \n"
              << path << " \n specified in file \"" << kRunFileName << "\""
              << "\n";
    return false;
  }
  if (!assignNewCmdLine(commandLine, argc, argv, newArg)) {
    options.printUsage();
    return false;
  }
  return true;
}
