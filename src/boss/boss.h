// The boss fight: the scene, the hit shake and the beaten boss's flight.
#pragma once

void UpdateBossScene();

void SpawnShake(int m);
void UpdateShake();
void DrawBoss();
