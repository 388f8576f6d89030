// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/assets.h"
#include "battle/battle.h"
#include "core/letters.h"
#include "core/rules.h"
#include "core/scene.h"
#include "drill/drill.h"
#include "platform/platform.h"
#include "results/results.h"

namespace {

struct BossNumbers {
  const int* AttackFrames;
  int AttackLastFrame;
  int Hp;
  int AttackDamage;
};

const BossNumbers kBossTable[4] = {
    {LanceFrames, 9, 2000, 100},
    {ThunderFrames, 39, 3000, 150},
    {SpearFrames, 39, 4000, 200},
    {FlameFrames, 29, 9000, 250},
};

constexpr int kGroundLine = 304;
constexpr int kSpacing = 64;
constexpr int kFirstColumn = 10;
constexpr int kGroupGap = 5;

// Most groups are small or middling; one in ten is a crowd.
int DrawGroupSize() {
  const int r = RandomUpTo(10000);
  if (r < 3000) return RandomUpTo(2) + 1;
  if (r < 9000) return RandomUpTo(3) + 3;
  return RandomUpTo(4) + 6;
}

void ResetPlayer() {
  Player.OffsetX = 0.0;
  Player.OffsetY = 0.0;
  Player.FallTime = 0.0;
  Player.Hp = 1000;
  Player.MaxHp = 1000;
  Player.Pose = POSE_WALK;
  Player.PoseFrame = 0;
  Player.Gauge = GAUGE_START;
  Player.GaugeMax = GAUGE_CEILING;
  Player.Kills = 0;
}

}  // namespace

void StartStage(int item) {
  // Only the menu's four stage items start a stage.
  if (item < MENU_FIRST_STAGE_ITEM || item > MENU_LAST_STAGE_ITEM) return;
  const int stage = item - MENU_FIRST_STAGE_ITEM;

  ResetPlayer();
  for (ShakeParticle& particle : ShakeParticles) {
    particle.Active = 0;
    particle.Dx = 0.0;
    particle.Dy = 0.0;
  }
  Boss& boss = Bosses[stage];
  boss.Vx = 0.0;
  boss.Vy = 0.0;
  boss.FlightTime = 0.0;

  PlaySoundHandle(HeavySlashSound, 1, 1);
  // The first stage marches to the title's own tune, left running.
  ChangeScene(SCENE_MARCH, stage == 0 ? MUSIC_KEEP : MUSIC_START, stage);
  Stage = stage;
  for (BurstEffect& burst : BurstEffects) burst.Active = 0;
  for (SlashEffect& slash : SlashEffects) slash.Active = 0;
  // The drill learns the attempt before while its counters still hold it;
  // the new attempt is open before its first letter is picked.
  DrillBeginStage(stage);
  BeginTypingAttempt(stage);
  PickTarget();
  GenerateStage();
}

void PickTarget() {
  const LetterRange& range = StageLetters[Stage];
  if (DrillOn != 0) {
    TargetIndex = DrillPickLetter(range.First, range.Last);
  } else {
    TargetIndex = RandomUpTo(range.Last - range.First) + range.First;
  }
  SpeakTarget();
}

void GenerateStage() {
  // Every size is drawn before any picture, so the line's shape and its
  // pictures come from separate stretches of the random sequence.
  int sizes[ENEMY_COUNT];
  for (int& size : sizes) size = DrawGroupSize();

  // A picture whose size cannot be read leaves w and h as the previous group
  // had them.
  int w = 0;
  int h = 0;
  int i = 0;
  int column = kFirstColumn;
  for (int g = 0; i < ENEMY_COUNT; ++g) {
    const int image = EnemyImages[Stage * 3 + RandomUpTo(2)];
    QueryImageSize(image, &w, &h);
    for (int k = 0; k < sizes[g] && i < ENEMY_COUNT; ++k, ++i) {
      Enemy& enemy = Enemies[i];
      enemy.X = (column + i) * kSpacing;
      enemy.Y = kGroundLine - h;
      enemy.Vx = enemy.Vy = enemy.FlightTime = 0.0;
      enemy.State = 0;
      enemy.Width = w;
      enemy.Height = h;
      enemy.Image = image;
      enemy.BlastX = enemy.BlastY = 0;
      enemy.BlastActive = enemy.BlastFrame = 0;
    }
    column += kGroupGap;
  }

  Boss& boss = Bosses[Stage];
  const BossNumbers& numbers = kBossTable[Stage];
  boss.Image = BossImages[Stage];
  QueryImageSize(boss.Image, &boss.Width, &boss.Height);
  boss.AttackX = 32;
  boss.AttackY = 144;
  boss.AttackFrame = 0;
  boss.Y = kGroundLine - boss.Height;
  boss.Defeated = 0;
  boss.X = Enemies[ENEMY_COUNT - 1].X + kSpacing + SCREEN_WIDTH;
  boss.AttackFrames = numbers.AttackFrames;
  boss.AttackLastFrame = numbers.AttackLastFrame;
  boss.Hp = numbers.Hp;
  boss.MaxHp = numbers.Hp;
  boss.AttackDamage = numbers.AttackDamage;
}
