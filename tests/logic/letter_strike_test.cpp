// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "battle_fixture.h"
#include "boss/boss.h"

namespace {

// Drives StrikeLetter one call per frame and checks what a letter press does to the march's
// enemies and to the boss. A test runs a setup helper, places its targets, queues random values if
// it needs them, marks the target key as pressed, strikes, then reads the shared globals and the
// calls the fake platform recorded. The order matters, because a strike replaces TargetIndex: the
// key has to be looked up again for the next press and the old one released. Reach, draw order,
// sounds, gauge, kills and full effect pools are all checked through this same path.
constexpr int kLetterA = 3;  // "A", scan code 0x1E, in stage 0's range
constexpr int kCodeA = 0x1E;

// Stage 0 with every enemy waiting far to the right, out of reach.
void SetUpMarch() {
  StartMarchOf(0, 2000.0);
  GiveStrikeAssets();
  TargetIndex = kLetterA;
  FreshPlayer();
  Player.Pose = POSE_WALK;
  Player.PoseFrame = 4;
}

// Goes through the march setup first, so the assets, target letter and player are the same as in
// the march tests. The boss starts with 2000 hit points, which is twenty strikes of 100.
void SetUpBossFight() {
  SetUpMarch();
  TurnToBossFight(2000);
}

// The value 2 stands for a key that went down on this very frame, the state MarkKeyEdges otherwise
// produces. TargetIndex is read at the time of the call, so this follows whatever letter the last
// strike rolled.
void PressTarget() { KeysNow[Letters[TargetIndex].Code] = 2; }
// Clears the whole keyboard and not just the target's key, because after a strike TargetIndex may
// already name another letter and the key that was pressed could no longer be found through it.
void ReleaseAll() {
  for (unsigned char& key : KeysNow) key = 0;
}

TEST(LetterStrike, SlaysTheFirstEnemyWithItsLeftEdgeInReach) {
  FakeReset();
  ResetGameState();
  struct Case {
    const char* name;
    double x;
    // Reach is open on the left and closed on the right: X must be greater than 64 and at most
    // 640, hence the half-pixel cases on either side.
    bool slain;
  } const cases[] = {
      {"at the player's stand", 64.0, false},
      {"just right of the stand", 64.5, true},
      {"mid screen", 300.0, true},
      {"on the right edge", 640.0, true},
      {"just off the right edge", 640.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpMarch();
    Enemies[0].X = c.x;
    PressTarget();
    StrikeLetter();
    // Every press of the target letter swings and rolls a new letter.
    EXPECT_TRUE(Played(kSlashSound));
    EXPECT_EQ(Player.Pose, POSE_SLASH);
    EXPECT_EQ(Player.PoseFrame, 0);
    EXPECT_EQ(CallsNamed("RandomUpTo")[0].args[0], 8);
    EXPECT_EQ(Enemies[0].State, c.slain ? 1 : 0);
    EXPECT_EQ(Player.Kills, c.slain ? 1 : 0);
    EXPECT_EQ(Player.Gauge, c.slain ? 160 : 150);
    EXPECT_EQ(Played(kHitVoice), c.slain);
    EXPECT_EQ(SlashEffects[0].Active, c.slain ? 1 : 0);
    // A miss draws only the new letter. A hit adds two launch speeds, the slash sequence and two
    // jitters, which makes six.
    EXPECT_EQ(CountCalls("RandomUpTo"), c.slain ? 6 : 1);
  }
}

TEST(LetterStrike, DrawsLetterLaunchAndSlashInOrder) {
  SetUpMarch();
  Enemies[0].X = 300.0;
  // Letter, Vx, Vy, sequence, x jitter, y jitter.
  FakeQueueRandom({4, 3, 7, 2, 0, 20});
  PressTarget();
  StrikeLetter();
  // The limits are inclusive, so 8 covers nine letters. Recorded replays depend on this order: an
  // extra or moved draw would shift every value after it.
  EXPECT_EQ(RandomDrawLimits(), (std::vector<int>{8, 10, 10, 3, 20, 20}));
  EXPECT_EQ(TargetIndex, 4);
  EXPECT_EQ(Enemies[0].Vx, -18.0);
  EXPECT_EQ(Enemies[0].Vy, -22.0);
  const SlashEffect& slash = SlashEffects[0];
  EXPECT_EQ(slash.Sequence, SlashSequences[2]);
  // The position is jitter plus half the enemy's size plus its position, less 106. Here that gives
  // 226 across and 178 down.
  EXPECT_EQ(slash.X, 0 + 32 + 300 - 106);
  EXPECT_EQ(slash.Y, 20 + 40 + 224 - 106);
  // The slash is drawn on the frame it starts, from its first image.
  const auto draws = CallsNamed("DrawImage");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args,
            (std::vector<int>{slash.X, slash.Y, SlashSequences[2][0], 1}));
  const auto sounds = CallsNamed("PlaySoundHandle");
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].args, (std::vector<int>{kSlashSound, 1, 1}));
  EXPECT_EQ(sounds[1].args, (std::vector<int>{kHitVoice, 1, 1}));
}

