// SPDX-License-Identifier: GPL-3.0-or-later
// A message box waits for a person, and a person may instead end the game
// (TERM, INT, HUP): the box is shown by a child process of its own, which
// the game can take away with it at once, and which goes when the game
// goes, however it goes. The child also reads its texts in UTF-8 whatever
// the locale, so the box is never blank under the POSIX one.
#pragma once

// Runs show(context) in a child process and waits for it. Its result
// (0-255), or kBoxStopped once a stop signal came (the child and every
// process it started are gone by then), or kBoxNoChild when no child could
// be made (the caller then shows the box itself).
constexpr int kBoxStopped = -1;
constexpr int kBoxNoChild = -2;
int ShowBoxInChild(int (*show)(void* context), void* context);
