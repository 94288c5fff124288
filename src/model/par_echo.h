// TParEcho: where the echo of a parameter file goes while it is read: the console
// (when consoleOutput is set) and the simulation-conditions file (when requested).
#pragma once

#include <ostream>

struct TParEcho {
  std::ostream* console = nullptr;
  std::ostream* file = nullptr;

  // Calls write(stream, toFile) for each destination, the console first.
  template <class F>
  void write(F&& writeTo) const {
    if (console) writeTo(*console, false);
    if (file) writeTo(*file, true);
  }
};
