// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <initializer_list>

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

void DrawGaugeMarks(int left, int top, int bottom) {
  DrawBarMark(left + ScreenCoordinate(Player.Gauge /
                                      static_cast<double>(GAUGE_CEILING) * 100),
              top, bottom);
  // Where the gauge holds enough for the special.
  DrawBarMark(left + SPECIAL_COST * 100 / GAUGE_CEILING, top, bottom);
}

void DrawDrillMark() {
  if (DrillOn == 0) return;
  const char* mark = GameText(TEXT_DRILL_MARK);
  const int width = MeasureText(mark, GameTextLength(TEXT_DRILL_MARK), 0);
  DrawText(SCREEN_WIDTH - 8 - width, 4, mark, Orange, NearBlack);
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
  WarmGaugeFigures();
  DrawTextFormat(270, 255, NearBlack, "%d", Player.Gauge);
  DrawGaugeMarks(270, 255, 270);

  // Acts while held, not only on the frame it goes down.
  if (KeysNow[KEY_ESCAPE] != 0) ReturnToTitle();
}

int GaugeFiguresWarm;

void WarmGaugeFigures() {
  if (GaugeFiguresWarm != 0) return;
  GaugeFiguresWarm = 1;
  // The gauge moves by whole hits and specials from its start.
  static_assert(GAUGE_START % GAUGE_PER_HIT == 0 &&
                    SPECIAL_COST % GAUGE_PER_HIT == 0 &&
                    GAUGE_CEILING % GAUGE_PER_HIT == 0,
                "the gauge's values are not all steps of a hit");
  char figure[8];
  for (int gauge = 0; gauge <= GAUGE_CEILING; gauge += GAUGE_PER_HIT) {
    // As DrawTextFormat draws them: the march's and the boss fight's.
    for (const char* format : {"%d", "%3d"}) {
      std::snprintf(figure, sizeof figure, format, gauge);
      DrawText(0, -64, figure, NearBlack, MakeColor(0, 0, 0));
    }
  }
}
