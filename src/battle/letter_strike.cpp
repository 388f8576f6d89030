// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/assets.h"
#include "battle/battle.h"
#include "core/keys.h"
#include "core/rules.h"
#include "core/scene.h"
#include "platform/platform.h"
#include "results/results.h"

namespace {

// Lowest index first: the enemy that arrived first is the one cut down.
int FirstEnemyInReach() {
  for (int i = 0; i < ENEMY_COUNT; ++i) {
    const Enemy& enemy = Enemies[i];
    if (enemy.State == 0 && InReach(enemy.X)) return i;
  }
  return -1;
}

void StrikeEnemy() {
  const int target = FirstEnemyInReach();
  if (target < 0) return;  // the swing misses
  Enemy& enemy = Enemies[target];

  ChargeGauge();
  Player.Kills += 1;
  PlaySoundHandle(HitVoice, 1, 1);
  KnockBackEnemy(enemy);

  // The enemy falls even when every slash is still on screen; it only goes
  // without its own flash.
  const int slot = FindFreeSlashEffect();
  if (slot == NONE_FREE) return;
  SlashEffect& slash = SlashEffects[slot];
  slash.Active = 1;
  slash.Frame = 0;
  slash.Sequence = SlashSequences[RandomUpTo(3)];
  const int jitterX = RandomUpTo(20);
  slash.X = ScreenCoordinate(jitterX + (enemy.Width / 2 + enemy.X - 96 - 10));
  const int jitterY = RandomUpTo(20);
  slash.Y = ScreenCoordinate(jitterY + (enemy.Height / 2 + enemy.Y - 96 - 10));
  Player.PoseFrame = 0;
  Player.Pose = POSE_SLASH;
}

void StrikeBoss() {
  Boss& boss = Bosses[Stage];
  // A hit on the boss needs its flash: with every slash busy the swing is
  // only a swing.
  const int slot = FindFreeSlashEffect();
  if (slot == NONE_FREE) return;

  ChargeGauge();
  boss.Hp -= SLASH_DAMAGE;
  DefeatBossIfBeaten(boss);
  SpawnShake(25);
  PlaySoundHandle(HitVoice, 1, 1);

  SlashEffect& slash = SlashEffects[slot];
  slash.Active = 1;
  slash.Frame = 0;
  slash.Sequence = SlashSequences[RandomUpTo(3)];
  const int jitterX = RandomUpTo(20);
  slash.X = ScreenCoordinate(jitterX + (boss.Width / 2 + boss.X - 106));
  const int jitterY = RandomUpTo(20);
  slash.Y = ScreenCoordinate(jitterY + (boss.Height / 2 + boss.Y - 106));
  Player.PoseFrame = 0;
  Player.Pose = POSE_SLASH;
}

// Each slash shows its five images for two frames each.
void DrawSlashEffects() {
  for (SlashEffect& slash : SlashEffects) {
    if (slash.Active != 1) continue;
    if (slash.Sequence != nullptr) {
      DrawEffect(slash.X, slash.Y, slash.Sequence[slash.Frame / 2]);
    }
    slash.Frame += 1;
    if (slash.Frame > 9) {
      slash.Frame = 0;
      slash.Active = 0;
    }
  }
}

}  // namespace

void WatchStrike() {
  int codes[LETTER_COUNT];
  for (int k = 0; k < LETTER_COUNT; ++k) codes[k] = Letters[k].Code;
  // As StrikeEnemy and StrikeBoss will find it this frame: a swing with no
  // enemy in reach, or with every slash of the fight still showing, lands
  // on nothing.
  bool strikes = false;
  if (Scene == SCENE_MARCH) {
    strikes = FirstEnemyInReach() >= 0;
  } else if (Scene == SCENE_BOSS) {
    strikes = FindFreeSlashEffect() != NONE_FREE;
  }
  CountTypingFrame(TargetIndex, KeysNow, codes, strikes);
}

void StrikeLetter() {
  // Only a fresh press counts: holding the key does not repeat the strike.
  if (KeysNow[Letters[TargetIndex].Code] == 2) {
    PickTarget();
    PlaySoundHandle(SlashSound, 1, 1);
    Player.PoseFrame = 0;
    Player.Pose = POSE_SLASH;
    if (Scene == SCENE_MARCH) {
      StrikeEnemy();
    } else if (Scene == SCENE_BOSS) {
      StrikeBoss();
    }
  }
  SayWaitingLetter();
  DrawSlashEffects();
}
