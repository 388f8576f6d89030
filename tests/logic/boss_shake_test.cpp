// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "battle_fixture.h"
#include "boss/boss.h"

namespace {

// Checks how a struck boss shakes and how a beaten one flies off, by comparing exact positions in
// the recorded DrawImage call. SetUpBoss puts boss 2 at (400, 100) in a fresh game, SpawnShake
// turns two random draws into a particle, and DrawBossOnce both draws the boss and moves shake or
// flight on by one update. Time in these tests is therefore counted in draws. Random numbers have
// to be queued before SpawnShake, and particles filled by hand after SetUpBoss, which empties the
// pool.
void SetUpBoss() {
  FakeReset();
  ResetGameState();
  Scene = SCENE_BOSS;
  Stage = 2;
  Boss& boss = Bosses[2];
  boss.X = 400.0;
  boss.Y = 100.0;
  boss.Width = 150;
  boss.Height = 204;
  boss.Image = kBossImage;
  boss.Hp = boss.MaxHp = 4000;
}

// Clears the record first, so the one DrawImage expected is this call's own. A function that
// returns a value cannot use ASSERT, so a wrong count is reported with EXPECT and an empty vector
// stands for no draw.
std::vector<int> DrawBossOnce() {
  ClearCalls();
  DrawBoss();
  const auto draws = CallsNamed("DrawImage");
  EXPECT_EQ(draws.size(), 1u);
  return draws.empty() ? std::vector<int>{} : draws[0].args;
}

TEST(BossShake, SpawnDrawsTwoOffsetsAndTakesTheLowestFreeParticle) {
  FakeReset();
  ResetGameState();
  SetUpBoss();
  ShakeParticles[0].Active = 1;
  ShakeParticles[0].Time = 3.0;
  // Each draw lies in 0..50 and has 25 taken off: 50 gives +25 across, 0 gives -25 down.
  FakeQueueRandom({50, 0});
  SpawnShake(25);
  const auto draws = CallsNamed("RandomUpTo");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].args, (std::vector<int>{50, 50}));
  EXPECT_EQ(draws[1].args, (std::vector<int>{50, 0}));
  EXPECT_EQ(ShakeParticles[0].Time, 3.0);
  const ShakeParticle& particle = ShakeParticles[1];
  EXPECT_EQ(particle.Active, 1);
  EXPECT_EQ(particle.Time, -20.0);
  // The offset is divided by 400, the square of the 20 updates to rest, so Kx * Time * Time is the
  // full 25 at Time -20.
  EXPECT_DOUBLE_EQ(particle.Kx, 25 / 400.0);
  EXPECT_DOUBLE_EQ(particle.Ky, -25 / 400.0);
}

TEST(BossShake, FullPoolStillDrawsBothOffsets) {
  FakeReset();
  ResetGameState();
  SetUpBoss();
  for (ShakeParticle& particle : ShakeParticles) {
    particle.Active = 1;
    particle.Time = 7.0;
    particle.Kx = 0.5;
  }
  // With no entry free the hit leaves the particles alone but still uses up two random numbers, so
  // later draws do not depend on whether the pool was full. The range is twice the strength: 2 *
  // 50 = 100.
  SpawnShake(50);
  const auto draws = CallsNamed("RandomUpTo");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].args[0], 100);
  EXPECT_EQ(draws[1].args[0], 100);
  for (const ShakeParticle& particle : ShakeParticles) {
    ASSERT_EQ(particle.Time, 7.0);
    ASSERT_EQ(particle.Kx, 0.5);
  }
}

TEST(BossShake, OneHitEasesToNothingAndSwellsBackOverFortyUpdates) {
  FakeReset();
  ResetGameState();
  SetUpBoss();
  FakeQueueRandom({50, 0});  // a = 25, b = -25
  SpawnShake(25);
  struct Expect {
    double dx;
    int drawnX, drawnY;
    int active;
  };
  std::vector<Expect> byUpdate(41);
  // Time moves on before the offset is taken, so the first draw is at -19: 0.0625 * 361 = 22.5625,
  // and 422.5625 is cut to 422.
  byUpdate[1] = {22.5625, 422, 77, 1};  // -22.5625 + 100 = 77.4375
  byUpdate[20] = {0.0, 400, 100, 1};
  byUpdate[39] = {22.5625, 422, 77, 1};
  byUpdate[40] = {0.0, 400, 100, 0};
  for (int update = 1; update <= 40; ++update) {
    const std::vector<int> draw = DrawBossOnce();
    const ShakeParticle& particle = ShakeParticles[0];
    EXPECT_EQ(particle.Time, update == 40 ? 20.0 : -20.0 + update);
    if (update == 1 || update == 20 || update == 39 || update == 40) {
      SCOPED_TRACE(update);
      const Expect& e = byUpdate[update];
      EXPECT_DOUBLE_EQ(particle.Dx, e.dx);
      EXPECT_DOUBLE_EQ(particle.Dy, -e.dx);
      EXPECT_EQ(particle.Active, e.active);
      EXPECT_EQ(draw, (std::vector<int>{e.drawnX, e.drawnY, kBossImage, 1}));
    }
  }
  // A spent particle neither shifts the boss nor ages any further.
  EXPECT_EQ(DrawBossOnce(), (std::vector<int>{400, 100, kBossImage, 1}));
  EXPECT_EQ(ShakeParticles[0].Time, 20.0);
}

