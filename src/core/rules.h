// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers of the game's rules that more than one part of the program needs:
// the scenes that play by them, the built-in player that plays to them, and
// the tests.
#pragma once

// The visible screen.
constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

// Title menu items: the ring switch, the four stages, EXIT.
constexpr int MENU_RING_ITEM = 0;
constexpr int MENU_FIRST_STAGE_ITEM = 1;
constexpr int MENU_LAST_STAGE_ITEM = 4;
constexpr int MENU_EXIT_ITEM = 5;
constexpr int MENU_ITEMS = 6;
constexpr int STAGE_COUNT = 4;

// A marching enemy can be struck once its left edge is past the player's
// stand and on the screen: REACH_LEFT < x <= SCREEN_WIDTH.
constexpr double REACH_LEFT = 64.0;
inline bool InReach(double x) { return x > REACH_LEFT && x <= SCREEN_WIDTH; }

// The gauge: where a stage starts it, what each hit adds while it is below
// its ceiling, and what one special attack spends.
constexpr int GAUGE_START = 150;
constexpr int GAUGE_PER_HIT = 10;
constexpr int GAUGE_CEILING = 300;
constexpr int SPECIAL_COST = 100;
// What a boss loses to a letter strike and to the special attack.
constexpr int SLASH_DAMAGE = 100;
constexpr int SPECIAL_DAMAGE = 1000;
// Frames of the player's striking window before each boss attack.
constexpr int BOSS_WINDOW_FRAMES = 420;
// A beaten boss has left the screen once its top reaches the bottom edge;
// only then does SPACE leave STAGE CLEAR.
constexpr double BOSS_GONE_Y = SCREEN_HEIGHT;
// The ending's count at which its last caption shows and SPACE is heard.
constexpr int ENDING_LAST_FRAME = 1100;
