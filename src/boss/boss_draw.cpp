// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/battle.h"
#include "boss/boss.h"
#include "platform/platform.h"

void DrawBoss() {
  UpdateShake();
  // Offsets of the active particles add up: Dx of 3 and -1 give sx 2.
  double sx = 0.0;
  double sy = 0.0;
  for (const ShakeParticle& particle : ShakeParticles) {
    if (particle.Active != 1) continue;
    sx += particle.Dx;
    sy += particle.Dy;
  }
  Boss& boss = Bosses[Stage];
  DrawImage(ScreenCoordinate(DrawnShake(sx) + boss.X),
            ScreenCoordinate(DrawnShake(sy) + boss.Y), boss.Image, 1);
  if (boss.Defeated == 1) {
    boss.X += boss.Vx;
    // The step grows by 2 a frame: with Vy -20 it runs -20, -18, -16, so the boss rises, then
    // falls.
    boss.Y += 2 * boss.FlightTime + boss.Vy;
    boss.FlightTime += 1.0;
  }
}
