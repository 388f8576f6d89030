// SPDX-License-Identifier: GPL-3.0-or-later
// Frames that stand still: the pause (focus lost, the Pause key) and the
// help screen (F1, the first start). While one holds nothing of the game's
// state moves; the keys that end it never reach the game; headless and
// --classic runs never hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "battle/battle.h"
#include "core/keys.h"
#include "core/texts.h"
#include "fake_platform.h"
#include "game_frames.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

constexpr int kKeyA = 0x1E;

std::string Dump() {
  // ctest runs the cases side by side, each a process: a name of its own.
  const std::string path = ::testing::TempDir() + "frame_hold_dump." +
                           std::to_string(getpid()) + ".json";
  EXPECT_TRUE(WriteStateDump(path.c_str()));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(path.c_str());
  return text.str();
}

bool DrewText(int id) {
  const std::string wanted(GameText(id), GameTextLength(id));
  for (const FakeCall& call : Calls()) {
    if ((call.name == "DrawText" || call.name == "DrawTextWithFont") &&
        call.text == wanted) {
      return true;
    }
  }
  return false;
}

class FrameHoldTest : public GameFramesTest {
 protected:
  void SetUp() override {
    GameFramesTest::SetUp();
    HoldsAllowed = true;
  }

  // Into STAGE01's march, some frames along.
  void IntoMarch() {
    Frame({KEY_SPACE});
    Frame();
    ASSERT_EQ(Scene, SCENE_MARCH);
    for (int i = 0; i < 40; ++i) Frame();
  }
};

enum class Start { kFocusLost, kPauseKey, kF1, kFirstStart };

}  // namespace

TEST_F(FrameHoldTest, NothingMovesWhileHeldAndAKeyGoesOn) {
  struct Case {
    const char* name;
    Start start;
    int drawn;  // a text the hold's first frame draws
  };
  const Case cases[] = {
      {"focus lost", Start::kFocusLost, TEXT_PAUSE_GO_ON},
      {"Pause key", Start::kPauseKey, TEXT_PAUSE_GO_ON},
      {"F1", Start::kF1, TEXT_HELP_CLOSE},
      {"first start", Start::kFirstStart, TEXT_HELP_CLOSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    IntoMarch();
    // The key that asks for the hold is read in a frame that still runs.
    switch (c.start) {
      case Start::kFocusLost:
        FakeWindowFocused = false;
        break;
      case Start::kPauseKey:
        Frame({KEY_PAUSE});
        break;
      case Start::kF1:
        Frame({KEY_F1});
        break;
      case Start::kFirstStart:
        HelpAtStart = true;
        break;
    }
    const std::string before = Dump();
    const unsigned frames = FrameCount;
    // The first held frame draws the overlay or the help, the rest nothing:
    // the picture stands as it is.
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(DrewText(c.drawn));
    for (int i = 0; i < 200; ++i) {
      ASSERT_TRUE(Frame());
      EXPECT_EQ(CountCalls("DrawImage") + CountCalls("DrawText") +
                    CountCalls("DrawTextWithFont") + CountCalls("DrawRect"),
                0);
    }
    FakeWindowFocused = true;
    // Back in focus the hold waits for a key; the key down is not enough,
    // and none of it reaches the game.
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame({kKeyA}));
    ASSERT_TRUE(Frame({kKeyA}));
    EXPECT_EQ(FrameCount, frames);
    EXPECT_EQ(Dump(), before);
    // Let go, the game goes on in that very frame.
    ASSERT_TRUE(Frame());
    EXPECT_EQ(FrameCount, frames + 1);
    EXPECT_EQ(KeysNow[kKeyA], 0);
    // And the key that began it does not begin it again.
    ASSERT_TRUE(Frame());
    EXPECT_EQ(FrameCount, frames + 2);
  }
}

TEST_F(FrameHoldTest, WhatEndsAHoldAndWhatDoesNot) {
  IntoMarch();
  // The Pause key held on: letting it go does not end the pause it began.
  Frame({KEY_PAUSE});
  const unsigned frames = FrameCount;
  for (int i = 0; i < 5; ++i) Frame({KEY_PAUSE});
  Frame();
  Frame();
  EXPECT_EQ(FrameCount, frames);
  // A click on the window does.
  ++FakeMouseClicks;
  Frame();
  EXPECT_EQ(FrameCount, frames + 1);

  // A click in the background does not: the window must have the focus.
  FakeWindowFocused = false;
  Frame();
  ++FakeMouseClicks;
  Frame();
  EXPECT_EQ(FrameCount, frames + 1);
  // F12 quits from a hold.
  EXPECT_FALSE(Frame({KEY_F12}));
}

TEST_F(FrameHoldTest, OutsidePlayTheBackgroundStandsStillWithoutOverlay) {
  Frame();
  ASSERT_EQ(Scene, SCENE_TITLE);
  FakeWindowFocused = false;
  const unsigned frames = FrameCount;
  Frame();
  Frame();
  EXPECT_FALSE(DrewText(TEXT_PAUSE_GO_ON));
  EXPECT_EQ(FrameCount, frames);
  // The Pause key means nothing on the title; focus alone goes on.
  FakeWindowFocused = true;
  Frame({KEY_PAUSE});
  Frame();
  EXPECT_EQ(FrameCount, frames + 2);
  // F1 shows the help from the title too.
  Frame({KEY_F1});
  Frame();
  EXPECT_TRUE(DrewText(TEXT_HELP_CLOSE));
  EXPECT_EQ(FrameCount, frames + 3);
}

TEST_F(FrameHoldTest, HeadlessAndClassicRunsNeverHold) {
  HoldsAllowed = false;  // what the command line sets for both
  HelpAtStart = false;
  IntoMarch();
  const unsigned frames = FrameCount;
  FakeWindowFocused = false;
  Frame({KEY_PAUSE});
  Frame({KEY_F1});
  Frame();
  EXPECT_EQ(FrameCount, frames + 3);
  EXPECT_FALSE(DrewText(TEXT_PAUSE_GO_ON));
  EXPECT_FALSE(DrewText(TEXT_HELP_CLOSE));
}
