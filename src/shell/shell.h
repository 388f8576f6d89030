// SPDX-License-Identifier: GPL-3.0-or-later
// The game shell, the top of the program: start-up, the frame loop, the
// frame-rate readout, the reset of every global and the state dump. Nothing
// in the game includes it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/frame_count.h"
#include "core/keys.h"
#include "core/palette.h"
#include "core/scene.h"

extern int FrameMillis[60];
extern int LastMillis;
extern int AverageMillis;

// Start-up and shutdown: 0 after a normal run, -1 when the library fails.
int GameMain();

void RunGame();
// The web build in a page: RunGame hands the frames to the browser's frame
// callback and returns to the browser at once, unwinding GameMain; when the
// game ends, afterGame runs in place of the code after GameMain.
void DriveFramesFromBrowser(void (*afterGame)());
// True when RunGame has handed the frames over rather than loop itself.
bool HandFramesToBrowser();
// Whether the page's browser asks for less motion (the visitor's system
// setting); false outside a browser.
bool BrowserAsksForLessMotion();
// Also keeps the last 60 frame times it averages, a frame each call.
void DrawFrameRate();

// One-time set-up of RunGame (palette, fonts, assets, key arrays, carousel).
void SetUpGame();
// Steps 2-10 of the frame loop: false once the game has ended.
bool RunFrame();

// The keyboard layout: named (one of kKeyboardLayoutNames; false for any
// other name), or null to read the system's when askSystem, else US. Set
// before GameMain; a settings file's layout is given here too.
bool ChooseKeyboardLayout(const char* name, bool askSystem);
// Labels and keys of the letter table from the chosen layout.
void ApplyKeyboardLayout();
// "INDEX LABEL KEY" for the 26 entries, KEY named as in a keys file.
void PrintLayoutTable(std::FILE* out);
// Applies the system's layout again once it has announced a change.
void FollowKeyboardLayout();
// Back to no choice and the US letter table, as at program start.
void ResetLayoutChoice();
// The typing attempt ends when the stage is left (checked after each
// scene), or with the game.
void EndAttemptIfStageLeft();
void EndOpenAttempt();

// Frames that stand still over the game: the pause (the window lost the
// focus, or the Pause key) and the help screen (F1, or the first start).
// Allowed only in a window with the game's own screens (not headless, not
// --classic); a held frame advances nothing of the game.
extern bool HoldsAllowed;
// Show the help screen before the first frame (no settings file yet).
extern bool HelpAtStart;
enum HoldStep { HOLD_STEP_RUN, HOLD_STEP_STILL, HOLD_STEP_QUIT };
// Called at the top of each frame: whether the game runs this frame, stands
// still (drawn and presented by the caller) or is asked to quit (F12).
HoldStep StepHold();
// Whether the help screen has been shown this run.
bool HelpShown();
void ResetHoldState();

// Resets every global of the game to its program-start value, so tests and
// repeated runs in one process start alike. Each folder resets its own.
void ResetGameState();

// Writes the game state as the JSON object the harness dumps, whole or not
// at all; false (with the reason, if asked) when it could not be written.
bool WriteStateDump(const char* path, std::string* reason = nullptr);
