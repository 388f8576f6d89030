// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/palette.h"

#include "platform/platform.h"

int White, Orange, Yellow, Green, Blue, NearBlack;

// All six are 0 until this runs, so it comes before the first drawing that uses them.
void InitPalette() {
  White = MakeColor(255, 255, 255);
  Orange = MakeColor(255, 55, 0);
  Yellow = MakeColor(255, 255, 55);
  Green = MakeColor(55, 255, 55);
  Blue = MakeColor(55, 55, 255);
  NearBlack = MakeColor(10, 10, 10);
}