// Odd sizes and a negative result separate the possible roundings. Integer halves of 51 and 33 are
// 25 and 16; a half of 25.5 would give -14.75 and so -14 for X, while rounding down would give -16
// and -121 instead of -15 and -120.
TEST(LetterStrike, SlashPositionTruncatesTowardZeroWithIntegerHalves) {
  SetUpMarch();
  Enemies[0].X = 65.75;
  Enemies[0].Y = -30.5;  // an enemy high above the ground line
  Enemies[0].Width = 51;
  Enemies[0].Height = 33;
  FakeQueueRandom({0, 0, 0, 0, 0, 0});
  PressTarget();
  StrikeLetter();
  // 25 + 65.75 - 106 = -15.25 and 16 - 30.5 - 106 = -120.5.
  EXPECT_EQ(SlashEffects[0].X, -15);
  EXPECT_EQ(SlashEffects[0].Y, -120);
}

TEST(LetterStrike, SlashShowsEachImageForTwoFramesThenEnds) {
  SetUpMarch();
  Enemies[0].X = 300.0;
  FakeQueueRandom({0, 0, 0, 1, 10, 10});
  PressTarget();
  StrikeLetter();
  ReleaseAll();
  // The pressing call has already drawn frame 0, so nine more calls complete the ten frames: five
  // images for two frames each.
  for (int frame = 1; frame < 10; ++frame) StrikeLetter();
  const auto draws = CallsNamed("DrawImage");
  ASSERT_EQ(draws.size(), 10u);
  for (int frame = 0; frame < 10; ++frame) {
    EXPECT_EQ(draws[frame].args[2], SlashSequences[1][frame / 2]);
  }
  EXPECT_EQ(SlashEffects[0].Active, 0);
  EXPECT_EQ(SlashEffects[0].Frame, 0);
  // Empties the log so that the count below covers only the call after the slash has ended.
  ClearCalls();
  StrikeLetter();
  EXPECT_EQ(CountCalls("DrawImage"), 0);
}

TEST(LetterStrike, OnlyTheTargetKeyCounts) {
  SetUpMarch();
  Enemies[0].X = 300.0;
  // Every key except the target's is marked as just pressed, so a strike that looked at any other
  // key would show up here.
  for (int code = 0; code < 256; ++code) KeysNow[code] = code == kCodeA ? 0 : 2;
  StrikeLetter();
  EXPECT_EQ(Enemies[0].State, 0);
  EXPECT_EQ(CountCalls("PlaySoundHandle"), 0);
  EXPECT_EQ(CountCalls("RandomUpTo"), 0);
  EXPECT_EQ(TargetIndex, kLetterA);
}

TEST(LetterStrike, HeldKeyDoesNotRepeatEvenWhenTheSameLetterComesUp) {
  SetUpMarch();
  for (int i = 0; i < 4; ++i) Enemies[i].X = 100.0 + 64 * i;
  // Through the frame loop's edge marking: down for three reads, up for one,
  // down again. The new letter is A every time.
  const int raw[] = {1, 1, 1, 0, 1};
  const int expectedKills[] = {1, 1, 1, 1, 2};
  for (int frame = 0; frame < 5; ++frame) {
    SCOPED_TRACE(frame);
    // Six values are what one hit consumes, with the letter first, so a roll gives A again and the
    // same key stays the target throughout.
    FakeQueueRandom({kLetterA, 0, 0, 0, 0, 0});
    KeysNow[kCodeA] = static_cast<unsigned char>(raw[frame]);
    MarkKeyEdges();
    StrikeLetter();
    EXPECT_EQ(Player.Kills, expectedKills[frame]);
    EXPECT_EQ(TargetIndex, kLetterA);
  }
  EXPECT_EQ(CountCalls("PlaySoundHandle"), 4);  // two swings, two hits
}

// Index decides, not distance: enemy 3 at 500 falls before enemy 4 at 120, although 4 is much
// closer to the player.
TEST(LetterStrike, LowestIndexInReachIsSlainFirst) {
  SetUpMarch();
  // 0 and 1 already flying, 2 behind the player, 3 and 4 in reach.
  Enemies[0].X = 200.0;
  Enemies[0].State = 1;
  Enemies[1].X = 150.0;
  Enemies[1].State = 1;
  Enemies[2].X = 40.0;
  Enemies[3].X = 500.0;
  Enemies[4].X = 120.0;
  PressTarget();
  StrikeLetter();
  EXPECT_EQ(Enemies[3].State, 1);
  EXPECT_EQ(Enemies[4].State, 0);
  EXPECT_EQ(Enemies[2].State, 0);
  ReleaseAll();
  StrikeLetter();
  PressTarget();
  StrikeLetter();
  EXPECT_EQ(Enemies[4].State, 1);
  EXPECT_EQ(Player.Kills, 2);
}

