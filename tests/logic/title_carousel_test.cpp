// SPDX-License-Identifier: GPL-3.0-or-later
// The ring of enemy pictures on the title: its first frame, the back-to-front
// order and one full turn, frame by frame through the real frame loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "fake_platform.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "title/title.h"

namespace {

int EnemyWidth(int i) { return 48 + 5 * i; }
int EnemyHeight(int i) { return 49 + 7 * i; }

class TitleCarouselTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeReset();
    ResetGameState();
    char path[64];
    for (int i = 0; i < 12; ++i) {
      std::snprintf(path, sizeof path, "./Material/Graph/enemy%02d.bmp", i);
      FakeAddImage(path, EnemyWidth(i), EnemyHeight(i));
    }
    FakeAddImage("./Material/Graph/ready.png", 512, 576);
    FakeAddImage("./Material/Graph/title.jpg", 640, 480);
    SetUpGame();
    ClearCalls();
  }
};

// Which enemy picture a handle is, 12 for any cell of the centre figure's
// sheet, -1 for anything else.
int ItemOf(int image) {
  for (int i = 0; i < 12; ++i) {
    if (EnemyImages[i] == image) return i;
  }
  for (int f = 0; f < 16; ++f) {
    if (ReadyFrames[f] == image) return 12;
  }
  return -1;
}

// The stretched draws of one frame, in order.
std::vector<FakeCall> StretchedDraws() {
  return CallsNamed("DrawImageStretched");
}

std::vector<int> Rect(const FakeCall& call) {
  return {call.args[0], call.args[1], call.args[2], call.args[3]};
}

}  // namespace

TEST_F(TitleCarouselTest, InitPlacesTheRingAroundTheCentreFigure) {
  const CarouselItem& first = CarouselModel[0];
  EXPECT_EQ(first.X, 240.0);
  EXPECT_EQ(first.Z, 0.0);
  EXPECT_EQ(first.Y, 52.0 - (EnemyHeight(0) >> 1));
  EXPECT_EQ(first.Picture, EnemyImages + 0);

  const CarouselItem& quarter = CarouselModel[3];
  EXPECT_NEAR(quarter.X, 0.0, 1e-6);
  EXPECT_DOUBLE_EQ(quarter.Z, 240.0);
  EXPECT_EQ(quarter.Width, EnemyWidth(3));
  EXPECT_EQ(quarter.Height, EnemyHeight(3));

  const CarouselItem& centre = CarouselModel[12];
  EXPECT_EQ(centre.Picture, ReadyFrames);
  EXPECT_EQ(centre.Width, 128);
  EXPECT_EQ(centre.Height, 144);
  EXPECT_EQ(centre.X, 0.0);
  EXPECT_EQ(centre.Z, 0.0);

  // Projected straight away: the item at 0 degrees is at scale 1, the one at
  // 90 degrees at 1000/1240.
  ProjectCarousel();
  EXPECT_EQ(CarouselView[0].X, 240.0);
  EXPECT_EQ(CarouselView[0].Width, EnemyWidth(0));
  EXPECT_EQ(CarouselView[0].Height, EnemyHeight(0));
  EXPECT_EQ(CarouselView[3].X, 0.0);
  EXPECT_EQ(CarouselView[3].Width, EnemyWidth(3) * 1000 / 1240);
  EXPECT_EQ(CarouselView[3].Height, EnemyHeight(3) * 1000 / 1240);
  EXPECT_EQ(CarouselView[3].Y, 13.0);  // trunc(17 x 1000/1240)
}

