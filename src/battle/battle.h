// SPDX-License-Identifier: GPL-3.0-or-later
// Stage play: the battle state shared by the march and the boss fight, stage
// set-up, the player's poses, the letter strike, the special attack, the hit
// shake, the enemy march and the march screen.
#pragma once

#include "core/letters.h"
#include "core/state_json.h"

constexpr int POSE_WALK = 0;
constexpr int POSE_READY = 1;
constexpr int POSE_SLASH = 2;
constexpr int POSE_SPECIAL = 3;
constexpr int POSE_GUARD = 4;

constexpr int ENEMY_COUNT = 99;
constexpr int SLASH_EFFECT_COUNT = 100;
constexpr int BURST_EFFECT_COUNT = 10;
constexpr int SHAKE_PARTICLE_COUNT = 100;
constexpr int NONE_FREE = -1;

struct PlayerRecord {
  int Hp, MaxHp;
  int Gauge, GaugeMax;
  int Kills;
  int Pose;
  int PoseFrame, PoseTick;
  double OffsetX, OffsetY, FallTime;
};

struct Enemy {
  double X, Y;
  double Vx, Vy;
  double FlightTime;
  int State;  // 0 marching, 1 slain
  int Width, Height;
  int BlastX, BlastY;
  int BlastActive, BlastFrame;
  int Image;
};

struct Boss {
  double X, Y;
  int Width, Height;
  int Hp, MaxHp;
  int Image;
  int AttackDamage;
  int AttackX, AttackY;
  const int* AttackFrames;
  int AttackFrame, AttackLastFrame;
  int Defeated;
  double Vx, Vy, FlightTime;
};

struct SlashEffect {
  int X, Y;
  int Active;
  int Frame;
  const int* Sequence;  // one of SlashSequences
};

struct BurstEffect {
  int X, Y;
  int Active;
  int Frame;
};

struct ShakeParticle {
  double Dx, Dy;
  double Time;
  int Active;
  double Kx, Ky;
};

struct FireWaveRecord {
  int X, Y;
  int Active;
  int Frame;
};

extern int Stage;
extern int TargetIndex;
extern int BossTurnTimer;
extern int GroundScroll;
extern FireWaveRecord FireWave;

extern PlayerRecord Player;
extern Enemy Enemies[ENEMY_COUNT];
extern Boss Bosses[4];
extern SlashEffect SlashEffects[SLASH_EFFECT_COUNT];
extern BurstEffect BurstEffects[BURST_EFFECT_COUNT];
extern ShakeParticle ShakeParticles[SHAKE_PARTICLE_COUNT];

// A position held in a double as a platform coordinate, truncated toward
// zero. A beaten boss and a knocked-back player keep falling for as long as
// their result screen waits, so far-off positions are held at +-2^30 rather
// than overflowing an int.
inline int ScreenCoordinate(double value) {
  constexpr double kLimit = 1 << 30;
  if (value != value) return 0;  // NaN
  if (value > kLimit) return static_cast<int>(kLimit);
  if (value < -kLimit) return static_cast<int>(-kLimit);
  return static_cast<int>(value);
}

// Battle state pools: lowest free index, or NONE_FREE.
int FindFreeSlashEffect();
int FindFreeBurstEffect();
int FindFreeShakeParticle();

// Stage setup.
void StartStage(int item);
void PickTarget();
void GenerateStage();

// Player pose and portrait.
void UpdatePose();
// Also moves a knocked-out player along the fall, a step each call.
void DrawPlayerStatus();
void DrawPortrait();

// What a hit does, the same for a letter strike and the special attack:
// the gauge grows below its ceiling, an enemy is knocked back (two draws of
// RandomUpTo), a boss out of life falls and counts as a kill.
void ChargeGauge();
void KnockBackEnemy(Enemy& enemy);
void DefeatBossIfBeaten(Boss& boss);

// Letter strike.
void StrikeLetter();
// Shows the typing results this frame's keys before the strike takes them.
void WatchStrike();

// Special attack.
void UpdateSpecial();

// The hit shake: a strike or a special on the boss pushes it; every
// particle eases out and back over forty updates.
void SpawnShake(int m);
void UpdateShake();
// The player's comfort, not game state: 1 draws the shake at most a pixel
// from where the boss stands (the particles move as ever).
extern int ReduceMotion;
// The shake's offset as drawn: the particles' sum, within a pixel when
// motion is reduced.
double DrawnShake(double offset);
// The effects' pictures (slashes, blasts, the specials, the bosses' attacks)
// are the game's flashes: drawn as they are, or faded to this opacity (of
// 255) when motion is reduced, so that a flash changes the picture's
// brightness over a fraction of the area it did, too little to harm.
constexpr int SOFT_EFFECT_OPACITY = 64;
void DrawEffect(int x, int y, int image);

// The player's comfort, not game state: 1 speaks each new target letter's
// name, in the language in force, as it appears.
extern int SpeakLetters;
// Says the target's name when the letters are spoken (called by PickTarget):
// at once, or once the name said before is heard out. LetterVoiceWaiting is
// the voice to say next (-1 none), LetterVoiceSaid the one said last (the
// player's comfort, not game state: never dumped).
extern int LetterVoiceWaiting;
extern int LetterVoiceSaid;
void SpeakTarget();
// Says the waiting name once the one before has ended; every frame of play.
void SayWaitingLetter();

// The player's comfort, not game state: 1 marks where each bar's fill ends
// and where the gauge's special begins, and writes the life bars' points
// beside them, so that no bar is read by its colours alone.
extern int BarMarks;
// A dark upright mark across a bar at x (nothing unless BarMarks).
void DrawBarMark(int x, int top, int bottom);
// A bar's number in white on a dark edge, starting or (rightAligned)
// ending at x (nothing unless BarMarks).
void DrawBarNumber(int x, int y, int value, bool rightAligned);

// Enemy march.
void MarchEnemies();

// Stage screen.
void UpdateMarchScene();
// Also walks the ground on with the march, 2 pixels a call.
void DrawBackdrop();
// The stage's keyboard picture, labelled as the layout in force types.
void DrawKeyboardPicture(int stage);
// The gauge's marks (BarMarks) on a gauge bar 100 pixels wide from left:
// where its fill ends and where the special's cost is reached.
void DrawGaugeMarks(int left, int top, int bottom);
// The drill's mark at the top right, while the drill is on.
void DrawDrillMark();
// Once a run, off the screen: the gauge's figure at every value it can take,
// as the march and the boss fight show it, so a value first reached late in
// a run renders nothing new in the middle of a fight. GaugeFiguresWarm says
// it is done (not game state: the screen's, never dumped).
extern int GaugeFiguresWarm;
void WarmGaugeFigures();

// Start-of-program values of every global above, and their dump: the
// counters come early in the dump, the pools and records last.
void ResetBattleState();
void WriteBattleCounters(JsonWriter& json);
void WriteBattleRecords(JsonWriter& json);
