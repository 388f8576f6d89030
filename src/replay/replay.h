// SPDX-License-Identifier: GPL-3.0-or-later
// The game's keyboard, whatever the backend: the platform's real keyboard,
// a keys file played back, or a key source such as the autoplay; and the
// recorder, which writes what the game was given as a keys file. Every
// backend (SDL2, the null one, the recording fake) replays alike, because
// none of this is inside one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/harness.h"

// Fills the 256-entry key state for the read numbered readIndex (0 for the
// first read).
using KeySource = void (*)(unsigned char* keys, std::uint32_t readIndex);

struct ReplayOptions {
  std::string keysFile;           // keys script replacing the keyboard
  std::string recordFile;         // write the game's key changes here
  KeySource keySource = nullptr;  // overrides keyboard and script
};

// Reads the keys file and opens the record; false with the reason in error
// (which names the file, and the line of a bad script). Starts the read
// count again; later calls replace the options wholesale.
bool StartReplay(const ReplayOptions& options, std::string& error);

// A seed the keys file names is the run's seed unless one is already set,
// so that a recording replays with the chance it was made with.
void ApplyReplaySeed(PlatformOptions& platform);

// One read of the game's keyboard: 1 down, 0 up for each scan code. The
// platform's keyboard is read every time, so the window's events are
// handled, and then replaced by the script or the key source.
int ReadGameKeyboard(unsigned char* keys);

// Writes "# line" into the record, if there is one: what a replay needs to
// know besides the keys (the keyboard layout the letters followed).
void NoteInRecord(const char* line);

// Writes the record out whole (it goes to its file only now); false with
// the reason in error. Without a record it does nothing.
bool FinishReplay(std::string& error);
// Drops a record the run did not finish, leaving no file.
void AbandonReplay();

// The real keyboard again, no record, the read count at 0.
void ResetReplayState();
