#include "foundation/interruption.h"

#include <csignal>

namespace {

// Written by the signal handler, read by every thread: a lock-free atomic is the only
// state a handler may touch.
volatile std::sig_atomic_t receivedSignal = 0;

extern "C" void recordSignal(int signal) {
  receivedSignal = signal;
}

}  // namespace

void installInterruptionHandlers() {
  receivedSignal = 0;
  struct sigaction action {};
  action.sa_handler = recordSignal;
  sigemptyset(&action.sa_mask);
  // The handler is reset by its first call: a second Ctrl-C kills the run at once.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int interruptionSignal() {
  return receivedSignal;
}

const char* interruptionSignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}
