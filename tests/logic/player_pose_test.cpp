// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "battle_fixture.h"
#include "sjis.h"

namespace {

// Checks the player's pose timing and what is drawn for the player: sprite, portrait, kill
// counter, hit point bar and the knockback at zero hit points. StartFresh clears the fake's call
// log and the game state, then gives the images and the font recognisable handles, so a recorded
// draw tells which frame was shown. It has to come before a test sets Player, Stage or Bosses,
// since it resets them. UpdatePose moves the pose on, while DrawPlayerStatus draws and also moves
// the knockback, so repeated draws change state.
void StartFresh(int scene) {
  FakeReset();
  ResetGameState();
  InitPalette();
  // Distinct made-up handles so every draw names the frame it shows.
  GivePoseAssets();
  BigFont = 77;
  Scene = scene;
  Stage = 0;
  FreshPlayer();
}

struct Shown {
  int pose;
  int frame;
  int ticks;  // consecutive frames on screen
};

// Runs the pose machine the way the scenes do (draw, then update) and
// collapses what is on screen into runs until `stopAfter` updates.
std::vector<Shown> RunPose(int stopAfter) {
  std::vector<Shown> runs;
  // Each pass samples before it updates, so the starting state counts as the first tick and the
  // last sample comes after stopAfter - 1 updates.
  for (int i = 0; i < stopAfter; ++i) {
    if (!runs.empty() && runs.back().pose == Player.Pose &&
        runs.back().frame == Player.PoseFrame) {
      runs.back().ticks += 1;
    } else {
      // A change of pose or of frame opens a new run. A walk that wraps from frame 11 to 0
      // therefore shows up as a run of its own.
      runs.push_back({Player.Pose, Player.PoseFrame, 1});
    }
    UpdatePose();
  }
  return runs;
}

struct PoseCase {
  const char* name;
  int scene;
  int pose;
  int shownFrames;  // frames 0..shownFrames-1 before the pose ends or wraps
  // For a slash or a special this depends on the scene: walking in the march, standing ready in
  // the boss fight.
  int nextPose;
};

TEST(PlayerPose, EachPoseShowsItsFramesForFiveTicksThenMovesOn) {
  FakeReset();
  ResetGameState();
  const PoseCase cases[] = {
      {"walk wraps", SCENE_MARCH, POSE_WALK, 12, POSE_WALK},
      {"ready wraps", SCENE_BOSS, POSE_READY, 16, POSE_READY},
      {"slash in the march walks on", SCENE_MARCH, POSE_SLASH, 10, POSE_WALK},
      {"slash in the fight stands ready", SCENE_BOSS, POSE_SLASH, 10,
       POSE_READY},
      {"special in the march", SCENE_MARCH, POSE_SPECIAL, 12, POSE_WALK},
      {"special in the fight", SCENE_BOSS, POSE_SPECIAL, 12, POSE_READY},
  };
  for (const PoseCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh(c.scene);
    Player.Pose = c.pose;
    Player.PoseFrame = 0;
    Player.PoseTick = 0;
    // One sample more than the pose lasts, to catch what follows. The walk takes 12 * 5 = 60
    // samples, and the 61st shows frame 0 again, giving 13 runs.
    const std::vector<Shown> runs = RunPose(c.shownFrames * 5 + 1);
    ASSERT_EQ(runs.size(), static_cast<size_t>(c.shownFrames + 1));
    for (int f = 0; f < c.shownFrames; ++f) {
      EXPECT_EQ(runs[f].pose, c.pose);
      EXPECT_EQ(runs[f].frame, f);
      EXPECT_EQ(runs[f].ticks, 5) << "frame " << f;
    }
    EXPECT_EQ(runs.back().pose, c.nextPose);
    EXPECT_EQ(runs.back().frame, 0);
  }
}

TEST(PlayerPose, GuardHoldsItsThirdFrameForTwentyOneTicks) {
  FakeReset();
  ResetGameState();
  StartFresh(SCENE_BOSS);
  Player.Pose = POSE_GUARD;
  Player.PoseFrame = 0;
  Player.PoseTick = 0;
  // One term for each guard frame, plus one sample for the pose that comes next: 37 in all.
  const std::vector<Shown> runs = RunPose(5 + 5 + 21 + 5 + 1);
  ASSERT_EQ(runs.size(), 5u);
  const int expectedTicks[] = {5, 5, 21, 5};
  for (int f = 0; f < 4; ++f) {
    EXPECT_EQ(runs[f].pose, POSE_GUARD);
    EXPECT_EQ(runs[f].frame, f);
    EXPECT_EQ(runs[f].ticks, expectedTicks[f]) << "frame " << f;
  }
  EXPECT_EQ(runs[4].pose, POSE_READY);
  EXPECT_EQ(runs[4].frame, 0);
}

TEST(PlayerPose, GuardEndsInReadyEvenDuringTheMarch) {
  FakeReset();
  ResetGameState();
  StartFresh(SCENE_MARCH);
  Player.Pose = POSE_GUARD;
  Player.PoseFrame = 3;
  // The fifth and last tick of the last guard frame, so a single update ends the pose.
  Player.PoseTick = 4;
  UpdatePose();
  // Unlike a slash or a special, a guard doesn't look at the scene when it ends.
  EXPECT_EQ(Player.Pose, POSE_READY);
  EXPECT_EQ(Player.PoseFrame, 0);
}

// The handles encode what they show: a base of 1000 to 1400 for the pose plus the frame number, so
// slash frame 9 is 1209. A wrong pose or frame can't pass for the right one.
TEST(PlayerPose, SpriteIsTheMirroredFrameOfThePose) {
  FakeReset();
  ResetGameState();
  struct Case {
    int pose, frame, handle;
  } const cases[] = {
      {POSE_WALK, 11, 1011},   {POSE_READY, 15, 1115}, {POSE_SLASH, 9, 1209},
      {POSE_SPECIAL, 4, 1304}, {POSE_GUARD, 2, 1402},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pose);
    StartFresh(SCENE_MARCH);
    Player.Pose = c.pose;
    Player.PoseFrame = c.frame;
    DrawPlayerStatus();
    const auto sprites = CallsNamed("DrawImageMirrored");
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].args, (std::vector<int>{64, 168, c.handle, 1}));
  }
}

