// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/battle.h"
#include "platform/platform.h"

int ReduceMotion;

double DrawnShake(double offset) {
  if (ReduceMotion == 0) return offset;
  return offset > 1.0 ? 1.0 : offset < -1.0 ? -1.0 : offset;
}

void SpawnShake(int m) {
  // Both offsets are drawn even when no particle is free, so the sequence of
  // chance does not depend on how busy the pool is.
  const int a = RandomUpTo(2 * m) - m;
  const int b = RandomUpTo(2 * m) - m;
  const int slot = FindFreeShakeParticle();
  if (slot == NONE_FREE) return;
  ShakeParticle& particle = ShakeParticles[slot];
  particle.Active = 1;
  particle.Time = -20.0;
  particle.Kx = a / 400.0;
  particle.Ky = b / 400.0;
}

// k * t^2 with t from -19 to 19: a push that eases to nothing and swells back
// over forty updates.
void UpdateShake() {
  for (ShakeParticle& particle : ShakeParticles) {
    if (particle.Active != 1) continue;
    particle.Time += 1.0;
    particle.Dx = particle.Kx * particle.Time * particle.Time;
    particle.Dy = particle.Ky * particle.Time * particle.Time;
    if (particle.Time == 20.0) {
      particle.Dx = 0.0;
      particle.Dy = 0.0;
      particle.Active = 0;
    }
  }
}
