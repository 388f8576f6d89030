// SPDX-License-Identifier: GPL-3.0-or-later
// The help screen: a still of the first stage's march, drawn from the
// Material alone (nothing of the game's state is read or moved), with
// labelled arrows to what a new player must read, and the keys below.
#include "assets/assets.h"
#include "core/letters.h"
#include "core/palette.h"
#include "core/rules.h"
#include "core/texts.h"
#include "help/help.h"
#include "platform/platform.h"

namespace {

constexpr int kGround = 304;
// Where the still puts what the arrows point at (the march's own places).
constexpr int kLifeBarX = 64, kLifeBarY = 255;
constexpr int kGaugeX = 270, kGaugeY = 255;
constexpr int kLetterY = 228;
constexpr int kBossX = 470;
constexpr int kBossBarY = 255;
constexpr int kStillGauge = 120;  // a gauge that can fire, as the label says

int LabelColour() { return MakeColor(255, 230, 120); }

int TextWidth(int id) {
  return MeasureText(GameText(id), GameTextLength(id), 0);
}

// A label in a dark box; returns the box's centre x.
void DrawLabel(int x, int y, int id) {
  const int w = TextWidth(id);
  DrawRect(x - 4, y - 3, x + w + 4, y + 19, MakeColor(16, 16, 32), 1);
  DrawRect(x - 4, y - 3, x + w + 4, y + 19, LabelColour(), 0);
  DrawText(x, y, GameText(id), White, NearBlack);
}

// A two-pixel shaft from (x, from) to (x, to) with a head at to.
void DrawArrow(int x, int from, int to) {
  const int colour = LabelColour();
  const bool down = to > from;
  const int top = down ? from : to;
  const int bottom = down ? to : from;
  DrawRect(x - 1, top, x + 1, bottom, colour, 1);
  for (int i = 0; i < 6; ++i) {
    const int y = down ? to - i : to + i;
    DrawRect(x - i - 1, y, x + i + 1, y + 1, colour, 1);
  }
}

void DrawStill() {
  DrawImage(0, 0, StageBackdrops[0], 0);
  for (int x = 0; x <= SCREEN_WIDTH; x += 32)
    DrawImage(x, kGround, GroundTile, 0);
  DrawImageMirrored(64, 168, ReadyFrames[0], 1);
  // Three of the stage's enemies on their way in.
  const int at[3] = {240, 320, 390};
  for (int i = 0; i < 3; ++i) {
    int w = 0, h = 0;
    QueryImageSize(EnemyImages[i], &w, &h);
    DrawImage(at[i], kGround - h, EnemyImages[i], 1);
  }
  int bw = 0, bh = 0;
  QueryImageSize(BossImages[0], &bw, &bh);
  DrawImage(kBossX, kGround - bh, BossImages[0], 1);

  // The bars as the fight draws them: the player's full, the gauge able
  // to fire, the boss's half gone.
  DrawRect(kLifeBarX, kLifeBarY, kLifeBarX + 100, kLifeBarY + 12, Orange, 1);
  DrawRect(kLifeBarX, kLifeBarY, kLifeBarX + 100, kLifeBarY + 12, Yellow, 1);
  DrawRect(kGaugeX, kGaugeY, kGaugeX + 100, kGaugeY + 15, Orange, 1);
  DrawRect(kGaugeX, kGaugeY, kGaugeX + kStillGauge / 3, kGaugeY + 15, Green, 1);
  DrawTextFormat(kGaugeX, kGaugeY, NearBlack, "%d", kStillGauge);
  DrawRect(kBossX, kBossBarY, kBossX + 100, kBossBarY + 2, Orange, 1);
  DrawRect(kBossX, kBossBarY, kBossX + 50, kBossBarY + 2, Blue, 1);

  const char* letter = Letters[0].Text;
  const int w = MeasureTextWithFont(letter, 1, SmallFont, 0);
  DrawTextWithFont((SCREEN_WIDTH - w) >> 1, kLetterY, letter, White, SmallFont,
                   0, 0);
}

}  // namespace

void DrawHelpScreen() {
  ClearDrawTarget();
  DrawStill();

  const int heading = TEXT_HELP_HEADING;
  const int hw = MeasureTextWithFont(GameText(heading), GameTextLength(heading),
                                     SmallFont, 0);
  DrawTextWithFont((SCREEN_WIDTH - hw) >> 1, 8, GameText(heading), White,
                   SmallFont, NearBlack, 0);

  // Above the ground: the letter and the boss's life.
  const int letterLabel = (SCREEN_WIDTH - TextWidth(TEXT_HELP_LETTER)) / 2;
  DrawLabel(letterLabel, 150, TEXT_HELP_LETTER);
  DrawArrow(320, 172, kLetterY - 2);
  const int bossLabel = 630 - TextWidth(TEXT_HELP_BOSS_LIFE);
  DrawLabel(bossLabel, 50, TEXT_HELP_BOSS_LIFE);
  DrawArrow(kBossX + 25, 72, kBossBarY - 2);

  // The panel: life and gauge point up, then the keys.
  DrawRect(0, kGround + 8, SCREEN_WIDTH, SCREEN_HEIGHT, MakeColor(8, 8, 20), 1);
  DrawLabel(12, 330, TEXT_HELP_LIFE);
  DrawArrow(kLifeBarX + 50, 326, kLifeBarY + 14);
  const int gaugeLabel = SCREEN_WIDTH - 12 - TextWidth(TEXT_HELP_GAUGE);
  DrawLabel(gaugeLabel, 362, TEXT_HELP_GAUGE);
  DrawText(gaugeLabel, 384, GameText(TEXT_HELP_GAUGE_SPECIAL), White,
           NearBlack);
  DrawArrow(kGaugeX + 50, 358, kGaugeY + 17);

  DrawText(12, 404, GameText(TEXT_HELP_TITLE_KEYS), White, NearBlack);
  DrawText(12, 422, GameText(TEXT_HELP_PLAY_KEYS), White, NearBlack);
  DrawText(12, 440, GameText(TEXT_HELP_SOUND_KEYS), White, NearBlack);
  const int cw = TextWidth(TEXT_HELP_CLOSE);
  DrawText(SCREEN_WIDTH - 8 - cw, 460, GameText(TEXT_HELP_CLOSE), LabelColour(),
           NearBlack);
}
