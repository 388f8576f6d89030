// SPDX-License-Identifier: GPL-3.0-or-later
// The bars' marks: with bar_marks on, a dark mark stands where each bar's
// fill ends and where the gauge holds the special's cost, and the life bars
// carry their points; off, the frame is drawn as ever, call for call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "battle/battle.h"
#include "core/palette.h"
#include "core/scene.h"
#include "fake_platform.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

struct Rect {
  int x1, y1, x2, y2;
  bool operator==(const Rect& o) const {
    return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
  }
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2
             << ")";
}

bool IsMark(const FakeCall& call) {
  return call.name == "DrawRect" && call.args[4] == NearBlack;
}
bool AllDigits(const std::string& text) {
  return !text.empty() &&
         text.find_first_not_of("0123456789") == std::string::npos;
}
// A figure is written digit by digit (the results panel's pieces), each
// digit a DrawText.
bool IsDigit(const FakeCall& call) {
  return call.name == "DrawText" && call.args[1] >= 0 &&
         call.args[2] == White && call.args[3] == NearBlack &&
         AllDigits(call.text);
}
// The pieces warmed off the screen, and single pieces measured (to warm
// them, to right-align a figure or to step past a digit).
bool IsPieceWork(const FakeCall& call) {
  return (call.name == "DrawText" && call.args[1] < 0) ||
         (call.name == "MeasureText" && call.args[0] == 1);
}

// A figure as written: where its first digit stands, and its digits.
struct Number {
  int x, y;
  std::string text;
};

struct Drawn {
  std::vector<Rect> marks;
  std::vector<Number> numbers;
  std::vector<std::string> rest;  // every other call, in order
};

Drawn Split(const std::vector<FakeCall>& calls) {
  Drawn drawn;
  int nextDigitAt = -1;  // where the figure being read goes on
  for (const FakeCall& call : calls) {
    if (IsMark(call)) {
      drawn.marks.push_back(
          {call.args[0], call.args[1], call.args[2], call.args[3]});
    } else if (IsDigit(call)) {
      const int width = FakeCharWidth(-1) * static_cast<int>(call.text.size());
      if (!drawn.numbers.empty() && call.args[0] == nextDigitAt &&
          call.args[1] == drawn.numbers.back().y) {
        drawn.numbers.back().text += call.text;
      } else {
        drawn.numbers.push_back({call.args[0], call.args[1], call.text});
      }
      nextDigitAt = call.args[0] + width;
    } else if (!IsPieceWork(call)) {
      drawn.rest.push_back(call.ToString());
      nextDigitAt = -1;
    }
  }
  return drawn;
}

void StartGame(int scene) {
  FakeReset();
  ResetGameState();
  FakeAddGameMaterial();
  SetUpGame();
  Scene = scene;
  Stage = 0;
  TargetIndex = 0;
  Player.MaxHp = 1000;
  Player.GaugeMax = 300;
  Player.Pose = scene == SCENE_BOSS ? POSE_READY : POSE_WALK;
  // Every enemy far off to the right: nothing strikes or is struck.
  for (int i = 0; i < ENEMY_COUNT; ++i) {
    Enemies[i].X = 3000.0 + 64 * i;
    Enemies[i].Y = 224.0;
  }
}

// One frame with no key down, drawn with or without the marks.
Drawn DrawFrame(int marks, void (*setUp)()) {
  setUp();
  BarMarks = marks;
  std::memset(FakeKeyboard, 0, sizeof FakeKeyboard);
  ClearCalls();
  RunFrame();
  const Drawn drawn = Split(Calls());
  ResetGameState();
  return drawn;
}

Rect MarkAt(int x, int top, int bottom) {
  return {x - 1, top - 2, x + 1, bottom + 2};
}

struct MarchCase {
  int hp, gauge;
  int lifeEnd, gaugeEnd;  // where each fill ends
};
MarchCase g_march;

void SetUpMarch() {
  StartGame(SCENE_MARCH);
  Player.Hp = g_march.hp;
  Player.Gauge = g_march.gauge;
}

TEST(BarMarks, TheMarchMarksTheLifeAndTheGaugeAndWritesTheLife) {
  const MarchCase cases[] = {
      {1000, 150, 164, 320},  // full life, the gauge half full
      {550, 99, 119, 303},    // one short of the special: on its mark
      {1, 300, 64, 370},      // a point of life shows no fill
      {0, 0, 64, 270},
  };
  for (const MarchCase& c : cases) {
    SCOPED_TRACE(c.hp);
    g_march = c;
    const Drawn plain = DrawFrame(0, SetUpMarch);
    const Drawn marked = DrawFrame(1, SetUpMarch);
    EXPECT_TRUE(plain.marks.empty());
    EXPECT_TRUE(plain.numbers.empty());
    EXPECT_EQ(marked.rest, plain.rest) << "the marks changed other draws";
    const std::vector<Rect> marks = {MarkAt(c.lifeEnd, 255, 267),
                                     MarkAt(c.gaugeEnd, 255, 270),
                                     MarkAt(303, 255, 270)};
    EXPECT_EQ(marked.marks, marks);
    ASSERT_EQ(marked.numbers.size(), 1u);
    const Number& life = marked.numbers[0];
    EXPECT_EQ(life.text, std::to_string(c.hp));
    // Right-aligned four pixels left of the bar.
    EXPECT_EQ(life.x + 8 * static_cast<int>(life.text.size()), 60);
    EXPECT_EQ(life.y, 253);
  }
}

void SetUpFight() {
  StartGame(SCENE_BOSS);
  Player.Hp = 700;
  Player.Gauge = 150;
  BossTurnTimer = 211;  // 210 after this frame's count: half the window
  Boss& b = Bosses[0];
  b.X = 400.0;
  b.Y = 104.0;
  b.Width = 160;
  b.Height = 200;
  b.MaxHp = 2000;
  b.Hp = 1200;
}

TEST(BarMarks, TheFightMarksItsFourBarsAndWritesBothLives) {
  const Drawn plain = DrawFrame(0, SetUpFight);
  const Drawn marked = DrawFrame(1, SetUpFight);
  EXPECT_TRUE(plain.marks.empty());
  EXPECT_TRUE(plain.numbers.empty());
  EXPECT_EQ(marked.rest, plain.rest) << "the marks changed other draws";
  // The fight's bars hang 110 pixels left of the boss (x 290), the boss's
  // own life over it from x 400.
  const std::vector<Rect> marks = {
      MarkAt(134, 255, 267),  // the player's 700 of 1000
      MarkAt(460, 255, 257),  // the boss's 1200 of 2000
      MarkAt(340, 275, 290),  // 210 of the window's 420 frames
      MarkAt(340, 255, 270),  // the gauge's 150 of 300
      MarkAt(323, 255, 270),  // the special's 100
  };
  EXPECT_EQ(marked.marks, marks);
  ASSERT_EQ(marked.numbers.size(), 2u);
  EXPECT_EQ(marked.numbers[0].text, "700");
  EXPECT_EQ(marked.numbers[1].text, "1200");
  EXPECT_EQ(marked.numbers[1].x, 504) << "right of the boss's bar";
}

}  // namespace
