#include "assets/assets.h"
#include "battle/battle.h"
#include "boss/boss.h"
#include "platform/platform.h"
#include "results/results.h"
#include "shell/shell.h"

namespace {

constexpr int kWindowFrames = 420;
constexpr int kKillCap = 100;
constexpr double kBossExitY = 480.0;

void PlayOnce(int sound) { PlaySoundHandle(sound, 1, 1); }

void DrawCentredBigText(const char* text, int byteLength) {
  const int w = MeasureTextWithFont(text, byteLength, BigFont, 0);
  DrawTextWithFont((640 - w) >> 1, 228, text, MakeColor(255, 255, 255), BigFont,
                   0, 0);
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

  DrawRect(ScreenCoordinate(left), 275, ScreenCoordinate(left + 100.0), 290,
           Orange, 1);
  DrawRect(
      ScreenCoordinate(left), 275,
      ScreenCoordinate(ScreenCoordinate(BossTurnTimer / 420.0 * 100.0) + left),
      290, Yellow, 1);

  DrawRect(ScreenCoordinate(left), 255, ScreenCoordinate(left + 100.0), 270,
           Orange, 1);
  DrawRect(
      ScreenCoordinate(left), 255,
      ScreenCoordinate(ScreenCoordinate(Player.Gauge / 300.0 * 100.0) + left),
      270, Green, 1);
  DrawTextFormat(ScreenCoordinate(b.X - 40.0), 255, NearBlack, "%3d",
                 Player.Gauge);
}

void DrawStagePanel() {
  bool lit[LETTER_COUNT];
  for (int k = 0; k < LETTER_COUNT; ++k) lit[k] = StageTrainsLetter(Stage, k);
  DrawResultsPanel(Stage, lit);
}

void UpdateStageClear(const Boss& b) {
  static const char kStageClear[] = "STAGE CLEAR";
  DrawCentredBigText(kStageClear, sizeof kStageClear - 1);
  // Once the boss is gone the screen is the player's to read.
  if (b.Y >= kBossExitY) DrawStagePanel();
  if (b.Y < kBossExitY || KeysNow[KEY_SPACE] != 2) return;
  PlayOnce(HeavySlashSound);
  StopMusicFile();
  if (Stage == 3) {
    PlayMusicFile("./Material/BGM/maoudamashii-piano05.mp3", 3);
    Scene = SCENE_ENDING;
  } else {
    Scene = SCENE_TITLE;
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
  DrawImage(b.AttackX, b.AttackY, image, 1);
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
    BossTurnTimer = kWindowFrames;
    return;
  }
  static const char kGameOver[] = "GAME OVER";
  DrawCentredBigText(kGameOver, sizeof kGameOver - 1);
  DrawStagePanel();
  if (KeysNow[KEY_SPACE] == 2) {
    PlayOnce(HeavySlashSound);
    StopMusicFile();
    Scene = SCENE_TITLE;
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
