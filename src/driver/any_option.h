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
  int argCount = 0;
  char** argVector = nullptr;
  bool hasOptionsMark = false;
  bool usagePending = true;  // cleared by the first printing

  // An argument (or the unknown letters of a letter group) that the parser could not
  // use. The run goes on without it; the driver warns about each one.
  struct TIgnoredArgument {
    enum class TReason {
      unknownOption,   // "--name" or "-x" that no option has
      unknownLetters,  // letters of a group that no option has; the others were used
      strayWord,       // a word that is not the value of any option
      missingValue,    // a value option given as the last argument
    };
    TReason reason = TReason::unknownOption;
    std::string argument;  // as given
    std::string detail;    // the unknown letters, or the option lacking its value
  };
  std::vector<TIgnoredArgument> ignoredArguments;  // in command-line order

  // The warning line (without line end) about one ignored argument.
  static std::string ignoredWarning(const TIgnoredArgument& ignored);

  // --- internals ------------------------------------------------------------
 private:
  void registerEntry(const char* name, char letter, bool hasLetter, bool isFlag);
  const TEntry* findLong(const std::string& name) const;
  const TEntry* findLetter(char letter) const;
  void store(const TEntry& entry, const char* text);
  void ignore(TIgnoredArgument::TReason reason, const char* argument, std::string detail = {});
  int parseLongOption(int index, int argc, char** argv);
  int parseLetterGroup(int index, int argc, char** argv);
};
