// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "battle_fixture.h"
#include "boss/boss.h"

namespace {

// FreshPlayer has to leave the gauge at 150: tests that fire without setting it expect 50 once the
// wave has taken its 100. Setting up again must also end a running wave and empty the call log,
// since tables call this once per case.
void SetUpMarch() {
  StartMarchOf(0, 5000.0);
  GiveSpecialAssets();
  FreshPlayer();
}

void SetUpBossFight() {
  SetUpMarch();
  TurnToBossFight(9000);
}

// In KeysNow 2 is a fresh press, 1 a key held on and 0 a key that is up. No frame loop runs here
// to turn the 2 into a 1, so the press stays fresh until ReleaseSpace.
void PressSpace() { KeysNow[KEY_SPACE] = 2; }
void ReleaseSpace() { KeysNow[KEY_SPACE] = 0; }

// The update that fires neither moves the wave nor slays anyone. With the key let go, the next
// UpdateSpecial is the wave's update 1.
void FireWaveNow() {
  PressSpace();
  UpdateSpecial();
  ReleaseSpace();
}

// A refused press must change nothing, so gauge, sound, pose and pose frame are checked in both
// outcomes.
TEST(SpecialAttack, SpaceFiresTheWaveOnlyOnAFreshPressWithAHundred) {
  FakeReset();
  ResetGameState();
  struct Case {
    int gauge;
    unsigned char space;
    bool fires;
  } const cases[] = {
      {99, 2, false},  {100, 2, true},
      {300, 2, true},  {300, 1, false},  // held from an earlier frame
      {300, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gauge * 10 + c.space);
    SetUpMarch();
    Player.Gauge = c.gauge;
    // Started in the middle of a slash, so that firing is seen to cut the slash short and restart
    // the pose at frame 0.
    Player.Pose = POSE_SLASH;
    Player.PoseFrame = 6;
    KeysNow[KEY_SPACE] = c.space;
    UpdateSpecial();
    EXPECT_EQ(FireWave.Active, c.fires ? 1 : 0);
    EXPECT_EQ(Player.Gauge, c.fires ? c.gauge - 100 : c.gauge);
    EXPECT_EQ(Played(kHeavySlashSound), c.fires);
    EXPECT_EQ(Player.Pose, c.fires ? POSE_SPECIAL : POSE_SLASH);
    EXPECT_EQ(Player.PoseFrame, c.fires ? 0 : 6);
    // The new wave first shows on the next frame.
    EXPECT_EQ(CountCalls("DrawImage"), 0);
  }
}

// An update draws first and moves afterwards. Update 1 draws image 1700 at 128 and leaves X at
// 144; update 39 draws image 1719 at 128 + 16 * 38 = 736, then puts X and Frame back to their
// start.
TEST(SpecialAttack, WaveRunsThirtyNineFramesFrom128To736) {
  SetUpMarch();
  FireWaveNow();
  EXPECT_EQ(FireWave.X, 128);
  EXPECT_EQ(FireWave.Y, 136);
  EXPECT_EQ(FireWave.Frame, 0);
  for (int k = 1; k <= 39; ++k) {
    SCOPED_TRACE(k);
    ClearCalls();
    PressSpace();  // a new wave cannot start while one runs
    UpdateSpecial();
    const auto draws = CallsNamed("DrawImage");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args, (std::vector<int>{128 + 16 * (k - 1), 136,
                                               1700 + (k - 1) / 2, 1}));
    EXPECT_EQ(FireWave.Active, k < 39 ? 1 : 0);
    EXPECT_EQ(FireWave.X, k < 39 ? 128 + 16 * k : 128);
  }
  EXPECT_EQ(Player.Gauge, 50);
  EXPECT_EQ(CountCalls("PlaySoundHandle"), 0);
  // The last frame drew image 19 with its left edge at 736.
  EXPECT_EQ(FireWave.Frame, 0);
}

