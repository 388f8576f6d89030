/*
 * Supplies shake and drawing entry points whose bodies change no state.
 */
#include "boss/boss.h"

void SpawnShake(int) {}
void UpdateShake() {}
void DrawBoss() {}