TEST(LetterStrike, GaugeRisesByTenUpToItsCeiling) {
  // Both kinds of strike fill the gauge, and both stop at its ceiling.
  struct Case {
    const char* name;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // It runs inside the loop, after the reset, so the reset can't wipe out what it set up.
    void (*setUp)();
    bool killsEachStrike;
  } const cases[] = {
      {"an enemy in the march",
       [] {
         SetUpMarch();
         // The last enemy stands at 100 + 20 * 19 = 480, so all twenty are in reach and the 18
         // strikes never run out of targets.
         for (int i = 0; i < 20; ++i) Enemies[i].X = 100.0 + 20 * i;
       },
       true},
      {"the boss",
       [] {
         SetUpBossFight();
         // Eighteen strikes take 1800 hit points, so the boss outlives the loop and Kills stays at
         // 0.
         Bosses[0].Hp = Bosses[0].MaxHp = 5000;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeReset();
    ResetGameState();
    c.setUp();
    for (int strike = 1; strike <= 18; ++strike) {
      PressTarget();
      StrikeLetter();
      ReleaseAll();
      StrikeLetter();
      // The gauge starts at 150, reaches 300 on strike 15 and has to stay there for the last
      // three.
      EXPECT_EQ(Player.Gauge, strike < 15 ? 150 + 10 * strike : 300)
          << "strike " << strike;
      EXPECT_EQ(Player.Kills, c.killsEachStrike ? strike : 0);
    }
  }
}

// In the march the slash is only decoration: without a free slot the enemy still falls and the
// gauge still rises. In the boss fight a full slash pool cancels the hit.
TEST(LetterStrike, FullSlashPoolStillSlaysWithoutANewSlash) {
  SetUpMarch();
  Enemies[0].X = 300.0;
  for (SlashEffect& slash : SlashEffects) {
    slash.Active = 1;
    slash.Frame = 3;
    // The running slashes are drawn during the strike, so each needs a sequence to take its image
    // from.
    slash.Sequence = SlashSequences[0];
  }
  PressTarget();
  StrikeLetter();
  EXPECT_EQ(Enemies[0].State, 1);
  EXPECT_EQ(Player.Kills, 1);
  EXPECT_EQ(Player.Gauge, 160);
  EXPECT_TRUE(Played(kHitVoice));
  EXPECT_EQ(Player.Pose, POSE_SLASH);
  // Letter and launch only: no sequence, no jitter.
  EXPECT_EQ(RandomDrawLimits(), (std::vector<int>{8, 10, 10}));
  // The hundred running slashes are drawn and aged.
  EXPECT_EQ(CountCalls("DrawImage"), 100);
  EXPECT_EQ(SlashEffects[99].Frame, 4);
}

TEST(LetterStrike, BossStrikeDrawsLetterShakeSequenceAndJitterInOrder) {
  SetUpBossFight();
  // Letter, shake a, shake b, sequence, x jitter, y jitter.
  FakeQueueRandom({1, 30, 10, 3, 5, 15});
  PressTarget();
  StrikeLetter();
  EXPECT_EQ(RandomDrawLimits(), (std::vector<int>{8, 50, 50, 3, 20, 20}));
  EXPECT_EQ(TargetIndex, 1);
  EXPECT_EQ(Bosses[0].Hp, 1900);
  EXPECT_EQ(Player.Gauge, 160);
  EXPECT_EQ(Player.Kills, 0);
  EXPECT_EQ(Player.Pose, POSE_SLASH);
  EXPECT_EQ(ShakeParticles[0].Active, 1);
  // The shake draws run from 0 to 50 and are centred by taking off 25: 30 becomes 5 and 10 becomes
  // -15, each then divided by 400.
  EXPECT_DOUBLE_EQ(ShakeParticles[0].Kx, 5 / 400.0);
  EXPECT_DOUBLE_EQ(ShakeParticles[0].Ky, -15 / 400.0);
  EXPECT_EQ(SlashEffects[0].Sequence, SlashSequences[3]);
  EXPECT_EQ(SlashEffects[0].X, 5 + 75 + 400 - 106);
  EXPECT_EQ(SlashEffects[0].Y, 15 + 100 + 104 - 106);
  const auto sounds = CallsNamed("PlaySoundHandle");
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].args[0], kSlashSound);
  EXPECT_EQ(sounds[1].args[0], kHitVoice);
  // The march's enemies are not touched in the fight.
  Enemies[0].X = 300.0;
  EXPECT_EQ(Enemies[0].State, 0);
}

