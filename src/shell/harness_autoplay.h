// SPDX-License-Identifier: GPL-3.0-or-later
// A player that plays the game for tests and benchmarks: it reads the shown
// letter and presses it at a set pace, fires the special when it can, and
// walks through the menu, STAGE CLEAR and the ending. Only --autoplay turns it
// on.
#pragma once

#include <cstdint>

struct AutoplaySettings {
  int pressEvery = 6;      // frames between presses of the shown letter
  bool startOver = false;  // after the ending, play again instead of EXIT
  bool loseBoss = false;   // never strike a boss: every fight ends GAME OVER
  int missEvery = 0;       // every Nth letter press hits a wrong key (0 none)
};

void ConfigureAutoplay(const AutoplaySettings& settings);
// A KeySource for the platform: the keys the autoplay holds at this read.
void AutoplayKeys(unsigned char* keys, std::uint32_t readIndex);
