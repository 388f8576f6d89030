// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up sequence, the frame loop's exits, key edge marking and the
// frame-rate readout, against the recording platform.
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/platform.h"
#include "sjis.h"

namespace {

// Tests drive the game in one of two ways: GameMain runs it from start to end, or SetUpGame
// followed by RunFrame steps it one frame at a time. Input goes in beforehand through the fake
// platform's globals (the box's answer, keys, clock, window closing), and the checks read back the
// logged calls and the game's own globals. Both sides are global state, so SetUp resets them
// before every test.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeReset();
    ResetGameState();
  }
};

// The calls of GameMain outside the frame loop, in order.
std::vector<std::string> StartUpCalls() {
  // Names outside this list are dropped, while log order and repeats are kept, so a listed call
  // made twice shows up twice. A new start-up call stays invisible to the test until it is added
  // here.
  const std::vector<std::string> wanted = {
      "SetWindowTitle", "MessageBoxA",   "ChangeWindowMode", "InitGameLibrary",
      "SetScreenMode",  "SetDrawTarget", "EndGameLibrary"};
  std::vector<std::string> out;
  for (const std::string& name : CallNames()) {
    for (const std::string& w : wanted) {
      if (name == w) out.push_back(name);
    }
  }
  return out;
}

}  // namespace

TEST_F(ShellTest, StartUpOrderFollowsTheAnswer) {
  struct Case {
    int answer;
    int initResult;
    int exitCode;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {IDYES,
       0,
       0,
       {"SetWindowTitle", "MessageBoxA", "InitGameLibrary", "SetScreenMode",
        "SetDrawTarget", "EndGameLibrary"}},
      {IDNO,
       0,
       0,
       {"SetWindowTitle", "MessageBoxA", "ChangeWindowMode", "InitGameLibrary",
        "SetScreenMode", "SetDrawTarget", "EndGameLibrary"}},
      // The box closed some other way counts as full screen.
      {0,
       0,
       0,
       {"SetWindowTitle", "MessageBoxA", "InitGameLibrary", "SetScreenMode",
        "SetDrawTarget", "EndGameLibrary"}},
      // A failed initialisation stops at once: no mode, no frame, no end.
      {IDNO,
       -1,
       -1,
       {"SetWindowTitle", "MessageBoxA", "ChangeWindowMode",
        "InitGameLibrary"}},
  };
  for (const Case& c : cases) {
    // SetUp runs once per test, not per case, so each case clears the log and the game's state
    // itself before setting its answers.
    FakeReset();
    ResetGameState();
    FakeMessageBoxAnswer = c.answer;
    FakeInitResult = c.initResult;
    // One present closes the window, so GameMain leaves its loop after a single frame.
    FakeCloseAfterPresents = 1;
    EXPECT_EQ(GameMain(), c.exitCode) << "answer " << c.answer;
    EXPECT_EQ(StartUpCalls(), c.calls) << "answer " << c.answer;
    // StartUpCalls filters these two names out, so the absence of frames and loading has to be
    // counted separately.
    if (c.initResult == -1) {
      EXPECT_EQ(CountCalls("PresentFrame"), 0);
      EXPECT_EQ(CountCalls("LoadImageHandle"), 0);
    }
  }
}

TEST_F(ShellTest, StartUpArgumentsAreTheGameOwn) {
  FakeCloseAfterPresents = 0;
  GameMain();
  EXPECT_EQ(CallsNamed("SetWindowTitle")[0].text,
            Sjis("SorvelinⅢ -ソールヴェリン斬-"));
  const FakeCall box = CallsNamed("MessageBoxA")[0];
  // The fake logs the box's message and caption as one text, joined by a bar.
  EXPECT_EQ(box.text,
            Sjis("フルスクリーンモードで起動しますか？|スクリーン設定"));
  EXPECT_EQ(box.args, std::vector<int>{0x24});
  EXPECT_EQ(CallsNamed("SetScreenMode")[0].args,
            (std::vector<int>{640, 480, 16, 60}));
  EXPECT_EQ(CallsNamed("SetDrawTarget")[0].args, std::vector<int>{-2});
}

TEST_F(ShellTest, SetUpRunsBeforeTheFirstPumpAndLoadsInOrder) {
  FakeCloseAfterPresents = 0;
  GameMain();
  const std::vector<std::string> names = CallNames();
  // A name never called gives -1, which is below every index, so a missing right-hand call fails
  // its comparison.
  auto first = [&](const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
  };
  EXPECT_LT(first("SetDrawTarget"), first("CreateFontToHandle"));
  EXPECT_LT(first("CreateFontToHandle"), first("LoadImageHandle"));
  EXPECT_LT(first("LoadSoundHandle"), first("PumpMessages"));
  // A window closed before the first frame runs no frame at all.
  EXPECT_EQ(CountCalls("ReadKeyboard"), 0);
  EXPECT_EQ(FrameCount, 0u);
}

TEST_F(ShellTest, KeyEdgesMarkTheFirstFrameOnly) {
  // A key's state over successive reads, and what the frame sees.
  const std::vector<int> down = {0, 1, 1, 1, 0, 1, 0, 0, 1};
  // 2 is a key down now but up at the read before, 1 a key still held, 0 a key up. Reads 0, 1, 1
  // give 0, 2, 1, and a press after a release gives 2 again.
  const std::vector<int> seen = {0, 2, 1, 1, 0, 2, 0, 0, 2};
  for (std::size_t frame = 0; frame < down.size(); ++frame) {
    // MarkKeyEdges rewrites KeysNow in place, so the raw state is filled in anew for each frame.
    for (int i = 0; i < 256; ++i)
      KeysNow[i] = static_cast<unsigned char>(down[frame]);
    MarkKeyEdges();
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(KeysNow[i], seen[frame]) << "frame " << frame << " key " << i;
      // The marked value is what carries over, so the next call may find 2 as the previous state
      // and must still take the key as held.
      ASSERT_EQ(KeysPrev[i], seen[frame]);
    }
  }
}

