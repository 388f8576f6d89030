// SPDX-License-Identifier: GPL-3.0-or-later
// Signals that ask the game to stop (TERM, INT, HUP, QUIT) end the run the
// way closing the window does: the frame loop sees the request at the next
// frame, so the record is completed and the state dump written, and the
// exit status then tells which signal it was (128 + its number). A run the
// frame loop cannot end, because a library call holds it, is ended ten
// seconds after the signal with the same status.
#pragma once

// Installs the handlers (and SIGALRM's, for that grace), before the library
// starts (SDL only installs its own where none is set). SIGPIPE is ignored, so
// a closed pipe is a failed write, and so is SIGXFSZ, so a file-size limit is
// one too.
void CatchStopSignals();

// The number of the first stop signal received, or 0.
int StopSignal();
