// Small helpers shared by the readers and the driver: integer checks, number
// conversion and directory handling.
#pragma once

#include "foundation/my_string.h"

// True when text starts with +, - or a digit and is entirely a base-10 integer.
bool isInteger(const char* text);
inline bool isInteger(const my_string& text) {
  return isInteger(text.c_str());
}

// Creates a directory (mode 0755) at path when nothing exists there; errors are ignored.
void makeDir(const char* path);
// True when path exists and is a directory.
bool checkDirExist(const char* path);

// Longest numeric prefix of text as a double; throws TException(context, 1) when
// the value overflows the largest finite double.
double convert_string_to_double(const my_string& text, const my_string& context);