TEST_F(ShellTest, FrameLoopCountsPresentsAndStopsWhenTheWindowCloses) {
  FakeCloseAfterPresents = 5;
  EXPECT_EQ(GameMain(), 0);
  EXPECT_EQ(FrameCount, 5u);
  EXPECT_EQ(CountCalls("PresentFrame"), 5);
  EXPECT_EQ(CountCalls("ReadKeyboard"), 5);
  EXPECT_EQ(CountCalls("ClearDrawTarget"), 5);
}

TEST_F(ShellTest, EachFrameClearsReadsDrawsAndPresentsInOrder) {
  SetUpGame();
  // Drops the calls made by set-up, leaving one frame's log.
  ClearCalls();
  ASSERT_TRUE(RunFrame());
  std::vector<std::string> loop;
  for (const std::string& name : CallNames()) {
    if (name == "ClearDrawTarget" || name == "ReadKeyboard" ||
        name == "MillisecondCount" || name == "PresentFrame" ||
        name == "PumpMessages") {
      loop.push_back(name);
    }
  }
  // Both clock reads come before the present; the frame-rate test's arithmetic relies on two reads
  // a frame.
  EXPECT_EQ(loop, (std::vector<std::string>{
                      "ClearDrawTarget", "ReadKeyboard", "MillisecondCount",
                      "MillisecondCount", "PresentFrame", "PumpMessages"}));
}

TEST_F(ShellTest, F12HeldAtStartRunsExactlyOneFrame) {
  FakeKeyboard[KEY_F12] = 1;
  EXPECT_EQ(GameMain(), 0);
  // The frame that reads the key still completes and counts; the loop ends at the top of the next.
  EXPECT_EQ(FrameCount, 1u);
  EXPECT_EQ(CountCalls("PresentFrame"), 1);
  EXPECT_EQ(CountCalls("EndGameLibrary"), 1);
}

TEST_F(ShellTest, F12EndsTheFrameAfterItIsSeen) {
  SetUpGame();
  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(RunFrame());
  FakeKeyboard[KEY_F12] = 1;
  ASSERT_TRUE(RunFrame());   // seen down here ...
  EXPECT_FALSE(RunFrame());  // ... and the next frame does not start
  // Three idle frames and the one that saw the key; the refused fifth adds nothing.
  EXPECT_EQ(FrameCount, 4u);
}

TEST_F(ShellTest, SceneExitEndsTheLoopAtTheTopOfTheNextFrame) {
  SetUpGame();
  ASSERT_TRUE(RunFrame());
  Scene = SCENE_EXIT;
  // Taken after a frame that did present, so an unchanged count shows the refused call returned
  // without presenting.
  const int presents = CountCalls("PresentFrame");
  EXPECT_FALSE(RunFrame());
  EXPECT_EQ(CountCalls("PresentFrame"), presents);
}

TEST_F(ShellTest, UnknownSceneCallsNothingButTheLoopGoesOn) {
  SetUpGame();
  Scene = 9;
  ClearCalls();
  ASSERT_TRUE(RunFrame());
  EXPECT_EQ(CountCalls("DrawImage"), 0);
  EXPECT_EQ(CountCalls("PresentFrame"), 1);
}

TEST_F(ShellTest, FrameRateReadoutFirstDrawnAtFrame59) {
  // The clock starts at 1000 and every MillisecondCount call advances it by
  // 8 ms, so each entry after the first is 8 ms (from the previous frame's
  // second read), while the first counts from LastMillis = 0.
  FakeMillis = 1000;
  FakeMillisStep = 8;
  SetUpGame();
  // Read after set-up, so any clock reads made there are already included.
  const int before = FakeMillis;
  for (int frame = 0; frame < 59; ++frame) {
    ASSERT_TRUE(RunFrame());
    ASSERT_EQ(CountCalls("DrawTextFormat"), 0) << "frame " << frame;
  }
  ASSERT_TRUE(RunFrame());  // FrameCount 59
  const std::vector<FakeCall> draws = CallsNamed("DrawTextFormat");
  ASSERT_EQ(draws.size(), 1u);
  // Integer division, as in the game's average: from a clock of 1000, (1000 + 472) / 60 gives 24,
  // and 1000.0 / 24 prints as FPS:41.7.
  const int average = (before + 59 * 8) / 60;
  char expected[32];
  std::snprintf(expected, sizeof expected, "FPS:%.1f", 1000.0 / average);
  EXPECT_EQ(draws[0].text, expected);
  EXPECT_EQ(draws[0].args, (std::vector<int>{0, 0, White}));
  EXPECT_EQ(AverageMillis, average);
}

TEST_F(ShellTest, PaletteColours) {
  // The fixture does not run SetUpGame, so the palette is filled here. Comparing through MakeColor
  // keeps the test independent of how a colour is packed.
  InitPalette();
  EXPECT_EQ(White, MakeColor(255, 255, 255));
  EXPECT_EQ(Orange, MakeColor(255, 55, 0));
  EXPECT_EQ(Yellow, MakeColor(255, 255, 55));
  EXPECT_EQ(Green, MakeColor(55, 255, 55));
  EXPECT_EQ(Blue, MakeColor(55, 55, 255));
  EXPECT_EQ(NearBlack, MakeColor(10, 10, 10));
}
