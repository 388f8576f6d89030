// SPDX-License-Identifier: GPL-3.0-or-later
// The battle's fixtures for the tests that drive the march and the boss fight
// one procedure at a time over the recording fake: handles for the pictures
// and sounds they use, and a march with every enemy waiting out of reach.
#pragma once

#include "assets/assets.h"
#include "battle/battle.h"
#include "fake_platform.h"
#include "platform/platform.h"
#include "shell/shell.h"

// Handles: numbers the recording fake tells apart from every other.
constexpr int kSlashSound = 3001;
constexpr int kHeavySlashSound = 3002;
constexpr int kHitVoice = 3003;
constexpr int kEnemyImage = 900;
constexpr int kBossImage = 950;

// What a strike shows and plays: the rapier's frames, its four slashes, the
// sounds of a slash and of a hit.
inline void GiveStrikeAssets() {
  for (int i = 0; i < 20; ++i) RapierFrames[i] = 1600 + i;
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 5; ++j) SlashSequences[k][j] = RapierFrames[5 * k + j];
  }
  SlashSound = kSlashSound;
  HeavySlashSound = kHeavySlashSound;
  HitVoice = kHitVoice;
}

// What the special shows and plays: the wave, its bursts, their sounds.
inline void GiveSpecialAssets() {
  for (int i = 0; i < 20; ++i) FireWaveFrames[i] = 1700 + i;
  for (int i = 0; i < 25; ++i) BurstFrames[i] = 1800 + i;
  HeavySlashSound = kHeavySlashSound;
  HitVoice = kHitVoice;
}

// The player's poses and portrait, each frame its own handle.
inline void GivePoseAssets() {
  for (int i = 0; i < 12; ++i) WalkFrames[i] = 1000 + i;
  for (int i = 0; i < 16; ++i) ReadyFrames[i] = 1100 + i;
  for (int i = 0; i < 10; ++i) SlashPoseFrames[i] = 1200 + i;
  for (int i = 0; i < 12; ++i) SpecialPoseFrames[i] = 1300 + i;
  for (int i = 0; i < 4; ++i) GuardFrames[i] = 1400 + i;
  for (int i = 0; i < 5; ++i) PortraitFrames[i] = 1500 + i;
}

// An enemy's blast as it falls.
inline void GiveBlastAssets() {
  for (int i = 0; i < 25; ++i) EnemyBlastFrames[i] = 1900 + i;
}

// A fresh game (palette set) on the march of `stage`, every enemy 64 x 80
// waiting in a line from firstX rightwards, 64 apart.
inline void StartMarchOf(int stage, double firstX) {
  FakeReset();
  ResetGameState();
  InitPalette();
  Scene = SCENE_MARCH;
  Stage = stage;
  for (int i = 0; i < ENEMY_COUNT; ++i) {
    Enemies[i].X = firstX + 64 * i;
    Enemies[i].Y = 224.0;
    Enemies[i].Width = 64;
    Enemies[i].Height = 80;
  }
}

// The player at 1000 of 1000, the gauge at 150 of 300.
inline void FreshPlayer() {
  Player.Hp = Player.MaxHp = 1000;
  Player.Gauge = 150;
  Player.GaugeMax = 300;
}

// The stage's boss, 150 x 200, standing at x on the ground.
inline Boss& PlaceBoss(int stage, double x) {
  Boss& boss = Bosses[stage];
  boss.X = x;
  boss.Y = 104.0;
  boss.Width = 150;
  boss.Height = 200;
  return boss;
}

// From the march just set up to stage 0's boss fight: the boss at x = 400
// with hp to lose, the player ready.
inline void TurnToBossFight(int hp) {
  Scene = SCENE_BOSS;
  Player.Pose = POSE_READY;
  Boss& boss = PlaceBoss(0, 400.0);
  boss.Hp = boss.MaxHp = hp;
}
