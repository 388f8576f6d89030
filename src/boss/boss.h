// SPDX-License-Identifier: GPL-3.0-or-later
// The boss fight: the scene and the boss on screen.
#pragma once

void UpdateBossScene();

// Also advances the hit shake, and a beaten boss's flight, a step each call.
void DrawBoss();
