// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "battle/battle.h"
#include "core/palette.h"
#include "platform/platform.h"

int BarMarks;

namespace {

// Stands two pixels over and under the bar, so it reads as a mark on it
// rather than as a part of the fill.
constexpr int kMarkReach = 2;

}  // namespace

void DrawBarMark(int x, int top, int bottom) {
  if (BarMarks == 0) return;
  DrawRect(x - 1, top - kMarkReach, x + 1, bottom + kMarkReach, NearBlack, 1);
}

void DrawBarNumber(int x, int y, int value, bool rightAligned) {
  if (BarMarks == 0) return;
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%d", value);
  if (rightAligned) x -= MeasureText(text, length, 0);
  DrawText(x, y, text, White, NearBlack);
}