TEST(PlayerPose, PortraitFollowsThePose) {
  FakeReset();
  ResetGameState();
  struct Case {
    int pose, face;
  } const cases[] = {
      {POSE_WALK, 0},  {POSE_READY, 0},   {POSE_SLASH, 2},
      {POSE_GUARD, 2}, {POSE_SPECIAL, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pose);
    StartFresh(SCENE_MARCH);
    Player.Pose = c.pose;
    DrawPortrait();
    ASSERT_EQ(CallsNamed("DrawImage").size(), 1u);
    EXPECT_EQ(CallsNamed("DrawImage")[0].args,
              (std::vector<int>{528, 368, 1500 + c.face, 1}));
  }
}

// The bar starts at x 64 and gains a pixel for every 10 hit points, rounded down: 999 gives 99
// pixels and ends at 163, and 1 gives none and ends at 64. The counter is padded with zeros to
// three digits.
TEST(PlayerPose, KillCounterAndHitPointBar) {
  FakeReset();
  ResetGameState();
  struct Case {
    int hp, kills, barEnd;
    std::string counter;
  } const cases[] = {
      {1000, 0, 164, Sjis("000人斬り")},
      {999, 7, 163, Sjis("007人斬り")},
      {500, 100, 114, Sjis("100人斬り")},
      {1, 42, 64, Sjis("042人斬り")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    StartFresh(SCENE_MARCH);
    Player.Hp = c.hp;
    Player.Kills = c.kills;
    DrawPlayerStatus();
    const auto texts = CallsNamed("DrawTextFormatWithFont");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.counter);
    EXPECT_EQ(texts[0].args, (std::vector<int>{0, 10, White, BigFont}));
    const auto bars = CallsNamed("DrawRect");
    ASSERT_EQ(bars.size(), 2u);
    // The full-length orange bar must be drawn first, since the yellow one covers its left part
    // and leaves the lost hit points visible.
    EXPECT_EQ(bars[0].args, (std::vector<int>{64, 255, 164, 267, Orange, 1}));
    EXPECT_EQ(bars[1].args,
              (std::vector<int>{64, 255, c.barEnd, 267, Yellow, 1}));
  }
}

