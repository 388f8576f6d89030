// SPDX-License-Identifier: GPL-3.0-or-later
// The title menu frame by frame through the real frame loop: its texts and
// their centring, the cursor with its auto-repeat, and what SPACE does on each
// item.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "battle/battle.h"
#include "fake_platform.h"
#include "game_frames.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "replay/replay.h"
#include "shell/shell.h"
#include "sjis.h"
#include "title/title.h"

namespace {

// J and L are shown in the help line as part of the cross, but the menu does not act on them.
// JAndLMoveNothing needs their codes to press them.
constexpr int KEY_J = 0x24;
constexpr int KEY_L = 0x26;

// This is the text a recorded call gives through ToString, so a test compares the path and the
// second argument in one go.
const std::string kTitleMusic =
    "PlayMusicFile(./Material/BGM/maoudamashii-neorock02.mp3,3)";

// The fixture and the plain TitleMenuLoop test share this list, so a picture or sound added to it
// reaches both.
void RegisterAssets() {
  char path[64];
  FakeAddImage("./Material/Graph/title.jpg", 640, 480);
  // %02d pads to two digits, giving enemy00 to enemy11. The longest path here is 28 characters,
  // well inside the 64-byte buffer.
  for (int i = 0; i < 12; ++i) {
    std::snprintf(path, sizeof path, "./Material/Graph/enemy%02d.bmp", i);
    FakeAddImage(path, 64, 64);
  }
  for (int s = 0; s < 4; ++s) {
    std::snprintf(path, sizeof path, "./Material/Graph/boss%02d.bmp", s);
    FakeAddImage(path, 160, 200);
  }
  FakeAddImage("./Material/Graph/ready.png", 512, 576);
  FakeAddSound("./Material/SE/tm2_switch000.wav");
  FakeAddSound("./Material/SE/tm2_slash000.wav");
  FakeAddSound("./Material/SE/tm2_slash003.wav");
  FakeAddSound("./Material/SE/voice014.wav");
}

class TitleMenuTest : public GameFramesTest {
 protected:
  void AddMaterial() override { RegisterAssets(); }
};

// Builds the expected text of one play call: handle 7 gives "PlaySoundHandle(7,1,1)". Comparing
// whole lists of these also catches a second, unwanted sound.
std::string Sound(int handle) {
  return "PlaySoundHandle(" + std::to_string(handle) + ",1,1)";
}

// The fixture's Frame() leaves one frame's calls to read, so the tests take this list as the
// sounds of the latest frame; an empty list means silence.
std::vector<std::string> SoundsPlayed() {
  std::vector<std::string> out;
  for (const FakeCall& call : CallsNamed("PlaySoundHandle")) {
    out.push_back(call.ToString());
  }
  return out;
}

// Play and stop go into one list in call order, so a test can tell "stop, then play" from the
// reverse.
std::vector<std::string> MusicCalls() {
  std::vector<std::string> out;
  for (const FakeCall& call : Calls()) {
    if (call.name == "PlayMusicFile" || call.name == "StopMusicFile") {
      out.push_back(call.ToString());
    }
  }
  return out;
}

// The label drawn in the cursor colour this frame.
std::string HighlightedLabel() {
  for (const FakeCall& call : CallsNamed("DrawTextWithFont")) {
    // The text is kept apart from args, so args[0] is x, args[1] is y and args[2] the colour. The
    // top menu row is at y 270; the limit keeps out the titles above it. With no orange row the
    // result is an empty string.
    if (call.args[2] == Orange && call.args[1] >= 270) return call.text;
  }
  return "";
}

const FakeCall* TextAt(int y) {
  // Being static, the copy outlives the call, but the next successful call overwrites it. Finish
  // with one result before asking for another.
  static FakeCall found;
  for (const FakeCall& call : Calls()) {
    if ((call.name == "DrawText" || call.name == "DrawTextWithFont") &&
        call.args[1] == y) {
      found = call;
      return &found;
    }
  }
  return nullptr;
}

// The left edge that centres a text on the 640-pixel screen. A 27-byte line at 8 pixels a byte is
// 216 wide, so x is (640 - 216) / 2 = 212.
int Centred(int width) { return (640 - width) >> 1; }

}  // namespace

