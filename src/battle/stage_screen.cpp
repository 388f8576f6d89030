// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/assets.h"
#include "battle/battle.h"
#include "core/keys.h"
#include "core/palette.h"
#include "core/rules.h"
#include "core/scene.h"
#include "core/texts.h"
#include "drill/drill.h"
#include "platform/platform.h"

void DrawBackdrop() {
  DrawImage(0, 0, StageBackdrops[Stage], 0);
  DrawText(0, 440, GameText(TEXT_STAGE_CONTROLS), White, NearBlack);
  DrawText(0, 460, GameText(TEXT_STAGE_LEAVE), White, NearBlack);
  DrawPortrait();
  // 22 tiles of 32 pixels: with the scroll at most 30 pixels left they still
  // reach past the right edge.
  for (int offset = 0; offset <= 672; offset += 32) {
    DrawImage(offset + GroundScroll, 304, GroundTile, 0);
  }
  DrawKeyboardPicture(Stage);
  DrawDrillMark();
  // The ground walks with the enemies, 2 pixels a frame; in the fight it
  // stands still.
  if (Scene == SCENE_MARCH) {
    GroundScroll -= 2;
    if (GroundScroll <= -32) GroundScroll = 0;
  }
}

void DrawDrillMark() {
  if (DrillOn == 0) return;
  const char* mark = GameText(TEXT_DRILL_MARK);
  const int width = MeasureText(mark, GameTextLength(TEXT_DRILL_MARK), 0);
  DrawText(640 - 8 - width, 4, mark, Orange, NearBlack);
}

void UpdateMarchScene() {
  DrawBackdrop();
  DrawPlayerStatus();
  MarchEnemies();

  const char* letter = Letters[TargetIndex].Text;
  const int width = MeasureTextWithFont(letter, 1, SmallFont, 0);
  DrawTextWithFont((SCREEN_WIDTH - width) >> 1, 228, letter,
                   MakeColor(255, 255, 255), SmallFont, 0, 0);

  UpdatePose();
  // Every march frame is live, the one the boss arrives in too.
  WatchStrike();
  StrikeLetter();
  UpdateSpecial();

  DrawRect(270, 255, 370, 270, Orange, 1);
  DrawRect(270, 255,
           270 + static_cast<int>(Player.Gauge /
                                  static_cast<double>(GAUGE_CEILING) * 100),
           270, Green, 1);
  DrawTextFormat(270, 255, NearBlack, "%d", Player.Gauge);

  // Acts while held, not only on the frame it goes down.
  if (KeysNow[KEY_ESCAPE] != 0) ReturnToTitle();
}
