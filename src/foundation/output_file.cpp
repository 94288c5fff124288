/*
 * Ends output files with a check: the stream helpers flush before testing, so buffered data that
 * never reached the file counts as a failed write, and the raw writer uses POSIX calls with no
 * stream. Every failure is reported once on the error stream with the file name.
 */
#include "foundation/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace {

// The critical section keeps messages from parallel threads whole, and returning false lets
// callers write `ok || report(...)`.
bool report(const char* what, const std::string& name) {
#pragma omp critical
  std::cerr << "Unable to " << what << " output file " << name << std::endl;
  return false;
}

}  // namespace

bool flushOutputFile(std::ofstream& out, const std::string& name) {
  if (!out.is_open()) return report("open", name);
  out.flush();
  return out.good() || report("write", name);
}

bool closeOutputFile(std::ofstream& out, const std::string& name) {
  if (!out.is_open()) return report("open", name);
  out.flush();
  const bool written = out.good();
  out.close();
  return (written && !out.fail()) || report("write", name);
}

bool writeWholeOutputFile(const std::string& name, const std::string& text, bool append) {
  const int fd =
      ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666);
  if (fd < 0) return report("open", name);
  const char* data = text.data();
  std::size_t left = text.size();
  bool written = true;
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    // A write interrupted by a signal is retried; any other error, or a write of zero bytes, stops
    // the loop.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // Close always runs, so the descriptor is released, and its failure also counts as a failed
  // write.
  written = ::close(fd) == 0 && written;
  return written || report("write", name);
}
