// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/assets.h"
#include "battle/battle.h"
#include "core/rules.h"
#include "core/scene.h"
#include "platform/platform.h"

namespace {

void StepEnemy(Enemy& enemy) {
  // Drawn from where it stood before this frame's step; only what overlaps
  // the screen horizontally is drawn.
  if (enemy.Width + enemy.X >= 0.0 && enemy.X <= SCREEN_WIDTH) {
    DrawImage(ScreenCoordinate(enemy.X), ScreenCoordinate(enemy.Y), enemy.Image,
              1);
  }
  enemy.X -= 2.0;
  if (enemy.State != 1) return;

  enemy.X += enemy.Vx;
  enemy.Y += 2 * enemy.FlightTime + enemy.Vy;
  enemy.BlastX = ScreenCoordinate(enemy.X + enemy.Width / 2 - 96);
  enemy.BlastY = ScreenCoordinate(enemy.Y + enemy.Height / 2 - 96);
  enemy.FlightTime += 1.0;
  if (enemy.BlastActive == 1) {
    DrawEffect(enemy.BlastX, enemy.BlastY, EnemyBlastFrames[enemy.BlastFrame]);
    enemy.BlastFrame += 1;
    if (enemy.BlastFrame > 24) {
      enemy.BlastFrame = 0;
      enemy.BlastActive = 0;
    }
  }
}

}  // namespace

void MarchEnemies() {
  for (Enemy& enemy : Enemies) StepEnemy(enemy);

  Boss& boss = Bosses[Stage];
  boss.X -= 2.0;
  DrawImage(ScreenCoordinate(boss.X), ScreenCoordinate(boss.Y), boss.Image, 1);
  // The boss takes its post when its right edge reaches x = 576; the rest of
  // this frame already belongs to the fight.
  if (576 - boss.Width >= boss.X) {
    boss.X = 576 - boss.Width;
    BossTurnTimer = BOSS_WINDOW_FRAMES;
    ChangeScene(SCENE_BOSS, MUSIC_START);
    Player.PoseFrame = 0;
    Player.Pose = POSE_READY;
  }
}
