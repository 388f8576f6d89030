// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>

#include "battle/battle.h"

// Defines the battle's shared records and pools, which the march, strike, special and drawing code
// read and change directly. Effects and shake particles live in fixed arrays: a caller asks for a
// free index, fills that slot and marks it Active, and the slot is free again once Active returns
// to 0. ResetBattleState puts everything back to its starting value, and the two Write functions
// copy the state into JSON without changing it.
int Stage;
int TargetIndex;
int BossTurnTimer;
int GroundScroll;
FireWaveRecord FireWave;

PlayerRecord Player;
Enemy Enemies[ENEMY_COUNT];
Boss Bosses[4];
SlashEffect SlashEffects[SLASH_EFFECT_COUNT];
BurstEffect BurstEffects[BURST_EFFECT_COUNT];
ShakeParticle ShakeParticles[SHAKE_PARTICLE_COUNT];

// Finding a slot does not reserve it: until the caller sets Active, a second search returns the
// same index. N is deduced from the array, so the scan follows the pool's declared size.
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

// T binds to the whole array when a pool is passed, so sizeof covers every element rather than one
// pointer. This suits plain records only; a member with a constructor, such as a string, must not
// be cleared this way.
template <typename T>
static void Zero(T& value) {
  std::memset(&value, 0, sizeof value);
}

void ResetBattleState() {
  ReduceMotion = 0;
  SpeakLetters = 0;
  // These two start at -1, not 0, because any value from 0 up is taken as a voice handle to play
  // or wait for.
  LetterVoiceWaiting = -1;
  LetterVoiceSaid = -1;
  GaugeFiguresWarm = 0;
  BarMarks = 0;
  Stage = 0;
  TargetIndex = 0;
  BossTurnTimer = 0;
  GroundScroll = 0;
  Zero(FireWave);
  Zero(Player);
  Zero(Enemies);
  Zero(Bosses);
  // Clearing also leaves each Sequence null, which DrawSlashEffects tests before it reads an
  // image.
  Zero(SlashEffects);
  Zero(BurstEffects);
  Zero(ShakeParticles);
}

void WriteBattleCounters(JsonWriter& json) {
  json.Int("Stage", Stage);
  json.Int("TargetIndex", TargetIndex);
  json.Int("BossTurnTimer", BossTurnTimer);
  json.Int("GroundScroll", GroundScroll);
}

namespace {

void WriteFireWave(JsonWriter& json) {
  json.Open("FireWave", '{');
  json.Int("X", FireWave.X);
  json.Int("Y", FireWave.Y);
  json.Int("Active", FireWave.Active);
  json.Int("Frame", FireWave.Frame);
  json.Close('}');
}

void WritePlayer(JsonWriter& json) {
  json.Open("Player", '{');
  json.Int("Hp", Player.Hp);
  json.Int("MaxHp", Player.MaxHp);
  json.Int("Gauge", Player.Gauge);
  json.Int("GaugeMax", Player.GaugeMax);
  json.Int("Kills", Player.Kills);
  json.Int("Pose", Player.Pose);
  json.Int("PoseFrame", Player.PoseFrame);
  json.Int("PoseTick", Player.PoseTick);
  json.Double("OffsetX", Player.OffsetX);
  json.Double("OffsetY", Player.OffsetY);
  json.Double("FallTime", Player.FallTime);
  json.Close('}');
}

// Every slot is written, slain or not, so an entry's place in the list is its index in Enemies.
// Image is left out of the dump.
void WriteEnemies(JsonWriter& json) {
  json.Open("Enemies", '[');
  for (const Enemy& e : Enemies) {
    json.Open(nullptr, '{');
    json.Double("X", e.X);
    json.Double("Y", e.Y);
    json.Double("Vx", e.Vx);
    json.Double("Vy", e.Vy);
    json.Double("FlightTime", e.FlightTime);
    json.Int("State", e.State);
    json.Int("Width", e.Width);
    json.Int("Height", e.Height);
    json.Int("BlastX", e.BlastX);
    json.Int("BlastY", e.BlastY);
    json.Int("BlastActive", e.BlastActive);
    json.Int("BlastFrame", e.BlastFrame);
    json.Close('}');
  }
  json.Close(']');
}

// Image and the AttackFrames pointer are left out; the attack's progress shows in AttackFrame and
// AttackLastFrame.
void WriteBosses(JsonWriter& json) {
  json.Open("Bosses", '[');
  for (const Boss& b : Bosses) {
    json.Open(nullptr, '{');
    json.Double("X", b.X);
    json.Double("Y", b.Y);
    json.Int("Width", b.Width);
    json.Int("Height", b.Height);
    json.Int("Hp", b.Hp);
    json.Int("MaxHp", b.MaxHp);
    json.Int("AttackDamage", b.AttackDamage);
    json.Int("AttackX", b.AttackX);
    json.Int("AttackY", b.AttackY);
    json.Int("AttackFrame", b.AttackFrame);
    json.Int("AttackLastFrame", b.AttackLastFrame);
    json.Int("Defeated", b.Defeated);
    json.Double("Vx", b.Vx);
    json.Double("Vy", b.Vy);
    json.Double("FlightTime", b.FlightTime);
    json.Close('}');
  }
  json.Close(']');
}

// Serves both slashes and bursts through the four fields they share, so a slash's Sequence is not
// written.
template <typename Effect, int N>
void WriteEffects(JsonWriter& json, const char* name, const Effect (&pool)[N]) {
  json.Open(name, '[');
  for (const Effect& effect : pool) {
    json.Open(nullptr, '{');
    json.Int("X", effect.X);
    json.Int("Y", effect.Y);
    json.Int("Active", effect.Active);
    json.Int("Frame", effect.Frame);
    json.Close('}');
  }
  json.Close(']');
}

void WriteShakeParticles(JsonWriter& json) {
  json.Open("ShakeParticles", '[');
  for (const ShakeParticle& p : ShakeParticles) {
    json.Open(nullptr, '{');
    json.Double("Dx", p.Dx);
    json.Double("Dy", p.Dy);
    json.Double("Time", p.Time);
    json.Int("Active", p.Active);
    json.Double("Kx", p.Kx);
    json.Double("Ky", p.Ky);
    json.Close('}');
  }
  json.Close(']');
}

}  // namespace

// The order of these calls is the order of the records in the dump.
void WriteBattleRecords(JsonWriter& json) {
  WriteFireWave(json);
  WritePlayer(json);
  WriteEnemies(json);
  WriteBosses(json);
  WriteEffects(json, "SlashEffects", SlashEffects);
  WriteEffects(json, "BurstEffects", BurstEffects);
  WriteShakeParticles(json);
}