TEST_F(TitleMenuTest, FirstFrameDrawsPictureRingTextsAndMenuInOrder) {
  ASSERT_TRUE(Frame());
  const std::string small = std::to_string(SmallFont);
  const std::string big = std::to_string(BigFont);
  const std::string white = std::to_string(White);
  const std::string edge = std::to_string(NearBlack);
  // The order is part of the check, as the list is compared whole. STAGE01 is the orange row
  // because the cursor starts on item 1.
  const std::vector<std::string> expected = {
      "DrawImage(0,0," + std::to_string(TitleImage) + ",0)",
      "ring",
      kTitleMusic,
      "SetDefaultFontType(1)",
      Sjis("DrawTextWithFont(SorvelinⅢ,260,40,16777215,") + small + ",0,0)",
      Sjis("DrawTextWithFont(ソールヴェリン斬,128,100,") +
          std::to_string(MakeColor(255, 255, 125)) + "," + big + ",0,0)",
      "DrawText([Q][W][E][A][S][D][Z][X][C],212,420," + white + "," + edge +
          ")",
      Sjis("DrawText(決定：[SPACE] 十字キー：[I, J, K, L] "
           "強制終了：[F12],112,440,") +
          white + "," + edge + ")",
      "DrawText((C)2026 SORVELIN,256,460," + std::to_string(Green) + "," +
          edge + ")",
      Sjis("DrawText(記録：[TAB],544,460,") + white + "," + edge + ")",
      Sjis("DrawText(ドリル：[D],8,460,") + white + "," + edge + ")",
      "DrawTextWithFont(RING ON,272,270," + white + "," + small + ",0,0)",
      "DrawTextWithFont(STAGE01,272,295," + std::to_string(Orange) + "," +
          small + ",0,0)",
      "DrawTextWithFont(STAGE02,272,320," + white + "," + small + ",0,0)",
      "DrawTextWithFont(STAGE03,272,345," + white + "," + small + ",0,0)",
      "DrawTextWithFont(STAGE04,272,370," + white + "," + small + ",0,0)",
      "DrawTextWithFont(EXIT,272,395," + white + "," + small + ",0,0)",
  };
  std::vector<std::string> drawn;
  for (const FakeCall& call : Calls()) {
    if (call.name == "DrawImageStretched") {
      // A run of stretched draws folds into a single "ring" entry, so the list checks where the
      // ring comes in the order. The number of pieces is checked separately below. A listed call
      // in the middle of the ring would split it into two entries and fail.
      if (drawn.empty() || drawn.back() != "ring") drawn.push_back("ring");
    } else if (call.name == "DrawImage" || call.name == "PlayMusicFile" ||
               call.name == "SetDefaultFontType" || call.name == "DrawText" ||
               call.name == "DrawTextWithFont" ||
               call.name == "StopMusicFile") {
      drawn.push_back(call.ToString());
    }
  }
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(CountCalls("DrawImageStretched"), 13);

  // Widths are asked for in the font drawn, by Shift-JIS byte length.
  std::vector<std::string> measured;
  for (const FakeCall& call : Calls()) {
    if (call.name == "MeasureText" || call.name == "MeasureTextWithFont") {
      measured.push_back(call.ToString());
    }
  }
  // The menu is measured once, with "RING OFF", and its rows share the resulting x: 8 bytes at 12
  // pixels make 96, and (640 - 96) / 2 = 272. The two corner texts at y 460 have fixed places and
  // are not measured.
  const std::vector<std::string> lengths = {
      Sjis("MeasureTextWithFont(SorvelinⅢ,10,") + small + ",0)",
      Sjis("MeasureTextWithFont(ソールヴェリン斬,16,") + big + ",0)",
      "MeasureText([Q][W][E][A][S][D][Z][X][C],27,0)",
      Sjis("MeasureText(決定：[SPACE] 十字キー：[I, J, K, L] "
           "強制終了：[F12],52,0)"),
      "MeasureText((C)2026 SORVELIN,16,0)",
      "MeasureTextWithFont(RING OFF,8," + small + ",0)",
  };
  EXPECT_EQ(measured, lengths);
}

