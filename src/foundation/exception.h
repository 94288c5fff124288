// TException: the one exception of the system, thrown by the readers of parameter
// definitions and caught by their callers, which report their own message.
#pragma once

#include "foundation/my_string.h"

enum EXCEPTION { WARNING_EXCEPTION = 0, ERROR_EXCEPTION = 1, FATAL_EXCEPTION = 2 };

class TException {
 public:
  TException(const my_string& text, EXCEPTION level) : message(text), severity(level) {}
  TException(const char* text, int level)
      : message(text), severity(static_cast<EXCEPTION>(level)) {}

  my_string message;
  EXCEPTION severity;
};
