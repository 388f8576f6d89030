// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/assets.h"
#include "battle/battle.h"
#include "boss/boss.h"
#include "core/keys.h"
#include "core/palette.h"
#include "core/rules.h"
#include "core/scene.h"
#include "core/texts.h"
#include "drill/drill.h"
#include "platform/platform.h"
#include "results/results.h"

namespace {

constexpr int kKillCap = 100;

void PlayOnce(int sound) { PlaySoundHandle(sound, 1, 1); }

void DrawCentredBigText(int text) {
  const int w =
      MeasureTextWithFont(GameText(text), GameTextLength(text), BigFont, 0);
  DrawTextWithFont((SCREEN_WIDTH - w) >> 1, 228, GameText(text),
                   MakeColor(255, 255, 255), BigFont, 0, 0);
}

// The letter floats over the boss's left edge rather than the screen centre,
// so the eye stays on the fight.
void DrawTargetOverBoss(const Boss& b) {
  const char* text = Letters[TargetIndex].Text;
  const int w = MeasureTextWithFont(text, 1, SmallFont, 0);
  DrawTextWithFont(ScreenCoordinate(b.X - w / 2), 228, text,
                   MakeColor(255, 255, 255), SmallFont, 0, 0);
}

void DrawWindowBars(const Boss& b) {
  const double left = b.X - 110.0;
  DrawRect(ScreenCoordinate(b.X), 255, ScreenCoordinate(b.X + 100.0), 257,
           Orange, 1);
  // A floating-point ratio: an integer one would show a full bar until the
  // boss is beaten.
  const double hpShare =
      b.MaxHp != 0 ? static_cast<double>(b.Hp) / b.MaxHp : 0.0;
  DrawRect(ScreenCoordinate(b.X), 255,
           ScreenCoordinate(ScreenCoordinate(hpShare * 100.0) + b.X), 257, Blue,
           1);
  DrawBarMark(ScreenCoordinate(ScreenCoordinate(hpShare * 100.0) + b.X), 255,
              257);
  DrawBarNumber(ScreenCoordinate(b.X + 104.0), 240, b.Hp, false);

  DrawRect(ScreenCoordinate(left), 275, ScreenCoordinate(left + 100.0), 290,
           Orange, 1);
  DrawRect(
      ScreenCoordinate(left), 275,
      ScreenCoordinate(
          ScreenCoordinate(BossTurnTimer / double{BOSS_WINDOW_FRAMES} * 100.0) +
          left),
      290, Yellow, 1);
  DrawBarMark(
      ScreenCoordinate(
          ScreenCoordinate(BossTurnTimer / double{BOSS_WINDOW_FRAMES} * 100.0) +
          left),
      275, 290);

  DrawRect(ScreenCoordinate(left), 255, ScreenCoordinate(left + 100.0), 270,
           Orange, 1);
  DrawRect(ScreenCoordinate(left), 255,
           ScreenCoordinate(
               ScreenCoordinate(Player.Gauge /
                                static_cast<double>(GAUGE_CEILING) * 100.0) +
               left),
           270, Green, 1);
  WarmGaugeFigures();
  DrawTextFormat(ScreenCoordinate(b.X - 40.0), 255, NearBlack, "%3d",
                 Player.Gauge);
  DrawGaugeMarks(ScreenCoordinate(left), 255, 270);
}

void UpdateStageClear(const Boss& b) {
  DrawCentredBigText(TEXT_STAGE_CLEAR);
  // Once the boss is gone the screen is the player's to read.
  if (b.Y >= BOSS_GONE_Y) {
    DrawResultsPanel(Stage);
    DrawDrillPanel(Stage);
  }
  if (b.Y < BOSS_GONE_Y || KeysNow[KEY_SPACE] != 2) return;
  PlayOnce(HeavySlashSound);
  // The title's tune comes back when the title is next drawn.
  if (Stage == STAGE_COUNT - 1) {
    ChangeScene(SCENE_ENDING, MUSIC_START);
  } else {
    ChangeScene(SCENE_TITLE, MUSIC_STOP);
  }
}

void RunStrikingWindow(Boss& b) {
  // A beaten boss shows no letter: presses then are not typing.
  if (b.Defeated == 0) WatchStrike();
  StrikeLetter();
  UpdateSpecial();
  // Tested after the strike: a boss beaten on the window's last frame leaves
  // the timer at 1, so no attack follows.
  if (b.Defeated == 0) {
    BossTurnTimer -= 1;
    DrawWindowBars(b);
  }
  if (b.Defeated == 1) UpdateStageClear(b);
}

void RunBossAttack(Boss& b) {
  const int image =
      b.AttackFrames != nullptr ? b.AttackFrames[b.AttackFrame / 2] : -1;
  DrawEffect(b.AttackX, b.AttackY, image);
  if (b.AttackFrame == 0) {
    Player.Hp -= b.AttackDamage;
    if (Player.Hp < 0) Player.Hp = 0;
    Player.PoseFrame = 0;
    Player.Pose = POSE_GUARD;
    PlayOnce(HeavySlashSound);
    PlayOnce(HitVoice);
  }
  if (b.AttackFrame < b.AttackLastFrame) {
    b.AttackFrame += 1;
    return;
  }
  if (Player.Hp > 0) {
    b.AttackFrame = 0;
    BossTurnTimer = BOSS_WINDOW_FRAMES;
    return;
  }
  DrawCentredBigText(TEXT_GAME_OVER);
  DrawResultsPanel(Stage);
  DrawDrillPanel(Stage);
  if (KeysNow[KEY_SPACE] == 2) {
    PlayOnce(HeavySlashSound);
    ChangeScene(SCENE_TITLE, MUSIC_STOP);
  }
}

}  // namespace

void UpdateBossScene() {
  Boss& b = Bosses[Stage];
  DrawBackdrop();
  DrawBoss();
  DrawPlayerStatus();
  if (b.Defeated == 0 && Player.Hp > 0) DrawTargetOverBoss(b);
  UpdatePose();
  // Two tests in sequence: the frame that ends the window already runs the
  // attack's first frame.
  if (BossTurnTimer > 0) RunStrikingWindow(b);
  if (BossTurnTimer <= 0) RunBossAttack(b);
  if (Player.Kills > kKillCap) Player.Kills = kKillCap;
  if (KeysNow[KEY_ESCAPE] != 0) ReturnToTitle();
}
