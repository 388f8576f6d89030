// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/assets.h"
#include "battle/battle.h"
#include "core/keys.h"
#include "core/rules.h"
#include "core/scene.h"
#include "platform/platform.h"

namespace {

// The wave's edge is its left side: it catches every marching enemy within
// reach that it has already passed, the earliest arrival first.
int FirstEnemyBehindWave() {
  for (int i = 0; i < ENEMY_COUNT; ++i) {
    const Enemy& enemy = Enemies[i];
    if (enemy.State == 0 && InReach(enemy.X) && enemy.X <= FireWave.X) {
      return i;
    }
  }
  return -1;
}

void UpdateFireWave() {
  if (FireWave.Active == 0) {
    if (KeysNow[KEY_SPACE] == 2 && Player.Gauge >= SPECIAL_COST) {
      Player.Gauge -= SPECIAL_COST;
      PlaySoundHandle(HeavySlashSound, 1, 1);
      FireWave.Active = 1;
      FireWave.Frame = 0;
      FireWave.X = 128;
      FireWave.Y = 136;
      Player.Pose = POSE_SPECIAL;
      Player.PoseFrame = 0;
    }
    return;  // a new wave first moves on the next frame
  }

  DrawEffect(FireWave.X, FireWave.Y, FireWaveFrames[FireWave.Frame / 2]);
  FireWave.X += 16;
  FireWave.Frame += 1;
  if (FireWave.Frame > 38) {
    FireWave.Frame = 0;
    FireWave.X = 128;
    FireWave.Active = 0;
  }

  // One enemy a frame: a crowd behind the edge falls over several frames.
  const int target = FirstEnemyBehindWave();
  if (target < 0) return;
  Enemy& enemy = Enemies[target];
  PlaySoundHandle(HitVoice, 1, 1);
  KnockBackEnemy(enemy);
  enemy.BlastActive = 1;
  enemy.BlastFrame = 0;
  enemy.BlastX = ScreenCoordinate(enemy.Width / 2 + enemy.X - 96);
  enemy.BlastY = ScreenCoordinate(enemy.Height / 2 + enemy.Y - 96);
  Player.Kills += 1;
}

void BurstOnBoss() {
  if (KeysNow[KEY_SPACE] != 2 || Player.Gauge < SPECIAL_COST) return;
  // No free burst means no special at all: the gauge is kept.
  const int slot = FindFreeBurstEffect();
  if (slot == NONE_FREE) return;

  Boss& boss = Bosses[Stage];
  boss.Hp -= SPECIAL_DAMAGE;
  Player.Gauge -= SPECIAL_COST;
  DefeatBossIfBeaten(boss);
  SpawnShake(50);
  PlaySoundHandle(HeavySlashSound, 1, 1);
  PlaySoundHandle(HitVoice, 1, 1);

  BurstEffect& burst = BurstEffects[slot];
  burst.Active = 1;
  burst.Frame = 0;
  const int jitterX = RandomUpTo(20);
  burst.X = ScreenCoordinate(jitterX + (boss.Width / 2 + boss.X - 106));
  const int jitterY = RandomUpTo(20);
  burst.Y = ScreenCoordinate(jitterY + (boss.Height / 2 + boss.Y - 106));
  Player.Pose = POSE_SPECIAL;
  Player.PoseFrame = 0;
}

// 49 frames: the first 24 images for two frames each, the last for one.
void DrawBursts() {
  for (BurstEffect& burst : BurstEffects) {
    if (burst.Active != 1) continue;
    DrawEffect(burst.X, burst.Y, BurstFrames[burst.Frame / 2]);
    burst.Frame += 1;
    if (burst.Frame > 48) {
      burst.Frame = 0;
      burst.Active = 0;
    }
  }
}

}  // namespace

void UpdateSpecial() {
  if (Scene == SCENE_MARCH) {
    UpdateFireWave();
  } else if (Scene == SCENE_BOSS) {
    BurstOnBoss();
    DrawBursts();
  }
}
