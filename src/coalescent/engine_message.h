// The engine's messages on the error stream.  Genealogies run in worker threads, so
// every message goes through the one process-wide critical section of the threading
// runtime: lines of different threads never interleave.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Writes text, as it is, to the error stream inside the critical section.  Must not be
// called from inside that section (it is not re-entrant).
void writeEngineMessage(const std::string& text);
// The same on the console (standard output).
void writeConsoleMessage(const std::string& text);

// The parts as one text, each written as a stream writes it.
template <class... Parts>
std::string messageText(const Parts&... parts) {
  std::ostringstream text;
  (text << ... << parts);
  return text.str();
}

// The parts, then a line end, as one message.
template <class... Parts>
void writeEngineLine(const Parts&... parts) {
  writeEngineMessage(messageText(parts..., '\n'));
}

// Messages counted rather than written: each distinct text once, with the number of
// times it came, in the order they first came.  add() may be called from any thread
// (not from inside the critical section).
class TMessageTally {
 public:
  void add(const std::string& text);
  bool empty() const { return entries.empty(); }
  // `title` on a line, then each text after its count ("   12 x text"), on the error
  // stream; the tally is then empty.
  void writeAndClear(const std::string& title);

  std::vector<std::pair<std::string, int>> entries;
};
