// AnyOption: turns the argument vector into named option values (long names such as
// --numsims, letters such as -n, flag groups such as -dq) for the driver to query.
#pragma once

#include <string>
#include <vector>

class AnyOption {
 public:
  AnyOption();

  // Registration: a value-taking option or a flag, by long name and optional letter.
  void setOption(const char* name);
  void setOption(const char* name, char letter);
  void setFlag(const char* name);
  void setFlag(const char* name, char letter);
  void addUsage(const char* line);

  void processCommandArgs(int argc, char** argv);
  bool hasOptions() const { return hasOptionsMark; }

  // Value text of the option, or nullptr when it was not seen or is not registered;
  // a flag that was seen reads "true".
  const char* getValue(const char* name) const;
  const char* getValue(char letter) const;
  bool getFlag(const char* name) const;
  bool getFlag(char letter) const;

  // Prints the usage lines on standard output the first time only.
  void printUsage();

  struct TEntry {
    std::string name;  // long name, or the single letter
    bool isFlag = false;
    int slot = 0;
  };

  std::vector<TEntry> longNames;
  std::vector<TEntry> letters;
  // One text per registration; unset until the option is seen.
  std::vector<std::string> values;
  std::vector<bool> valueSet;
  std::vector<std::string> usageLines;
  std::vector<std::string> plainArguments;  // collected, never read by the driver
  int argCount = 0;
  char** argVector = nullptr;
  bool hasOptionsMark = false;
  bool verbose = false;      // never turned on: unknown options stay silent
  bool autoUsage = false;    // never turned on
  bool usagePending = true;  // cleared by the first printing

  // --- internals ------------------------------------------------------------
 private:
  void registerEntry(const char* name, char letter, bool hasLetter, bool isFlag);
  const TEntry* findLong(const std::string& name) const;
  const TEntry* findLetter(char letter) const;
  void store(const TEntry& entry, const char* text);
  int parseLongOption(int index, int argc, char** argv);
  int parseLetterGroup(int index, int argc, char** argv);
};