TEST(LetterStrike, BossFallsToTheTwentiethStrike) {
  SetUpBossFight();
  for (int strike = 1; strike <= 20; ++strike) {
    PressTarget();
    StrikeLetter();
    ReleaseAll();
    // Let the slashes finish so the pool never fills.
    for (int i = 0; i < 10; ++i) StrikeLetter();
    EXPECT_EQ(Bosses[0].Defeated, strike == 20 ? 1 : 0) << strike;
  }
  EXPECT_EQ(Bosses[0].Hp, 0);
  EXPECT_EQ(Bosses[0].Vx, -15.0);
  EXPECT_EQ(Bosses[0].Vy, -25.0);
  EXPECT_EQ(Player.Kills, 1);
}

// Once the boss is beaten a further strike adds a kill and restores the launch speeds, but Hp
// stays at 0 instead of going negative and FlightTime runs on from 12.
TEST(LetterStrike, HiddenLetterAfterTheBossFallsCountsAndRelaunches) {
  SetUpBossFight();
  Boss& boss = Bosses[0];
  boss.Hp = 0;
  boss.Defeated = 1;
  boss.Vx = -3.0;
  boss.Vy = 40.0;
  boss.FlightTime = 12.0;
  Player.Kills = 99;
  PressTarget();
  StrikeLetter();
  EXPECT_EQ(Player.Kills, 100);
  EXPECT_EQ(boss.Hp, 0);
  EXPECT_EQ(boss.Vx, -15.0);
  EXPECT_EQ(boss.Vy, -25.0);
  EXPECT_EQ(boss.FlightTime, 12.0);
}

TEST(LetterStrike, PoolsFullInTheBossFight) {
  FakeReset();
  ResetGameState();
  struct Case {
    const char* name;
    bool slashesFull, shakesFull;
    // The expected values after one strike, from 2000 hit points and a gauge of 150. The two shake
    // draws happen even when no particle is free, so the random sequence doesn't depend on that
    // pool.
    int hp, gauge, shakeDraws;
    bool hit;
  } const cases[] = {
      {"no free slash: only the swing", true, false, 2000, 150, 0, false},
      {"no free shake: still a hit", false, true, 1900, 160, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpBossFight();
    if (c.slashesFull) {
      for (SlashEffect& slash : SlashEffects) {
        slash.Active = 1;
        slash.Sequence = SlashSequences[0];
      }
    }
    if (c.shakesFull) {
      for (ShakeParticle& particle : ShakeParticles) {
        particle.Active = 1;
        particle.Time = 5.0;
      }
    }
    const int before = TargetIndex;
    // Queues the letter after the current one, wrapping at nine, so the check that the target
    // changed can't fail by a chance repeat.
    FakeQueueRandom({(before + 1) % 9});
    PressTarget();
    StrikeLetter();
    EXPECT_NE(TargetIndex, before);
    EXPECT_TRUE(Played(kSlashSound));
    EXPECT_EQ(Player.Pose, POSE_SLASH);
    EXPECT_EQ(Bosses[0].Hp, c.hp);
    EXPECT_EQ(Player.Gauge, c.gauge);
    EXPECT_EQ(Played(kHitVoice), c.hit);
    EXPECT_EQ(CountCalls("RandomUpTo"), 1 + c.shakeDraws + (c.hit ? 3 : 0));
    if (c.shakesFull) {
      for (const ShakeParticle& particle : ShakeParticles) {
        ASSERT_EQ(particle.Time, 5.0);
      }
    } else {
      EXPECT_EQ(ShakeParticles[0].Active, 0);
    }
  }
}

TEST(LetterStrike, OutsideTheFightsAPressOnlySwings) {
  SetUpMarch();
  Scene = SCENE_TITLE;
  // The enemy is in reach and the right key is down, so the scene is the only thing left that can
  // stop the kill.
  Enemies[0].X = 300.0;
  PressTarget();
  StrikeLetter();
  EXPECT_EQ(Enemies[0].State, 0);
  EXPECT_EQ(Player.Kills, 0);
}

// STAGE CLEAR waits for SPACE while the beaten boss keeps falling; after about
// 13 minutes its y no longer fits an int, and the hidden letter still strikes.
TEST(LetterStrike, SlashOverABossFarBelowStaysOffScreen) {
  SetUpBossFight();
  Bosses[0].Hp = 0;
  Bosses[0].Defeated = 1;
  // Above 2147483647, the largest 32-bit int. Converting such a double directly is undefined in
  // C++, and a negative result would put the slash above the screen's lower edge.
  Bosses[0].Y = 3.0e9;
  PressTarget();
  StrikeLetter();
  EXPECT_EQ(SlashEffects[0].Active, 1);
  EXPECT_GT(SlashEffects[0].Y, 480);
}

}  // namespace
