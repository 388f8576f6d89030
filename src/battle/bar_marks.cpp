// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "battle/battle.h"
#include "core/palette.h"
#include "platform/platform.h"
#include "results/panel_text.h"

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

// Digit by digit, as the results panel writes its figures: the lives fall by
// every hit, and a figure drawn whole would be a new text at each value.
void DrawBarNumber(int x, int y, int value, bool rightAligned) {
  if (BarMarks == 0) return;
  WarmPieces(White);
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  if (rightAligned) {
    for (const char* c = text; *c != '\0'; ++c) x -= MeasureText(c, 1, 0);
  }
  DrawPieces(x, y, text, White);
}
