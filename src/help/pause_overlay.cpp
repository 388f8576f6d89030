// SPDX-License-Identifier: GPL-3.0-or-later
// The pause's overlay: a box in the sky over the picture that stands still,
// as the page shows its own over the canvas; the fight below stays in view.
#include "assets/assets.h"
#include "core/palette.h"
#include "core/rules.h"
#include "core/texts.h"
#include "help/help.h"
#include "platform/platform.h"

namespace {
constexpr int kLeft = 140, kTop = 96, kRight = 500, kBottom = 176;
}  // namespace

void DrawPauseOverlay() {
  const int gold = MakeColor(255, 230, 120);
  DrawRect(kLeft, kTop, kRight, kBottom, gold, 1);
  DrawRect(kLeft + 2, kTop + 2, kRight - 2, kBottom - 2, MakeColor(8, 8, 20),
           1);
  const int paused = MeasureTextWithFont(
      GameText(TEXT_PAUSED), GameTextLength(TEXT_PAUSED), SmallFont, 0);
  DrawTextWithFont((SCREEN_WIDTH - paused) >> 1, kTop + 14,
                   GameText(TEXT_PAUSED), White, SmallFont, NearBlack, 0);
  const int goOn = MeasureText(GameText(TEXT_PAUSE_GO_ON),
                               GameTextLength(TEXT_PAUSE_GO_ON), 0);
  DrawText((SCREEN_WIDTH - goOn) >> 1, kTop + 50, GameText(TEXT_PAUSE_GO_ON),
           White, NearBlack);
}