TEST_F(TitleCarouselTest, FirstFrameDrawsAfterOneRotationStep) {
  ASSERT_TRUE(RunFrame());
  const std::vector<FakeCall> draws = StretchedDraws();
  ASSERT_EQ(draws.size(), 13u);
  std::vector<int> at0, at90, centre;
  for (const FakeCall& d : draws) {
    EXPECT_EQ(d.args[5], 1) << "drawn transparent";
    if (d.args[4] == EnemyImages[0]) at0 = Rect(d);
    if (d.args[4] == EnemyImages[3]) at90 = Rect(d);
    if (d.args[4] == ReadyFrames[0]) centre = Rect(d);
  }
  // One step of the turn brings the first item slightly nearer (scale 1.005).
  EXPECT_EQ(at0, (std::vector<int>{537, 244, 585, 292}));
  // The item at the back: scale 0.806, a little right of the centre.
  EXPECT_EQ(at90, (std::vector<int>{299, 225, 349, 281}));
  EXPECT_EQ(centre, (std::vector<int>{256, 168, 384, 312}));
}

TEST_F(TitleCarouselTest, SortIsStableAndPutsTheFarthestFirst) {
  const double z[13] = {0, 5, 0, 5, -3, 0, 7, -3, 5, 0, 7, 1, -3};
  for (int i = 0; i < 13; ++i) {
    CarouselModel[i] = CarouselItem{0.0, 0.0, z[i], i, 0, nullptr};
  }
  SortCarousel();
  const std::vector<int> expected = {6, 10, 1, 3, 8, 11, 0, 2, 5, 9, 4, 7, 12};
  std::vector<int> order;
  for (const CarouselItem& item : CarouselModel) order.push_back(item.Width);
  EXPECT_EQ(order, expected);

  // Sorting a sorted ring changes nothing.
  SortCarousel();
  order.clear();
  for (const CarouselItem& item : CarouselModel) order.push_back(item.Width);
  EXPECT_EQ(order, expected);
}

// Over one turn each enemy comes round to the front of the centre figure
// exactly once, and the draws go back to front every frame.
TEST_F(TitleCarouselTest, EveryEnemyPassesInFrontOnceInATurn) {
  constexpr int kFrames = 300;
  std::vector<std::vector<bool>> inFront(12, std::vector<bool>(kFrames));
  for (int t = 0; t < kFrames; ++t) {
    ClearCalls();
    ASSERT_TRUE(RunFrame());
    const std::vector<FakeCall> draws = StretchedDraws();
    ASSERT_EQ(draws.size(), 13u);
    bool centreSeen = false;
    for (int i = 0; i < 13; ++i) {
      const int item = ItemOf(draws[i].args[4]);
      ASSERT_NE(item, -1);
      // Drawn in the view's order, and the view runs from the back forward.
      if (i > 0) {
        EXPECT_GE(CarouselView[i - 1].Z, CarouselView[i].Z) << t;
      }
      if (item == 12) {
        centreSeen = true;
        // The figure steps through its 16 frames every 10 frames.
        EXPECT_EQ(draws[i].args[4], ReadyFrames[((t + 1) / 10) % 16]) << t;
        continue;
      }
      EXPECT_EQ(draws[i].args[4], *CarouselView[i].Picture) << t;
      inFront[item][t] = centreSeen;
    }
  }
  for (int item = 0; item < 12; ++item) {
    int entries = 0;
    int frontFrames = 0;
    for (int t = 0; t < kFrames; ++t) {
      const bool before = inFront[item][(t + kFrames - 1) % kFrames];
      entries += inFront[item][t] && !before;
      frontFrames += inFront[item][t];
    }
    EXPECT_EQ(entries, 1) << "enemy " << item;
    EXPECT_NEAR(frontFrames, kFrames / 2, 2) << "enemy " << item;
  }
}

// Without pictures the ring still turns and draws nothing visible.
TEST(TitleCarouselMissing, MissingPicturesDrawNothing) {
  FakeReset();
  ResetGameState();
  SetUpGame();
  ClearCalls();
  ASSERT_TRUE(RunFrame());
  const std::vector<FakeCall> draws = CallsNamed("DrawImageStretched");
  ASSERT_EQ(draws.size(), 13u);
  for (const FakeCall& d : draws) {
    EXPECT_EQ(d.args[4], -1);
    EXPECT_EQ(d.args[0], d.args[2]) << "size 0 without a picture";
  }
}
