/*
 * Parses the argument vector into one value slot per registered option. Each registration adds a
 * value slot, an unset mark and a long-name entry, plus a letter entry when a letter is given;
 * both entries point at the same slot, so either spelling reads the same value. processCommandArgs
 * sends "--" words to the long-name parser and other "-" words to the letter-group parser. Each
 * parser returns the last index it used, so a value taken from the next argument is skipped.
 * Arguments that cannot be used are recorded in ignoredArguments and parsing goes on. Options must
 * be registered before processCommandArgs runs, and a repeated option keeps its last value.
 */
#include "driver/any_option.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <utility>

namespace {

constexpr const char* kLongPrefix = "--";
constexpr char kLetterPrefix = '-';
constexpr char kValueSeparator = '=';
// Only initial capacities: the vectors grow past them as more options or usage lines are
// registered.
constexpr std::size_t kInitialRoom = 10;
constexpr std::size_t kInitialUsageRoom = 3;

}  // namespace

// A failed reservation ends the process with exit code 1 instead of throwing to the caller.
AnyOption::AnyOption() {
  try {
    longNames.reserve(kInitialRoom);
    letters.reserve(kInitialRoom);
    values.reserve(kInitialRoom);
    usageLines.reserve(kInitialUsageRoom);
  } catch (const std::bad_alloc&) {
    std::cerr << "OPTIONS ERROR : Failed allocating memory\n"
              << "Exiting." << std::flush;
    std::exit(1);
  }
}

void AnyOption::setOption(const char* name) {
  registerEntry(name, 0, false, false);
}
void AnyOption::setOption(const char* name, char letter) {
  registerEntry(name, letter, true, false);
}
void AnyOption::setFlag(const char* name) {
  registerEntry(name, 0, false, true);
}
void AnyOption::setFlag(const char* name, char letter) {
  registerEntry(name, letter, true, true);
}

void AnyOption::registerEntry(const char* name, char letter, bool hasLetter, bool isFlag) {
  // The slot indexes values and valueSet together, which keeps the two vectors the same length.
  int slot = static_cast<int>(values.size());
  values.emplace_back();
  valueSet.push_back(false);
  longNames.push_back(TEntry{name, isFlag, slot});
  // A letter entry's name is a one-character string, which findLetter compares through name[0].
  if (hasLetter) letters.push_back(TEntry{std::string(1, letter), isFlag, slot});
}

void AnyOption::addUsage(const char* line) {
  try {
    usageLines.emplace_back(line);
  } catch (const std::bad_alloc&) {
    std::cout << "OPTIONS ERROR : Failed allocating extra memory "
              << "While adding the usage/help  : \"" << line << "\""
              << "Exiting." << std::flush;
    std::exit(1);
  }
}

// Linear search that returns the first match, so when a name is registered twice the earlier
// registration is the one used.
const AnyOption::TEntry* AnyOption::findLong(const std::string& name) const {
  for (const TEntry& e : longNames)
    if (e.name == name) return &e;
  return nullptr;
}

const AnyOption::TEntry* AnyOption::findLetter(char letter) const {
  for (const TEntry& e : letters)
    if (e.name[0] == letter) return &e;
  return nullptr;
}

void AnyOption::store(const TEntry& entry, const char* text) {
  // A flag always stores "true" and ignores text, which callers pass as nullptr; a value option
  // needs text that is not null.
  values[static_cast<std::size_t>(entry.slot)] = entry.isFlag ? "true" : text;
  valueSet[static_cast<std::size_t>(entry.slot)] = true;
}

void AnyOption::processCommandArgs(int argc, char** argv) {
  argCount = argc;
  argVector = argv;
  // True when there is any word after the program name, even if every word ends up ignored.
  hasOptionsMark = argc > 1;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // The "--" test comes first because "--name" also starts with '-'.
    if (std::strncmp(arg, kLongPrefix, 2) == 0)
      i = parseLongOption(i, argc, argv);
    else if (arg[0] == kLetterPrefix)
      i = parseLetterGroup(i, argc, argv);
    else
      ignore(TIgnoredArgument::TReason::strayWord, arg);
  }
}

void AnyOption::ignore(TIgnoredArgument::TReason reason, const char* argument, std::string detail) {
  ignoredArguments.push_back(TIgnoredArgument{reason, argument, std::move(detail)});
}

