// Checked ends of output streams: a write that did not reach its file (disk full, a
// read-only file, a device that refuses data) is reported naming the file, never
// passed over in silence.
#pragma once

#include <fstream>
#include <string>

// Flushes and closes `out`; true when it was open and every write, the flush and the
// close succeeded.  Otherwise writes "Unable to write output file <name>" (or "Unable
// to open output file <name>" when it never opened) on the error stream, inside the
// process-wide critical section, and returns false.
bool closeOutputFile(std::ofstream& out, const std::string& name);

// Writes `text` as the whole content of file `name` (after what it holds when `append`)
// with one open, one write and one close, no stream; false, with the same messages,
// when the file does not open or does not take all of it.
bool writeWholeOutputFile(const std::string& name, const std::string& text, bool append);

// Flushes `out`, which stays open, with the same check and message.
bool flushOutputFile(std::ofstream& out, const std::string& name);