TEST_F(TitleMenuTest, HelpLineFollowsTheCursorCentredByByteLength) {
  const std::string help[6] = {
      Sjis("リングアルファベットのON or OFF（未実装）"),
      "[Q][W][E][A][S][D][Z][X][C]",
      "[U][I][O][P][J][K][L][M]",
      "[R][T][Y][F][G][H][V][B][N]",
      Sjis("アルファベット全部"),
      Sjis("ゲーム終了"),
  };
  const char* const labels[6] = {"RING ON", "STAGE01", "STAGE02",
                                 "STAGE03", "STAGE04", "EXIT"};
  for (int item = 0; item < 6; ++item) {
    SCOPED_TRACE("item " + std::to_string(item));
    // Setting the cursor directly skips the key handling, so each item is reached without presses
    // or releases in between.
    Cursor = item;
    ASSERT_TRUE(Frame());
    const FakeCall* line = TextAt(420);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->name, "DrawText");
    EXPECT_EQ(line->text, help[item]);
    // Shift-JIS takes two bytes for each full-width character: the nine characters of item 4 make
    // 18 bytes, 144 pixels, and x 248. Counting characters instead would put the line too far
    // right.
    const int bytes = static_cast<int>(help[item].size());
    EXPECT_EQ(line->args[0], Centred(8 * bytes));
    EXPECT_EQ(HighlightedLabel(), labels[item]);
  }
}

TEST_F(TitleMenuTest, TitleMusicStartsOncePerVisit) {
  for (int t = 0; t < 10; ++t) {
    ASSERT_TRUE(Frame());
    // The first frame starts the music and sets TitleMusicStarted; the later frames must find the
    // flag set and leave music and font type alone.
    EXPECT_EQ(MusicCalls().size(), t == 0 ? 1u : 0u) << t;
    EXPECT_EQ(CountCalls("SetDefaultFontType"), t == 0 ? 1 : 0) << t;
  }
  EXPECT_TRUE(TitleMusicStarted);
}

TEST_F(TitleMenuTest, CursorWrapsBothWays) {
  struct Step {
    int key;
    int cursor;
  };
  // From STAGE01: up to the ring item, up again to EXIT, then down round.
  const Step steps[] = {{KEY_I, 0}, {KEY_I, 5}, {KEY_I, 4}, {KEY_K, 5},
                        {KEY_K, 0}, {KEY_K, 1}, {KEY_K, 2}};
  const char* const labels[6] = {"RING ON", "STAGE01", "STAGE02",
                                 "STAGE03", "STAGE04", "EXIT"};
  ASSERT_EQ(Cursor, 1);
  for (const Step& step : steps) {
    const int before = Cursor;
    ASSERT_TRUE(Frame({step.key}));
    EXPECT_EQ(Cursor, step.cursor);
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{Sound(SwitchSound)});
    // The menu is drawn before the cursor moves: the new item lights up on
    // the next frame.
    EXPECT_EQ(HighlightedLabel(), labels[before]);
    // The empty frame also releases the key, so the next step counts as a fresh press and not as a
    // hold.
    ASSERT_TRUE(Frame());
    EXPECT_EQ(HighlightedLabel(), labels[step.cursor]);
  }
}

TEST_F(TitleMenuTest, HeldKeyRepeatsAfter30FramesThenEvery4) {
  struct Case {
    int key;
    int step;
  };
  for (const Case& c : {Case{KEY_K, 1}, Case{KEY_I, -1}}) {
    SCOPED_TRACE(c.key == KEY_K ? "K" : "I");
    Cursor = 1;
    std::vector<int> moves;
    for (int t = 0; t < 45; ++t) {
      ASSERT_TRUE(Frame({c.key}));
      if (!SoundsPlayed().empty()) moves.push_back(t);
    }
    // The count is 1 on the press and 31 at frame 30, where the repeat starts. Each repeat sets it
    // back to 27, so 31 comes round again four frames later. The next move would be at 46, past
    // the 45 frames played.
    EXPECT_EQ(moves, (std::vector<int>{0, 30, 34, 38, 42}));
    // In C++ % keeps the sign, hence the added 6. Five steps down from 1 give 6, which wraps to 0;
    // five up give -4, which wraps to 2.
    EXPECT_EQ(Cursor, ((1 + 5 * c.step) % 6 + 6) % 6);
    // Let go and press again: a fresh press moves at once.
    ASSERT_TRUE(Frame());
    EXPECT_EQ(HoldUp + HoldDown, 0);
    ASSERT_TRUE(Frame({c.key}));
    EXPECT_EQ(SoundsPlayed().size(), 1u);
    ASSERT_TRUE(Frame());
  }
}

