// SPDX-License-Identifier: GPL-3.0-or-later
// The keys file: a scripted keyboard for reproducible runs, and the format
// the recorder writes.
//
//   FRAME down KEY | FRAME up KEY | FRAME tap KEY | seed N
//
// '#' starts a comment; blank lines are ignored. FRAME counts keyboard reads
// from 0. KEY is A-Z, 0-9, SPACE, ESCAPE, ENTER, F1-F12, UP, DOWN, LEFT,
// RIGHT or 0xNN (a DirectInput scan code). Letters name positions, as a US
// keyboard labels them, whatever the layout. A tap is down at FRAME and up at
// FRAME + 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KeyEvent {
  std::uint32_t frame = 0;
  unsigned char code = 0;
  bool down = false;
};

struct KeyScript {
  std::vector<KeyEvent> events;  // in the order they apply
  bool haveSeed = false;
  std::uint32_t seed = 0;
};

// Parses one line into script (appending events, or setting the seed).
// Returns false with a reason in error for a line that is not understood.
bool ParseKeyScriptLine(const std::string& line, KeyScript& script,
                        std::string& error);

// Parses a whole text; on failure error reads "LINE: reason".
bool ParseKeyScriptText(const std::string& text, KeyScript& script,
                        std::string& error);

// Reads and parses a file; error names the file (and line) on failure.
bool LoadKeyScript(const std::string& path, KeyScript& script,
                   std::string& error);

// Applies every event up to and including frame, starting at next; state is
// the 256-entry key state.
void ApplyKeyScript(const KeyScript& script, std::uint32_t frame,
                    std::size_t& next, unsigned char* state);

// The name a key has in the file ("A", "SPACE", "0x1C"), into out (8 bytes).
void KeyScriptName(unsigned char code, char* out);

// The DirectInput code of a key name, or -1.
int KeyScriptCode(const std::string& name);