TEST(BossShake, HitsAddTheirOffsetsAndOppositeSignsCancel) {
  FakeReset();
  ResetGameState();
  struct Case {
    const char* name;
    std::vector<int> draws;  // a and b of each hit, from RandomUpTo(50)
    int drawnX, drawnY;
  } const cases[] = {
      {"two alike", {50, 25, 50, 25}, 400 + 45, 100},  // 2 x 22.5625
      {"opposite", {50, 50, 0, 0}, 400, 100},
      {"three", {40, 30, 40, 30, 40, 30}, 400 + 40, 100 + 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpBoss();
    FakeQueueRandom(c.draws);
    for (size_t hit = 0; hit < c.draws.size() / 2; ++hit) SpawnShake(25);
    EXPECT_EQ(DrawBossOnce(),
              (std::vector<int>{c.drawnX, c.drawnY, kBossImage, 1}));
  }
}

TEST(BossShake, BeatenBossFliesLeftRisesThenFallsOffTheBottom) {
  FakeReset();
  ResetGameState();
  SetUpBoss();
  Boss& boss = Bosses[2];
  boss.Defeated = 1;
  boss.Vx = -15.0;
  boss.Vy = -25.0;
  double y = 100.0;
  int frames = 0;
  int risingFrames = 0;
  while (boss.Y < 480.0) {
    const std::vector<int> draw = DrawBossOnce();
    // Drawn before the step.
    EXPECT_EQ(draw[0], 400 - 15 * frames);
    EXPECT_EQ(draw[1], static_cast<int>(y));
    // The fall gains 2 a frame: step 12 is still -1 and step 13 is +1, hence 13 rising frames.
    const double step = -25.0 + 2 * frames;
    if (step < 0) ++risingFrames;
    y += step;
    ++frames;
    ASSERT_DOUBLE_EQ(boss.Y, y);
    // Ends the loop if the boss ever stops falling.
    ASSERT_LT(frames, 100);
  }
  EXPECT_EQ(risingFrames, 13);
  // -25, -23, ...: after n frames y = 100 + n^2 - 26n, first >= 480 at 37.
  EXPECT_EQ(frames, 37);
  EXPECT_EQ(boss.FlightTime, 37.0);
}

TEST(BossShake, BossStandsStillUntilBeaten) {
  FakeReset();
  ResetGameState();
  SetUpBoss();
  Bosses[2].Vx = -15.0;
  for (int i = 0; i < 3; ++i) DrawBossOnce();
  EXPECT_EQ(Bosses[2].X, 400.0);
  EXPECT_EQ(Bosses[2].Y, 100.0);
  EXPECT_EQ(Bosses[2].FlightTime, 0.0);
}

// STAGE CLEAR waits for SPACE while the boss keeps falling; after about 13
// minutes its y no longer fits an int.
TEST(BossShake, LongFallStaysDrawable) {
  FakeReset();
  ResetGameState();
  SetUpBoss();
  Boss& boss = Bosses[2];
  boss.Defeated = 1;
  // Above 2147483647, the largest 32-bit int. Converting such a double straight to int is
  // undefined in C++, so the draw has to bound it first and still land below the screen.
  boss.Y = 3.0e9;
  const std::vector<int> draw = DrawBossOnce();
  EXPECT_GT(draw[1], 480);
}

}  // namespace

// Reduced motion draws the boss within a pixel of where it stands, in each
// direction, while the particles move exactly as they do otherwise.
TEST(BossShake, ReducedMotionDrawsWithinAPixelAndMovesTheSameParticles) {
  struct Case {
    double kx, ky;
  };
  // At Time -19 these reach 21.66, -18.05 and 0.361 pixels across; the last never leaves the
  // pixel, so it must look the same in both modes.
  const Case cases[] = {{0.06, -0.06}, {-0.05, 0.02}, {0.001, 0.0}};
  for (const Case& c : cases) {
    std::vector<ShakeParticle> moved[2];
    std::vector<std::vector<int>> drawn[2];
    for (int reduce = 0; reduce < 2; ++reduce) {
      SetUpBoss();
      ReduceMotion = reduce;
      ShakeParticles[0].Active = 1;
      ShakeParticles[0].Time = -20.0;
      ShakeParticles[0].Kx = c.kx;
      ShakeParticles[0].Ky = c.ky;
      for (int frame = 0; frame < 40; ++frame) {
        drawn[reduce].push_back(DrawBossOnce());
        moved[reduce].push_back(ShakeParticles[0]);
      }
    }
    bool shookMore = false;
    for (int frame = 0; frame < 40; ++frame) {
      const ShakeParticle& a = moved[0][frame];
      const ShakeParticle& b = moved[1][frame];
      ASSERT_EQ(a.Dx, b.Dx);
      ASSERT_EQ(a.Dy, b.Dy);
      ASSERT_EQ(a.Time, b.Time);
      ASSERT_EQ(a.Active, b.Active);
      const std::vector<int>& full = drawn[0][frame];
      const std::vector<int>& soft = drawn[1][frame];
      ASSERT_EQ(soft.size(), full.size());
      EXPECT_LE(std::abs(soft[0] - 400), 1) << "frame " << frame;
      EXPECT_LE(std::abs(soft[1] - 100), 1) << "frame " << frame;
      // Where the shake is within a pixel anyway, it is drawn as ever.
      if (std::abs(full[0] - 400) <= 1 && std::abs(full[1] - 100) <= 1) {
        EXPECT_EQ(soft, full) << "frame " << frame;
      } else {
        shookMore = true;
      }
    }
    // Proves that the two large cases really went past a pixel at full motion; otherwise the
    // comparison would show nothing about the reduced one.
    if (std::abs(c.kx) > 0.01) {
      EXPECT_TRUE(shookMore);
    }
  }
}
