// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stop_signals.h"

#include <signal.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t gStopSignal = 0;

// Only the note is made here; everything else happens in the frame loop.
void NoteStop(int number) {
  if (gStopSignal == 0) gStopSignal = number;
}

}  // namespace

void CatchStopSignals() {
  struct sigaction stop {};
  stop.sa_handler = NoteStop;
  sigemptyset(&stop.sa_mask);
  // Restarted, so that a write in progress when the signal comes finishes.
  stop.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    sigaction(number, &stop, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

int StopSignal() { return gStopSignal; }