// An enemy level with the edge already counts as reached: the first, at 208, falls in update 5, as
// 128 + 16 * 5 = 208. The others follow four updates apart, 64 / 16.
TEST(SpecialAttack, WaveSweepsAGroupOfSixAsItsEdgeReachesEach) {
  SetUpMarch();
  // Each stands exactly where the edge will be: 208 + 64j = 128 + 16k.
  for (int j = 0; j < 6; ++j) Enemies[j].X = 208.0 + 64 * j;
  FireWaveNow();
  std::vector<int> slainAt(6, -1);
  for (int k = 1; k <= 39; ++k) {
    UpdateSpecial();
    for (int j = 0; j < 6; ++j) {
      if (Enemies[j].State == 1 && slainAt[j] < 0) slainAt[j] = k;
    }
  }
  // The edge is at 128 + 16k after update k.
  EXPECT_EQ(slainAt, (std::vector<int>{5, 9, 13, 17, 21, 25}));
  EXPECT_EQ(Player.Kills, 6);
  EXPECT_EQ(Player.Gauge, 50);  // wave kills give no gauge
  EXPECT_EQ(Enemies[6].State, 0);
}

// After update 1 the edge is at 144, past all four, yet the kills are spread over four updates.
TEST(SpecialAttack, WaveSlaysOneEnemyAFrameWhenSeveralAreBehindItsEdge) {
  SetUpMarch();
  // Listed against arrival order: the lowest index goes first.
  const double xs[] = {100.0, 70.0, 120.0, 90.0};
  for (int j = 0; j < 4; ++j) Enemies[j].X = xs[j];
  Enemies[4].X = 60.0;  // behind the player: never in reach
  FireWaveNow();
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    ClearCalls();
    UpdateSpecial();
    EXPECT_EQ(Player.Kills, k < 5 ? k : 4);
    if (k < 5) {
      EXPECT_EQ(Enemies[k - 1].State, 1);
      // A kill draws two random numbers, and an update without a kill draws none. The count
      // matters because later draws come from the same sequence.
      EXPECT_EQ(RandomDrawLimits(), (std::vector<int>{10, 10}));
    } else {
      EXPECT_EQ(CountCalls("RandomUpTo"), 0);
    }
  }
  EXPECT_EQ(Enemies[4].State, 0);
}

// Being behind the edge is not enough, the enemy must also have come in to 640. In update 33 the
// second enemy is at 646 with the edge at 656 and lives; it falls in update 36, at 712 - 72 = 640.
// The third is still at 712 when the wave ends.
TEST(SpecialAttack, WaveSlaysArrivalsOnceTheyEnterBehindItsEdge) {
  SetUpMarch();
  // Walking in 2 pixels a frame; the edge passes 640 before they enter.
  Enemies[0].X = 706.0;  // in reach from update 33
  Enemies[1].X = 712.0;  // in reach from update 36
  Enemies[2].X = 790.0;  // enters after the wave has gone
  FireWaveNow();
  std::vector<int> slainAt(3, -1);
  for (int k = 1; k <= 39; ++k) {
    // The enemies walk before the wave looks at them, so update k sees them 2k pixels further in.
    for (int j = 0; j < 3; ++j) Enemies[j].X -= 2.0;
    UpdateSpecial();
    for (int j = 0; j < 3; ++j) {
      if (Enemies[j].State == 1 && slainAt[j] < 0) slainAt[j] = k;
    }
  }
  EXPECT_EQ(slainAt, (std::vector<int>{33, 36, -1}));
}