std::string AnyOption::ignoredWarning(const TIgnoredArgument& ignored) {
  const std::string quotedArgument = "\"" + ignored.argument + "\"";
  switch (ignored.reason) {
    case TIgnoredArgument::TReason::unknownOption:
      return "Warning: unknown option " + quotedArgument + " ignored";
    case TIgnoredArgument::TReason::unknownLetters:
      return std::string("Warning: unknown option ") +
             (ignored.detail.size() > 1 ? "letters \"" : "letter \"") + ignored.detail + "\" in " +
             quotedArgument + " ignored";
    case TIgnoredArgument::TReason::strayWord:
      return "Warning: argument " + quotedArgument + " ignored: it is the value of no option";
    case TIgnoredArgument::TReason::missingValue:
      return "Warning: option \"" + ignored.detail + "\" ignored: no value follows it";
  }
  return {};
}

// Returns the index of the last argument consumed.
int AnyOption::parseLongOption(int index, int argc, char** argv) {
  std::string name = argv[index] + 2;
  std::size_t separator = name.find(kValueSeparator);
  // Requiring separator > 0 means "--=x" is not split; it is looked up whole as the name "=x" and
  // ignored. For "--seed=5", "seed" is looked up and "5" is stored.
  if (separator != std::string::npos && separator > 0) {
    const TEntry* entry = findLong(name.substr(0, separator));
    if (entry)
      store(*entry, name.c_str() + separator + 1);
    else
      ignore(TIgnoredArgument::TReason::unknownOption, argv[index]);
    return index;
  }
  const TEntry* entry = findLong(name);
  if (!entry) {
    ignore(TIgnoredArgument::TReason::unknownOption, argv[index]);
    return index;
  }
  if (entry->isFlag) {
    store(*entry, nullptr);
    return index;
  }
  // The next argument is taken as the value even when it starts with '-': "--numsims -n" stores
  // "-n".
  if (index + 1 < argc) {
    store(*entry, argv[index + 1]);
    return index + 1;
  }
  ignore(TIgnoredArgument::TReason::missingValue, argv[index], argv[index]);
  return index;
}

int AnyOption::parseLetterGroup(int index, int argc, char** argv) {
  const char* group = argv[index] + 1;
  std::string unknown;
  int last = index;
  bool used = false;
  // Trace of "-dqn5" with flags d and q and value letter n: d and q store "true", then n takes the
  // glued "5" and the scan stops, so characters after a value letter are never looked up as
  // letters.
  for (std::size_t k = 0; group[k] != '\0'; ++k) {
    const TEntry* entry = findLetter(group[k]);
    if (!entry) {
      unknown.push_back(group[k]);
      continue;
    }
    used = true;
    if (entry->isFlag) {
      store(*entry, nullptr);
      continue;
    }
    // A value letter ends the scan: the value is glued to it or is the next argument.
    if (group[k + 1] != '\0') {
      const char* rest = group + k + 1;
      while (*rest == ' ' || *rest == kValueSeparator) ++rest;
      store(*entry, rest);
    } else if (index + 1 < argc) {
      store(*entry, argv[index + 1]);
      last = index + 1;
    } else {
      ignore(TIgnoredArgument::TReason::missingValue, argv[index], std::string("-") + group[k]);
    }
    break;
  }
  // The whole argument is reported as unknown only when none of its letters matched; otherwise
  // only the unmatched letters are listed.
  if (!used)
    ignore(TIgnoredArgument::TReason::unknownOption, argv[index]);
  else if (!unknown.empty())
    ignore(TIgnoredArgument::TReason::unknownLetters, argv[index], unknown);
  return last;
}

// The pointer refers to the stored string and stays valid until that slot is written again.
const char* AnyOption::getValue(const char* name) const {
  const TEntry* entry = findLong(name);
  if (!entry || !valueSet[static_cast<std::size_t>(entry->slot)]) return nullptr;
  return values[static_cast<std::size_t>(entry->slot)].c_str();
}

const char* AnyOption::getValue(char letter) const {
  const TEntry* entry = findLetter(letter);
  if (!entry || !valueSet[static_cast<std::size_t>(entry->slot)]) return nullptr;
  return values[static_cast<std::size_t>(entry->slot)].c_str();
}

bool AnyOption::getFlag(const char* name) const {
  const char* v = getValue(name);
  // Any option whose text is exactly "true" reads as set, including a value option that was given
  // the word "true".
  return v && std::strcmp(v, "true") == 0;
}

bool AnyOption::getFlag(char letter) const {
  const char* v = getValue(letter);
  return v && std::strcmp(v, "true") == 0;
}

void AnyOption::printUsage() {
  // usagePending makes repeated calls print nothing after the first.
  if (!usagePending) return;
  usagePending = false;
  std::cout << "\n";
  for (const std::string& line : usageLines) std::cout << line << "\n";
  std::cout << "\n" << std::flush;
}
