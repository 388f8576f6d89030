// SPDX-License-Identifier: GPL-3.0-or-later
// The one-copy lock: a second copy of the game started by the same user is
// refused while the first runs. It is an flock on a file in a folder private
// to the user, so a run that died frees it and other users never meet it.
// Where no private folder can be had the game plays without the lock: a
// missing lock must never keep a player out.
#pragma once

#include <string>

enum class CopyLock {
  kTaken,         // fd holds the lock until it is closed
  kAnotherCopy,   // another copy holds it: do not start
  kNotAvailable,  // no lock could be made; message says why
};

// Takes the lock named name (a file name without folders). The folder is
// $XDG_RUNTIME_DIR when it is a folder of this user's that only they can
// write; otherwise $TMPDIR/sorvelin-UID (TMPDIR defaulting to /tmp),
// created private, and refused if it belongs to someone else or others may
// write into it. message is one line for the player when not kTaken.
// holder, when given, gets the process id the holder wrote into the lock
// file, so a refused copy can ask it to come to the front; 0 unless that
// process is this game and has the lock file open.
CopyLock TakeCopyLock(const std::string& name, int& fd, std::string& message,
                      long* holder = nullptr);

// Is process pid another run of this same program, with lockFile's file
// open? Read from /proc; false when it cannot be told.
bool HolderIsThisGame(long pid, int lockFile);