TEST(SpecialAttack, WaveKillLaunchesAndStartsABlastOverTheEnemy) {
  SetUpMarch();
  // The fraction and the odd width show the rounding: 51 / 2 is cut to 25 first, and 25 + 140.5 -
  // 96 = 69.5 is cut to 69. Halving without the cut would give 70.
  Enemies[0].X = 140.5;
  Enemies[0].Width = 51;
  Enemies[0].Height = 77;
  Enemies[0].Y = 227.0;
  FireWaveNow();
  // Drops the sound of the firing itself, so that the kill's voice is the one sound left to count.
  ClearCalls();
  FakeQueueRandom({10, 4});
  UpdateSpecial();
  const Enemy& enemy = Enemies[0];
  EXPECT_EQ(enemy.State, 1);
  EXPECT_EQ(enemy.Vx, -25.0);
  EXPECT_EQ(enemy.Vy, -19.0);
  EXPECT_EQ(enemy.BlastActive, 1);
  EXPECT_EQ(enemy.BlastFrame, 0);
  EXPECT_EQ(enemy.BlastX, 25 + 140 - 96);  // 69.5 truncated
  EXPECT_EQ(enemy.BlastY, 38 + 227 - 96);
  EXPECT_EQ(Player.Kills, 1);
  const auto sounds = CallsNamed("PlaySoundHandle");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].args, (std::vector<int>{kHitVoice, 1, 1}));
}

// In the boss fight the same key starts a burst instead of a wave, and the damage lands in the
// very update of the press.
TEST(SpecialAttack, BurstOnTheBossDealsAThousandAndDrawsInOrder) {
  SetUpBossFight();
  Player.Gauge = 300;
  // Shake a, shake b, x jitter, y jitter.
  FakeQueueRandom({100, 0, 3, 17});
  PressSpace();
  UpdateSpecial();
  EXPECT_EQ(RandomDrawLimits(), (std::vector<int>{100, 100, 20, 20}));
  EXPECT_EQ(Bosses[0].Hp, 8000);
  EXPECT_EQ(Player.Gauge, 200);
  EXPECT_EQ(Player.Pose, POSE_SPECIAL);
  // A shake draw d becomes (d - 50) / 400, so the queued 100 and 0 give the two extremes, 0.125
  // and -0.125.
  EXPECT_DOUBLE_EQ(ShakeParticles[0].Kx, 50 / 400.0);
  EXPECT_DOUBLE_EQ(ShakeParticles[0].Ky, -50 / 400.0);
  EXPECT_EQ(BurstEffects[0].Active, 1);
  EXPECT_EQ(BurstEffects[0].X, 3 + 75 + 400 - 106);
  EXPECT_EQ(BurstEffects[0].Y, 17 + 100 + 104 - 106);
  const auto sounds = CallsNamed("PlaySoundHandle");
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].args[0], kHeavySlashSound);
  EXPECT_EQ(sounds[1].args[0], kHitVoice);

  // A second press on a later frame: 2000 in all, 100 left.
  ReleaseSpace();
  UpdateSpecial();
  PressSpace();
  UpdateSpecial();
  EXPECT_EQ(Bosses[0].Hp, 7000);
  EXPECT_EQ(Player.Gauge, 100);
  // The first burst is still running, so the second takes the next slot.
  EXPECT_EQ(BurstEffects[1].Active, 1);
  EXPECT_EQ(FireWave.Active, 0);
}

// Unlike the wave, a burst is drawn in the update that starts it: one draw from the press and 48
// from the loop make 49. Frames 46 and 47 show image 1823, frame 48 alone 1824.
TEST(SpecialAttack, BurstShowsTwentyFourImagesTwiceAndTheLastOnce) {
  SetUpBossFight();
  Player.Gauge = 100;
  PressSpace();
  UpdateSpecial();
  ReleaseSpace();
  for (int frame = 1; frame < 49; ++frame) UpdateSpecial();
  const auto draws = CallsNamed("DrawImage");
  ASSERT_EQ(draws.size(), 49u);
  for (int frame = 0; frame < 49; ++frame) {
    EXPECT_EQ(draws[frame].args[2], 1800 + frame / 2) << frame;
  }
  EXPECT_EQ(draws[48].args[2], 1824);
  EXPECT_EQ(BurstEffects[0].Active, 0);
  ClearCalls();
  UpdateSpecial();
  EXPECT_EQ(CountCalls("DrawImage"), 0);
}

