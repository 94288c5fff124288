/*
 * Helpers for checking and converting numbers and for handling directories; each stands alone and
 * shares no state.
 */
#include "foundation/utilities.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "foundation/exception.h"

bool isInteger(const char* text) {
  if (!text || !*text) return false;
  char first = text[0];
  // Testing the first character rejects leading whitespace, which strtoll would skip: " 12" is
  // false, "-7" is true.
  if (first != '+' && first != '-' && (first < '0' || first > '9')) return false;
  char* end = nullptr;
  errno = 0;
  std::strtoll(text, &end, 10);
  return end != text && *end == '\0';
}

void makeDir(const char* path) {
  struct stat info;
  // Anything already at path, even a plain file, is left as it is.
  if (stat(path, &info) != 0) mkdir(path, 0755);
}

bool checkDirExist(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool parseFiniteNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

double convert_string_to_double(const my_string& text, const my_string& context) {
  double value = std::strtod(text.c_str(), nullptr);
  // strtod gives an infinity on overflow, which is the only value above the largest finite double;
  // text with no number gives 0.
  if (std::fabs(value) > std::numeric_limits<double>::max())
    throw TException(context, ERROR_EXCEPTION);
  return value;
}
