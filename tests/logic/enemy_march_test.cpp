// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_fixture.h"

namespace {

// Steps enemies and boss directly with MarchEnemies, without the full frame loop, and compares
// their fields and recorded draws with positions worked out by hand. Enemies are drawn where they
// stood before the step, while the boss and the blasts are drawn where they are after it, so the
// order of drawing and moving is part of what is tested. The value here marks a frame with no draw
// and lies far from every x in the table.
constexpr int kNotDrawn = -100000;

// Every enemy parked far to the right (not drawn), the boss far behind them.
void SetUpMarch() {
  // Enemies start 64 pixels apart from 5000, well right of the 640-pixel screen, so a test moves
  // only the one it needs into view.
  StartMarchOf(1, 5000.0);
  GiveBlastAssets();
  // A pose other than ready, at a nonzero frame, lets the boss test see that both are reset.
  Player.Pose = POSE_SLASH;
  Player.PoseFrame = 5;
  // Each enemy gets its own image handle, so a draw can be traced back to one enemy.
  for (int i = 0; i < ENEMY_COUNT; ++i) Enemies[i].Image = kEnemyImage + i;
  PlaceBoss(1, 20000.0).Image = kBossImage;
}

// Where the given image was drawn this frame, if at all.
std::vector<std::vector<int>> DrawsOf(int image) {
  std::vector<std::vector<int>> out;
  for (const FakeCall& call : CallsNamed("DrawImage")) {
    if (call.args[2] == image) out.push_back(call.args);
  }
  return out;
}

// An enemy counts as visible while x <= 640 and x + width >= 0, both edges included. At 640.25 it
// is hidden, then steps to 638.25 and is drawn at 638. At -64 with width 64 its right edge is 0
// and it is drawn; one step later the edge is -2 and it is not.
TEST(EnemyMarch, DrawnOnlyWhileOverlappingTheScreenBeforeTheStep) {
  FakeReset();
  ResetGameState();
  struct Case {
    const char* name;
    double x;
    int width;
    std::vector<int> drawnX;  // per frame, or kNotDrawn
  } const cases[] = {
      {"left edge on the right edge", 640.0, 64, {640, 638}},
      {"one step right of the screen", 642.0, 64, {kNotDrawn, 640}},
      {"a fraction beyond", 640.25, 64, {kNotDrawn, 638}},
      {"right edge touching the left edge", -64.0, 64, {-64, kNotDrawn}},
      {"wide enemy touching the left edge", -112.0, 112, {-112, kNotDrawn}},
      {"truncated toward zero", -10.5, 64, {-10, -12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpMarch();
    Enemies[7].X = c.x;
    Enemies[7].Width = c.width;
    for (size_t frame = 0; frame < c.drawnX.size(); ++frame) {
      ClearCalls();
      MarchEnemies();
      const auto draws = DrawsOf(kEnemyImage + 7);
      if (c.drawnX[frame] == kNotDrawn) {
        EXPECT_TRUE(draws.empty()) << "frame " << frame;
      } else {
        ASSERT_EQ(draws.size(), 1u) << "frame " << frame;
        EXPECT_EQ(draws[0],
                  (std::vector<int>{c.drawnX[frame], 224, kEnemyImage + 7, 1}));
      }
    }
  }
}

TEST(EnemyMarch, EveryEnemyWalksTwoPixelsAFrame) {
  SetUpMarch();
  for (int frame = 0; frame < 3; ++frame) MarchEnemies();
  for (int i = 0; i < ENEMY_COUNT; ++i) {
    ASSERT_EQ(Enemies[i].X, 5000.0 + 64 * i - 6) << i;
    ASSERT_EQ(Enemies[i].Y, 224.0) << i;
  }
}

TEST(EnemyMarch, SlainEnemyFliesOnItsArc) {
  SetUpMarch();
  Enemy& enemy = Enemies[0];
  enemy.X = 300.0;
  enemy.Vx = -15.0;
  enemy.Vy = -20.0;
  enemy.State = 1;
  double x = 300.0, y = 224.0;
  double highest = y;
  for (int frame = 0; frame < 16; ++frame) {
    SCOPED_TRACE(frame);
    ClearCalls();
    MarchEnemies();
    // Worked out before x is moved on, because the draw uses the position before the step.
    const bool visible = x + 64 >= 0.0 && x <= 640.0;
    EXPECT_EQ(DrawsOf(kEnemyImage).size(), visible ? 1u : 0u);
    x -= 17.0;               // the walk and the flight
    y += -20.0 + 2 * frame;  // rises 20, 18, 16 ... then falls
    EXPECT_DOUBLE_EQ(enemy.X, x);
    EXPECT_DOUBLE_EQ(enemy.Y, y);
    EXPECT_EQ(enemy.FlightTime, frame + 1.0);
    // Half the enemy's size is added and 96 taken off to centre the blast. After the first frame x
    // is 283, giving 219. The position is kept up to date although this test never switches the
    // blast on.
    EXPECT_EQ(enemy.BlastX, static_cast<int>(x + 32 - 96));
    EXPECT_EQ(enemy.BlastY, static_cast<int>(y + 40 - 96));
    if (enemy.Y < highest) highest = enemy.Y;
  }
  // 20 + 18 + ... + 2 = 110 pixels up, then back down: 80 above after 16.
  EXPECT_DOUBLE_EQ(highest, 224.0 - 110);
  EXPECT_DOUBLE_EQ(enemy.Y, 224.0 - 80);
}

TEST(EnemyMarch, BlastFollowsTheFlyingEnemyForTwentyFiveFrames) {
  SetUpMarch();
  Enemy& enemy = Enemies[3];
  enemy.X = 200.0;
  // Odd sizes show that the halves are whole numbers: 51 gives 25 and 77 gives 38.
  enemy.Width = 51;
  enemy.Height = 77;
  enemy.Vx = -15.0;
  enemy.Vy = -15.0;
  enemy.State = 1;
  enemy.BlastActive = 1;
  for (int frame = 0; frame < 25; ++frame) {
    SCOPED_TRACE(frame);
    ClearCalls();
    MarchEnemies();
    // The blast has its own image for each frame, with handles 1900 to 1924. It is expected even
    // once the enemy is out of view: the sixteenth frame starts at x = 200 - 15 * 17 = -55, where
    // a width of 51 no longer reaches the screen.
    const auto blast = DrawsOf(1900 + frame);
    ASSERT_EQ(blast.size(), 1u);
    // Centred on where the enemy is after this frame's step.
    EXPECT_EQ(blast[0][0], static_cast<int>(enemy.X + 25 - 96));
    EXPECT_EQ(blast[0][1], static_cast<int>(enemy.Y + 38 - 96));
  }
  EXPECT_EQ(enemy.BlastActive, 0);
  EXPECT_EQ(enemy.BlastFrame, 0);
  ClearCalls();
  MarchEnemies();
  for (int i = 0; i < 25; ++i) EXPECT_TRUE(DrawsOf(1900 + i).empty());
}

// The active flag alone is not enough: while State is not set to slain, the blast neither
// advances, moves nor is drawn.
TEST(EnemyMarch, MarchingEnemyKeepsItsBlastStill) {
  SetUpMarch();
  Enemies[0].X = 300.0;
  Enemies[0].BlastActive = 1;
  Enemies[0].BlastX = 11;
  MarchEnemies();
  EXPECT_EQ(Enemies[0].BlastFrame, 0);
  EXPECT_EQ(Enemies[0].BlastX, 11);
  EXPECT_TRUE(DrawsOf(1900).empty());
}

// The post is x = 426, which puts the right edge at 576 for a boss 150 wide. From 429 the steps
// give 427 and 425, and the boss is then set back to 426; from 300 it is moved right to the same
// place.
TEST(EnemyMarch, BossSwitchesTheSceneWhenItsRightEdgeReaches576) {
  FakeReset();
  ResetGameState();
  struct Case {
    const char* name;
    double x;
    int framesToPost;
    double postX;
  } const cases[] = {
      {"lands exactly on the post", 430.0, 2, 426.0},
      {"steps past and is placed on it", 429.0, 2, 426.0},
      {"already past at the first step", 300.0, 1, 426.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpMarch();
    Bosses[1].X = c.x;
    for (int frame = 1; frame <= c.framesToPost; ++frame) {
      // Clearing every frame leaves only the arrival frame's calls for the music checks after the
      // loop.
      ClearCalls();
      MarchEnemies();
      // The boss is drawn after its step, before it is placed on the post.
      const auto boss = DrawsOf(kBossImage);
      ASSERT_EQ(boss.size(), 1u);
      EXPECT_EQ(boss[0][0], static_cast<int>(c.x - 2 * frame));
      EXPECT_EQ(Scene, frame < c.framesToPost ? SCENE_MARCH : SCENE_BOSS);
    }
    EXPECT_EQ(Bosses[1].X, c.postX);
    EXPECT_EQ(BossTurnTimer, 420);
    EXPECT_EQ(Player.Pose, POSE_READY);
    EXPECT_EQ(Player.PoseFrame, 0);
    const auto names = CallNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "StopMusicFile");
    const auto music = CallsNamed("PlayMusicFile");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].text, "./Material/BGM/maoudamashii-neorock09.mp3");
    EXPECT_EQ(music[0].args, (std::vector<int>{3}));
  }
}

// After one step the boss is at 19998, far off screen, and is still drawn, unlike an enemy.
TEST(EnemyMarch, BossIsDrawnWithoutAVisibilityTest) {
  SetUpMarch();
  MarchEnemies();
  const auto boss = DrawsOf(kBossImage);
  ASSERT_EQ(boss.size(), 1u);
  EXPECT_EQ(boss[0], (std::vector<int>{19998, 104, kBossImage, 1}));
  EXPECT_EQ(Scene, SCENE_MARCH);
  EXPECT_EQ(CountCalls("PlayMusicFile"), 0);
}

}  // namespace
