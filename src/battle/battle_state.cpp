#include "battle/battle.h"

int Stage;
int TargetIndex;
int BossTurnTimer;
int GroundScroll;
FireWaveRecord FireWave;
int EndingCounter;

PlayerRecord Player;
Enemy Enemies[ENEMY_COUNT];
Boss Bosses[4];
SlashEffect SlashEffects[SLASH_EFFECT_COUNT];
BurstEffect BurstEffects[BURST_EFFECT_COUNT];
ShakeParticle ShakeParticles[SHAKE_PARTICLE_COUNT];

template <typename T, int N>
static int LowestInactive(const T (&pool)[N]) {
  for (int i = 0; i < N; ++i) {
    if (pool[i].Active == 0) return i;
  }
  return NONE_FREE;
}

int FindFreeSlashEffect() { return LowestInactive(SlashEffects); }
int FindFreeBurstEffect() { return LowestInactive(BurstEffects); }
int FindFreeShakeParticle() { return LowestInactive(ShakeParticles); }