TEST(PlayerPose, HitPointBarIsHiddenOnceTheStageBossIsBeaten) {
  FakeReset();
  ResetGameState();
  StartFresh(SCENE_BOSS);
  Stage = 2;
  Bosses[2].Defeated = 1;
  // Only the boss of stage 2 is beaten, so the bar would still appear if the check looked at boss
  // 0 instead of the current stage's.
  Bosses[0].Defeated = 0;
  DrawPlayerStatus();
  EXPECT_EQ(CountCalls("DrawRect"), 0);
  EXPECT_EQ(CountCalls("DrawImageMirrored"), 1);
}

// After n frames the offset is 15n across and n * n - 26n down. The player is highest at n = 13,
// 169 pixels up, is level again at 26 and is 120 below the start at 30.
TEST(PlayerPose, KnockbackAtZeroHitPointsFliesRightUpThenDown) {
  FakeReset();
  ResetGameState();
  StartFresh(SCENE_BOSS);
  Player.Hp = 0;
  Player.Pose = POSE_GUARD;
  for (int n = 1; n <= 30; ++n) {
    ClearCalls();
    DrawPlayerStatus();
    // Drawn from where the previous frame's step left it.
    const int before = n - 1;
    const auto sprite = CallsNamed("DrawImageMirrored");
    ASSERT_EQ(sprite.size(), 1u);
    EXPECT_EQ(sprite[0].args[0], 64 + 15 * before);
    EXPECT_EQ(sprite[0].args[1], 168 + before * before - 26 * before);
    EXPECT_DOUBLE_EQ(Player.OffsetX, 15.0 * n);
    EXPECT_DOUBLE_EQ(Player.OffsetY, 1.0 * n * n - 26.0 * n);
    EXPECT_DOUBLE_EQ(Player.FallTime, n);
  }
}

TEST(PlayerPose, NoKnockbackWhileAnyHitPointsRemain) {
  FakeReset();
  ResetGameState();
  StartFresh(SCENE_BOSS);
  // One hit point is the smallest value that must hold the player in place. At zero, five draws
  // would already have moved the player 75 pixels to the right.
  Player.Hp = 1;
  for (int i = 0; i < 5; ++i) DrawPlayerStatus();
  EXPECT_EQ(Player.OffsetX, 0.0);
  EXPECT_EQ(Player.OffsetY, 0.0);
  EXPECT_EQ(Player.FallTime, 0.0);
}

// GAME OVER can wait for SPACE indefinitely while the knockback keeps
// falling: after about 13 minutes OffsetY no longer fits an int.
TEST(PlayerPose, KnockbackFarOffScreenStaysDrawable) {
  FakeReset();
  ResetGameState();
  StartFresh(SCENE_BOSS);
  Player.Hp = 0;
  Player.FallTime = 50000.0;
  Player.OffsetX = 750000.0;
  // This is 2.5e9, beyond the 2147483647 a 32-bit int can hold, while OffsetX still fits and has
  // to come through exactly.
  Player.OffsetY = 50000.0 * 50000.0;
  DrawPlayerStatus();
  const auto sprite = CallsNamed("DrawImageMirrored");
  ASSERT_EQ(sprite.size(), 1u);
  EXPECT_EQ(sprite[0].args[0], 750064);
  // Any value past the bottom edge will do; what matters is that the height doesn't turn negative
  // and bring the sprite back into view.
  EXPECT_GT(sprite[0].args[1], 480);
}

}  // namespace
