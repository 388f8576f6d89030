// SPDX-License-Identifier: GPL-3.0-or-later
// The frames that stand still: while one holds, no scene runs and the frame
// count stays, so the game's state is what it was when the hold began; the
// picture keeps the last frame with the overlay over it, or the help screen.
// The keys pressed meanwhile are read from the real keyboard and never reach
// the game: it goes on once every key is up again.
#include <cstdint>

#include "core/keys.h"
#include "help/help.h"
#include "platform/platform.h"
#include "shell/shell.h"

bool HoldsAllowed = false;
bool HelpAtStart = false;

namespace {

enum HoldKind {
  HOLD_NONE,
  HOLD_PAUSE,  // a play scene: the overlay, until a key or a click
  HOLD_HELP,   // the help screen, until a key or a click
  HOLD_QUIET,  // another scene in the background: still, until focused
};

HoldKind Holding = HOLD_NONE;
bool Drawn = false;
bool KeyPressed = false;
unsigned ClicksAtStart = 0;
// A key counts once it has been seen up: the one that began the hold, or
// one held meanwhile, does not end it.
bool Armed[256];
bool Shown = false;
// The frame a hold ended in: the key edges read before the hold are not
// read again then.
std::uint32_t EndedAt = UINT32_MAX;

bool PlayScene() { return Scene == SCENE_MARCH || Scene == SCENE_BOSS; }

HoldKind WantedHold() {
  if (!WindowHasFocus()) return PlayScene() ? HOLD_PAUSE : HOLD_QUIET;
  if (HelpAtStart) {
    HelpAtStart = false;
    return HOLD_HELP;
  }
  if (EndedAt == FrameCount) return HOLD_NONE;
  if (KeysNow[KEY_F1] == 2) return HOLD_HELP;
  if (KeysNow[KEY_PAUSE] == 2 && PlayScene()) return HOLD_PAUSE;
  return HOLD_NONE;
}

}  // namespace

bool HelpShown() { return Shown; }

void ResetHoldState() {
  HoldsAllowed = false;
  HelpAtStart = false;
  Holding = HOLD_NONE;
  Drawn = false;
  KeyPressed = false;
  ClicksAtStart = 0;
  for (bool& armed : Armed) armed = false;
  Shown = false;
  EndedAt = UINT32_MAX;
}

HoldStep StepHold() {
  if (!HoldsAllowed) return HOLD_STEP_RUN;
  if (Holding == HOLD_NONE) {
    Holding = WantedHold();
    if (Holding == HOLD_NONE) return HOLD_STEP_RUN;
    Drawn = false;
    KeyPressed = false;
    ClicksAtStart = MouseClicks();
    for (bool& armed : Armed) armed = false;
  }
  // Back in the foreground, the quiet hold ends before reading a key: the
  // one that may have come with the focus is the game's.
  if (Holding == HOLD_QUIET && WindowHasFocus()) {
    Holding = HOLD_NONE;
    EndedAt = FrameCount;
    return HOLD_STEP_RUN;
  }
  unsigned char keys[256];
  ReadKeyboard(keys);
  if (keys[KEY_F12] != 0) return HOLD_STEP_QUIT;
  bool anyDown = false;
  for (int i = 0; i < 256; ++i) {
    if (keys[i] == 0) {
      Armed[i] = true;
      continue;
    }
    anyDown = true;
    if (Armed[i]) KeyPressed = true;
  }
  const bool focused = WindowHasFocus();
  const bool over = Holding == HOLD_QUIET
                        ? focused
                        : focused && ((KeyPressed && !anyDown) ||
                                      MouseClicks() != ClicksAtStart);
  if (over) {
    Holding = HOLD_NONE;
    EndedAt = FrameCount;
    return HOLD_STEP_RUN;
  }
  if (!Drawn) {
    Drawn = true;
    if (Holding == HOLD_PAUSE) DrawPauseOverlay();
    if (Holding == HOLD_HELP) {
      DrawHelpScreen();
      Shown = true;
    }
  }
  return HOLD_STEP_STILL;
}