TEST_F(TitleMenuTest, BothKeysHeldMoveNothing) {
  for (int t = 0; t < 60; ++t) {
    ASSERT_TRUE(Frame({KEY_I, KEY_K}));
    EXPECT_TRUE(SoundsPlayed().empty()) << t;
  }
  EXPECT_EQ(Cursor, 1);
  // The counts go on rising while the two keys block each other, one a frame, which is why the
  // single key below moves without a new wait.
  EXPECT_EQ(HoldUp, 60);
  EXPECT_EQ(HoldDown, 60);

  // With I already held long, letting go of K lets I repeat straight away.
  ASSERT_TRUE(Frame({KEY_I}));
  EXPECT_EQ(Cursor, 0);
  EXPECT_EQ(HoldUp, 27);
  EXPECT_EQ(HoldDown, 0);

  // A press of K while I is held is swallowed too.
  ASSERT_TRUE(Frame({KEY_I, KEY_K}));
  EXPECT_EQ(Cursor, 0);
  EXPECT_TRUE(SoundsPlayed().empty());
}

// Both keys held for ever: the counts stop at their top instead of wrapping
// into negative numbers, and the first key let go still repeats at once.
TEST_F(TitleMenuTest, BothKeysHeldForEverDoNotOverflowTheCounts) {
  // One frame takes each count to INT_MAX and the next two must leave it there; adding to INT_MAX
  // is undefined for a signed int.
  HoldUp = INT_MAX - 1;
  HoldDown = INT_MAX - 1;
  for (int t = 0; t < 3; ++t) ASSERT_TRUE(Frame({KEY_I, KEY_K}));
  EXPECT_EQ(HoldUp, INT_MAX);
  EXPECT_EQ(HoldDown, INT_MAX);
  EXPECT_EQ(Cursor, 1);
  ASSERT_TRUE(Frame({KEY_K}));
  EXPECT_EQ(Cursor, 2);
  EXPECT_EQ(HoldDown, 27);
}

TEST_F(TitleMenuTest, JAndLMoveNothing) {
  for (int key : {KEY_J, KEY_L}) {
    // Forty frames go past the 30-frame wait, so a repeat would show up as well as a first move.
    for (int t = 0; t < 40; ++t) {
      ASSERT_TRUE(Frame({key}));
      EXPECT_TRUE(SoundsPlayed().empty());
    }
    ASSERT_TRUE(Frame());
  }
  EXPECT_EQ(Cursor, 1);
}

TEST_F(TitleMenuTest, SpaceOnTheRingItemTogglesItsLabel) {
  Cursor = 0;
  ASSERT_TRUE(Frame({KEY_SPACE}));
  EXPECT_EQ(RingFlag, 0);
  EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{Sound(SlashSound)});
  // Held SPACE does not toggle again.
  ASSERT_TRUE(Frame({KEY_SPACE}));
  EXPECT_EQ(RingFlag, 0);
  // The label is read one frame after the press, since the menu is drawn before SPACE is handled.
  EXPECT_EQ(HighlightedLabel(), "RING OFF");
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame({KEY_SPACE}));
  EXPECT_EQ(RingFlag, 1);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(HighlightedLabel(), "RING ON");
  EXPECT_EQ(Scene, SCENE_TITLE);
}

