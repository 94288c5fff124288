// Stop requests of the user: SIGINT (Ctrl-C) and SIGTERM.  The handler only records the
// signal; the run looks at it at its safe points (before each simulation, between the
// chromosomes of a batch, around each likelihood of a search), finishes or removes what
// it was writing, and ends with status 128 + the signal number.  A second signal ends
// the process at once.
#pragma once

// Installs the handlers for SIGINT and SIGTERM (once per run, before any thread starts).
void installInterruptionHandlers();

// The signal received since the handlers were installed, 0 when none.
int interruptionSignal();
inline bool interruptionRequested() {
  return interruptionSignal() != 0;
}

// "SIGINT" or "SIGTERM" (the number otherwise).
const char* interruptionSignalName(int signal);
