// SPDX-License-Identifier: GPL-3.0-or-later
// The captioned ending frame by frame against the recording fake.
#include "ending/ending.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "battle/battle.h"
#include "fake_platform.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "sjis.h"

namespace {

// Puts the game straight into the ending, chooses a frame by setting the counter, runs it through
// the real frame loop and reads the recorded calls to see what was drawn and played. A caption is
// matched by its exact Shift-JIS bytes, since drawing and measuring both record the text they were
// given. The call record keeps growing until it is cleared, so each check covers everything since
// the last clear.
const std::string kFallen = Sjis("コルバンは死んだ…");
const std::string kNoLongerPopular =
    Sjis("「もう、人気者になれなくても良いんだね…」");
const std::string kHeavenGames =
    Sjis("「うん、これからは天国で作りたいゲームを作るんだ」");
const std::string kSunrise = Sjis("朝日が昇る…");
const std::string kEnd = Sjis("SorvelinⅢ END");

// The image and sound are registered before SetUpGame so that loading finds them; the two asserts
// catch a handle left at -1, which would make later comparisons with it meaningless.
void EnterEnding() {
  FakeReset();
  ResetGameState();
  FakeAddImage("./Material/Graph/ending.jpg", 640, 480);
  FakeAddSound("./Material/SE/tm2_slash003.wav");
  SetUpGame();
  ASSERT_NE(EndingImage, -1);
  ASSERT_NE(HeavySlashSound, -1);
  Scene = SCENE_ENDING;
  EndingCounter = 0;
}

// The whole keyboard is cleared first, so a key not listed counts as released, and naming a key in
// two calls running means it is held. Recorded calls are not cleared here.
void Frame(std::initializer_list<int> down = {}) {
  std::memset(FakeKeyboard, 0, sizeof FakeKeyboard);
  for (int key : down) FakeKeyboard[key] = 1;
  RunFrame();
}

// The frame numbered n (EndingCounter after it) with these keys down.
void FrameNumber(int n, std::initializer_list<int> down = {}) {
  // The frame itself adds one to the counter, so frame 300 is reached by starting from 299.
  EndingCounter = n - 1;
  ClearCalls();
  Frame(down);
}

std::vector<std::string> CaptionsDrawn() {
  std::vector<std::string> texts;
  for (const FakeCall& call : CallsNamed("DrawText"))
    texts.push_back(call.text);
  return texts;
}

// Full-width characters take two bytes and ASCII one: the last caption is 8 + 2 + 1 + 3 = 14.
TEST(Ending, CaptionTextsHaveTheirShiftJisLengths) {
  struct Case {
    std::string text;
    std::size_t bytes;
  };
  for (const Case& c :
       {Case{kFallen, 18}, Case{kNoLongerPopular, 42}, Case{kHeavenGames, 50},
        Case{kSunrise, 12}, Case{kEnd, 14}}) {
    EXPECT_EQ(c.text.size(), c.bytes) << c.text;
  }
}

TEST(Ending, CaptionsFollowTheFrameSchedule) {
  using Texts = std::vector<std::string>;
  struct Case {
    int n;
    Texts captions;
  };
  const Texts abc = {kFallen, kNoLongerPopular, kHeavenGames};
  // Each change is tested on the frame before it and on the frame itself. Captions pile up until
  // 900, when the sunrise line replaces all three.
  const std::vector<Case> cases = {
      {1, {}},
      {299, {}},
      {300, {kFallen}},
      {499, {kFallen}},
      {500, {kFallen, kNoLongerPopular}},
      {699, {kFallen, kNoLongerPopular}},
      {700, abc},
      {899, abc},
      {900, {kSunrise}},
      {1099, {kSunrise}},
      {1100, {kEnd}},
      {100000, {kEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EnterEnding();
    FrameNumber(c.n);
    EXPECT_EQ(EndingCounter, c.n);
    EXPECT_EQ(CaptionsDrawn(), c.captions);
    const std::vector<FakeCall> images = CallsNamed("DrawImage");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].args, (std::vector<int>{0, 0, EndingImage, 0}));
    EXPECT_EQ(Scene, SCENE_ENDING);
  }
}

// The expected x comes from the byte count, not the character count: at 8 pixels a byte, 18 bytes
// would be 144 wide and start at 248.
TEST(Ending, EachCaptionIsMeasuredByItsBytesAndCentred) {
  struct Case {
    int n;
    std::string text;
    int y;
  };
  for (const Case& c :
       {Case{700, kFallen, 190}, Case{700, kNoLongerPopular, 215},
        Case{700, kHeavenGames, 240}, Case{900, kSunrise, 190},
        Case{1100, kEnd, 230}}) {
    SCOPED_TRACE(c.text);
    EnterEnding();
    FrameNumber(c.n);
    const int bytes = static_cast<int>(c.text.size());
    // Without this flag the loop would pass silently if the caption were never measured.
    bool measured = false;
    for (const FakeCall& call : CallsNamed("MeasureText")) {
      if (call.text != c.text) continue;
      measured = true;
      EXPECT_EQ(call.args, (std::vector<int>{bytes, 0}));
    }
    EXPECT_TRUE(measured);
    bool drawn = false;
    for (const FakeCall& call : CallsNamed("DrawText")) {
      if (call.text != c.text) continue;
      drawn = true;
      const int x = (640 - bytes * FakeCharWidth(-1)) >> 1;
      EXPECT_EQ(call.args, (std::vector<int>{x, c.y, White, NearBlack}));
    }
    EXPECT_TRUE(drawn);
  }
}

TEST(Ending, SpaceReturnsToTheTitleOnlyFromFrame1100) {
  EnterEnding();
  for (int n : {1, 300, 900, 1099}) {
    SCOPED_TRACE(n);
    FrameNumber(n, {KEY_SPACE});
    // This also runs one more frame without clearing the record, so the sound check below covers
    // both frames.
    Frame();  // let go, so the next press is fresh
    EXPECT_EQ(Scene, SCENE_ENDING);
    EXPECT_FALSE(Played(HeavySlashSound));
  }

  FrameNumber(1100, {KEY_SPACE});
  EXPECT_EQ(Scene, SCENE_TITLE);
  EXPECT_EQ(EndingCounter, 0);
  EXPECT_TRUE(Played(HeavySlashSound));
  // The title replaces the ending music itself.
  EXPECT_EQ(CountCalls("StopMusicFile"), 0);
  EXPECT_EQ(CountCalls("PlayMusicFile"), 0);
}

// Only a fresh press leaves the ending: holding SPACE from 1099 into 1100 does nothing, and it
// works after a release.
TEST(Ending, HeldSpaceDoesNotLeaveWhenTheLastCaptionAppears) {
  EnterEnding();
  FrameNumber(1099, {KEY_SPACE});
  Frame({KEY_SPACE});  // frame 1100, SPACE still held from before
  EXPECT_EQ(Scene, SCENE_ENDING);
  Frame();
  Frame({KEY_SPACE});
  EXPECT_EQ(Scene, SCENE_TITLE);
}

TEST(Ending, CounterKeepsRisingWhileTheLastCaptionShows) {
  EnterEnding();
  EndingCounter = 1100;
  for (int i = 0; i < 500; ++i) Frame();
  EXPECT_EQ(EndingCounter, 1600);
  EXPECT_EQ(Scene, SCENE_ENDING);
  // The record holds the captions of all 500 frames, so only the last one is compared.
  EXPECT_EQ(CaptionsDrawn().back(), kEnd);
}

// Unlike SPACE, which waits for frame 1100 and starts no music here, ESCAPE works early and starts
// a music file in the same frame.
TEST(Ending, EscapeReturnsToTheTitleAtAnyFrame) {
  for (int n : {1, 500, 1200}) {
    SCOPED_TRACE(n);
    EnterEnding();
    FrameNumber(n, {KEY_ESCAPE});
    EXPECT_EQ(Scene, SCENE_TITLE);
    EXPECT_EQ(EndingCounter, 0);
    const std::vector<FakeCall> plays = CallsNamed("PlayMusicFile");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].text, "./Material/BGM/maoudamashii-neorock02.mp3");
    EXPECT_EQ(plays[0].args, std::vector<int>{3});
  }
}

}  // namespace