// A free burst is a condition for the hit, a free shake is not. When refused, the special costs no
// gauge and makes no sound or random draw.
TEST(SpecialAttack, BossSpecialNeedsGaugeAndAFreeBurst) {
  FakeReset();
  ResetGameState();
  struct Case {
    const char* name;
    int gauge;
    bool burstsFull, shakesFull;
    bool fires;
  } const cases[] = {
      {"gauge 99", 99, false, false, false},
      {"every burst running", 300, true, false, false},
      {"every shake running: still a hit", 300, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpBossFight();
    Player.Gauge = c.gauge;
    if (c.burstsFull) {
      for (BurstEffect& burst : BurstEffects) burst.Active = 1;
    }
    if (c.shakesFull) {
      for (ShakeParticle& particle : ShakeParticles) particle.Active = 1;
    }
    PressSpace();
    UpdateSpecial();
    EXPECT_EQ(Bosses[0].Hp, c.fires ? 8000 : 9000);
    EXPECT_EQ(Player.Gauge, c.fires ? c.gauge - 100 : c.gauge);
    EXPECT_EQ(Player.Pose, c.fires ? POSE_SPECIAL : POSE_READY);
    EXPECT_EQ(CountCalls("PlaySoundHandle"), c.fires ? 2 : 0);
    // Even a shake that finds no particle draws its two numbers.
    EXPECT_EQ(CountCalls("RandomUpTo"), c.fires ? 4 : 0);
    // Ten is the number of burst slots: the running ones are still drawn though the press is
    // refused.
    EXPECT_EQ(CountCalls("DrawImage"), c.burstsFull ? 10 : (c.fires ? 1 : 0));
  }
}

// Exactly 0 left counts as beaten: the same update launches the boss and adds the kill.
TEST(SpecialAttack, BurstBeatsTheBossAtZero) {
  SetUpBossFight();
  Bosses[0].Hp = 1000;
  Player.Gauge = 100;
  Player.Kills = 99;
  PressSpace();
  UpdateSpecial();
  EXPECT_EQ(Bosses[0].Hp, 0);
  EXPECT_EQ(Bosses[0].Defeated, 1);
  EXPECT_EQ(Bosses[0].Vx, -15.0);
  EXPECT_EQ(Bosses[0].Vy, -25.0);
  EXPECT_EQ(Player.Kills, 100);
}

TEST(SpecialAttack, RunningWaveStandsStillAndHiddenInTheBossFight) {
  SetUpMarch();
  FireWaveNow();
  UpdateSpecial();
  UpdateSpecial();
  const FireWaveRecord before = FireWave;
  // Only the scene changes, so the wave fired in the march is still active.
  Scene = SCENE_BOSS;
  Bosses[0].Hp = Bosses[0].MaxHp = 2000;
  // Behind the edge, which two updates have brought to 160: a wave still at work would slay this
  // enemy.
  Enemies[0].X = 150.0;
  ClearCalls();
  for (int i = 0; i < 5; ++i) UpdateSpecial();
  EXPECT_EQ(FireWave.X, before.X);
  EXPECT_EQ(FireWave.Frame, before.Frame);
  EXPECT_EQ(FireWave.Active, 1);
  EXPECT_EQ(CountCalls("DrawImage"), 0);
  EXPECT_EQ(Enemies[0].State, 0);
}

// The same far fall seen by a special fired at the beaten boss.
TEST(SpecialAttack, BurstOverABossFarBelowStaysOffScreen) {
  SetUpBossFight();
  Bosses[0].Hp = 0;
  Bosses[0].Defeated = 1;
  // More than an int can hold, so the burst's whole-number position cannot come from a plain
  // conversion. It must still end up below the screen and not wrap round to a visible or negative
  // Y.
  Bosses[0].Y = 3.0e9;
  Player.Gauge = 100;
  PressSpace();
  UpdateSpecial();
  EXPECT_EQ(BurstEffects[0].Active, 1);
  EXPECT_GT(BurstEffects[0].Y, 480);
}

}  // namespace
