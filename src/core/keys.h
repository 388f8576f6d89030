// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard as every scene reads it: one state per DirectInput scan code,
// with the frame a key went down marked apart from a key held.
#pragma once

// DirectInput scan codes the game reads by name.
constexpr int KEY_ESCAPE = 0x01;
constexpr int KEY_TAB = 0x0F;
constexpr int KEY_I = 0x17;
constexpr int KEY_K = 0x25;
constexpr int KEY_SPACE = 0x39;
constexpr int KEY_RETURN = 0x1C;
constexpr int KEY_UP = 0xC8;
constexpr int KEY_DOWN = 0xD0;
constexpr int KEY_F12 = 0x58;
constexpr int KEY_F1 = 0x3B;
constexpr int KEY_PAUSE = 0xC5;

// 0 up, 1 held, 2 went down this frame.
extern unsigned char KeysNow[256];
extern unsigned char KeysPrev[256];

// Edge marking of one keyboard read into KeysNow/KeysPrev.
void MarkKeyEdges();
