// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t gStopSignal = 0;

// A stop normally ends the run within a frame or two, the record written;
// this long is only reached when the game is held inside a library call that
// never returns (a frozen display server, a bus that never answers), where
// the frame loop cannot see the request at all.
constexpr unsigned kStopGraceSeconds = 10;

// Only the note is made here; everything else happens in the frame loop,
// unless it has not happened when the grace runs out.
void NoteStop(int number) {
  if (gStopSignal != 0) return;
  gStopSignal = number;
  alarm(kStopGraceSeconds);
}

// Every file is written through a temporary and a rename, so ending here
// leaves each one as it was or whole.
void EndStuckRun(int) {
  static const char kLine[] =
      "sorvelin: the game did not end after a stop signal; ending it now\n";
  ssize_t ignored = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  (void)ignored;
  _exit(128 + gStopSignal);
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
  struct sigaction stuck {};
  stuck.sa_handler = EndStuckRun;
  sigemptyset(&stuck.sa_mask);
  sigaction(SIGALRM, &stuck, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

int StopSignal() { return gStopSignal; }