TEST_F(TitleMenuTest, SpaceOnAStageStartsItWithItsMusic) {
  struct Case {
    int item;
    std::vector<std::string> music;
  };
  const Case cases[] = {
      {1, {}},  // the title music runs on into the first stage
      {2,
       {"StopMusicFile()",
        "PlayMusicFile(./Material/BGM/maoudamashii-neorock12.mp3,3)"}},
      {3,
       {"StopMusicFile()",
        "PlayMusicFile(./Material/BGM/maoudamashii-neorock05.mp3,3)"}},
      {4,
       {"StopMusicFile()",
        "PlayMusicFile(./Material/BGM/maoudamashii-neorock14.mp3,3)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    // Called by hand so that each case starts from a fresh title; otherwise the second case would
    // begin in the march of the first.
    SetUp();
    Cursor = c.item;
    // This frame starts the title music, which keeps that call out of the list checked after
    // SPACE.
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(TitleMusicStarted);
    ASSERT_TRUE(Frame({KEY_SPACE}));
    EXPECT_EQ(Scene, SCENE_MARCH);
    // Item 0 is the ring, so stages count from zero one place behind the menu: item 2 starts stage
    // 1.
    EXPECT_EQ(Stage, c.item - 1);
    EXPECT_EQ(MusicCalls(), c.music);
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{Sound(HeavySlashSound)});
    // Starting a stage clears the flag; that is what makes the title play its music again on
    // return.
    EXPECT_FALSE(TitleMusicStarted);
    EXPECT_EQ(Enemies[0].X, 640.0);
    EXPECT_EQ(Bosses[c.item - 1].Image, BossImages[c.item - 1]);
  }
}

TEST_F(TitleMenuTest, ReturningFromAStageKeepsTheCursorAndRestartsTheMusic) {
  Cursor = 3;
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame({KEY_SPACE}));
  ASSERT_EQ(Scene, SCENE_MARCH);
  // The way back to the title only switches the scene.
  Scene = SCENE_TITLE;
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Cursor, 3);
  EXPECT_EQ(HighlightedLabel(), "STAGE03");
  EXPECT_EQ(MusicCalls(), std::vector<std::string>{kTitleMusic});
  EXPECT_EQ(CountCalls("SetDefaultFontType"), 1);
}

TEST_F(TitleMenuTest, ExitPlaysTheVoiceAndEndsAtTheTopOfTheNextFrame) {
  // Two separate presses go from 1 to 0 and then wrap to 5. The empty frames release the key.
  ASSERT_TRUE(Frame({KEY_I}));
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame({KEY_I}));
  ASSERT_TRUE(Frame());
  ASSERT_EQ(Cursor, 5);
  // The frame that chose EXIT finishes and is shown.
  ASSERT_TRUE(Frame({KEY_SPACE}));
  EXPECT_EQ(Scene, SCENE_EXIT);
  EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{Sound(HitVoice)});
  EXPECT_EQ(CountCalls("PresentFrame"), 1);
  // The next one does not start.
  EXPECT_FALSE(Frame());
  EXPECT_TRUE(Calls().empty());
}

// The whole loop: scripted keys walk to EXIT and the game ends by itself,
// long before the window would be closed.
TEST(TitleMenuLoop, ExitEndsTheFrameLoop) {
  // A plain TEST has no fixture, so the resets and the assets are set up here.
  FakeReset();
  ResetGameState();
  RegisterAssets();
  ReplayOptions replay;
  replay.keySource = [](unsigned char* keys, std::uint32_t read) {
    for (int i = 0; i < 256; ++i) keys[i] = 0;
    // Reads 0 and 2 press I, moving 1 to 0 to 5, and read 4 presses SPACE. The reads between are
    // empty, so each press is fresh. Reads 0 to 4 make the five frames expected below.
    if (read == 0 || read == 2) keys[KEY_I] = 1;
    if (read == 4) keys[KEY_SPACE] = 1;
  };
  std::string error;
  ASSERT_TRUE(StartReplay(replay, error)) << error;
  // A backstop: if EXIT failed to end the loop, the window would close after 100 frames and the
  // count of 5 would fail instead of the test hanging.
  FakeCloseAfterPresents = 100;
  RunGame();
  EXPECT_EQ(CountCalls("PresentFrame"), 5);
  EXPECT_EQ(Scene, SCENE_EXIT);
  EXPECT_TRUE(Played(HitVoice));
  // Starting again with default options replaces the scripted keys, so they do not carry over into
  // a later test.
  ASSERT_TRUE(StartReplay(ReplayOptions{}, error)) << error;
}
