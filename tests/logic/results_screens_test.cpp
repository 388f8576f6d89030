// SPDX-License-Identifier: GPL-3.0-or-later
// The typing results the player sees: the figures, the records kept across
// attempts, the panel on STAGE CLEAR and GAME OVER, and the records screen
// the title opens with TAB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle.h"
#include "core/keyboard_layout.h"
#include "fake_platform.h"
#include "game_frames.h"
#include "platform/platform.h"
#include "results/letter_heatmap.h"
#include "results/results.h"
#include "shell/shell.h"
#include "sjis.h"
#include "title/title.h"

namespace {

int KeptKills;

constexpr int kQ = 0, kW = 1, kE = 2, kR = 17, kT = 18;

// Everything drawn as text on row y, in call order, run together.
std::string TextOnRow(int y) {
  std::string row;
  for (const FakeCall& call : Calls()) {
    if ((call.name == "DrawText" || call.name == "DrawTextWithFont") &&
        call.args.size() >= 2 && call.args[1] == y) {
      row += call.text;
    }
  }
  return row;
}

bool Drew(const std::string& utf8) {
  const std::string wanted = Sjis(utf8);
  for (const FakeCall& call : Calls()) {
    if (call.name == "DrawText" && call.text == wanted) return true;
  }
  return false;
}

class ResultsScreensTest : public GameFramesTest {
 protected:
  // The boss fight of STAGE01 after the boss is beaten, the boss at y.
  void StageClear(double bossY) {
    Frame({KEY_SPACE});
    Scene = SCENE_BOSS;
    BossTurnTimer = 100;
    Boss& b = Bosses[0];
    b.Defeated = 1;
    b.Hp = 0;
    b.Y = bossY;
    b.Vx = 0.0;
    b.Vy = 0.0;
    b.FlightTime = 0.0;
  }
};

}  // namespace

TEST(TypingFigures, FromTheCounters) {
  TypingCounts counts{};
  EXPECT_EQ(TypingAccuracy(counts), 1.0);  // no presses: nothing missed
  EXPECT_EQ(KeysPerMinute(counts), 0.0);   // no live frames
  counts.LiveFrames = 1800;                // half a minute
  counts.Correct[kQ] = 30;
  counts.ReactionFrames[kQ] = 600;
  counts.ReachFrames[kQ] = 600;
  counts.Correct[kW] = 10;
  counts.ReactionFrames[kW] = 400;
  counts.ReachFrames[kW] = 400;
  counts.Correct[kE] = 5;
  // E waited long for the next enemy: only its time in reach is slow.
  counts.ReactionFrames[kE] = 5000;
  counts.ReachFrames[kE] = 100;
  counts.Confused[kT][kR] = 4;
  counts.Confused[kT][kE] = 1;
  counts.Confused[kW][kQ] = 5;
  EXPECT_DOUBLE_EQ(TypingAccuracy(counts), 45.0 / 55.0);
  EXPECT_DOUBLE_EQ(KeysPerMinute(counts), 90.0);
  EXPECT_DOUBLE_EQ(WordsPerMinute(counts), 18.0);
  EXPECT_DOUBLE_EQ(MeanReactionFrames(counts, kW), 40.0);
  EXPECT_EQ(MeanReactionFrames(counts, kT), 0.0);  // never hit
  EXPECT_DOUBLE_EQ(MeanReachFrames(counts, kE), 20.0);
  EXPECT_EQ(MeanReachFrames(counts, kT), 0.0);

  int out[3];
  ASSERT_EQ(SlowestLetters(counts, out), 3);
  EXPECT_EQ(out[0], kW);  // 40 frames
  EXPECT_EQ(out[1], kQ);  // 20, ahead of E's 20 by the table's order
  EXPECT_EQ(out[2], kE);
  ASSERT_EQ(MostMissedLetters(counts, out), 2);  // only two were missed
  EXPECT_EQ(out[0], kW);  // 5 misses each: the table's order decides
  EXPECT_EQ(out[1], kT);
  EXPECT_EQ(MostPressedInstead(counts, kT), kR);
}

// The one ranking under the panel's lists and --stats': highest first, a
// tie to the lower index, a score of zero still ranked, a negative one not.
TEST(TypingFigures, RankLettersOrdersByScoreAndKeepsTheTableOrderOnTies) {
  const struct {
    const char* name;
    std::vector<std::pair<int, double>> scores;  // the rest score -1
    int max;
    std::vector<int> ranked;
  } cases[] = {
      {"nothing scores", {}, 5, {}},
      {"highest first", {{3, 1.0}, {7, 4.0}, {1, 2.5}}, 5, {7, 1, 3}},
      {"ties to the lower index", {{9, 2.0}, {2, 2.0}, {5, 2.0}}, 5, {2, 5, 9}},
      {"zero is a score", {{4, 0.0}, {6, 1.0}}, 5, {6, 4}},
      {"no more than max",
       {{0, 1.0}, {1, 2.0}, {2, 3.0}, {3, 4.0}},
       3,
       {3, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double score[LETTER_COUNT];
    for (double& s : score) s = -1.0;
    for (auto [t, value] : c.scores) score[t] = value;
    int out[LETTER_COUNT];
    const int found = RankLetters(score, out, c.max);
    EXPECT_EQ(std::vector<int>(out, out + found), c.ranked);
  }
}

TEST(TypingFigures, SlowestPairsNeedThreeSamples) {
  TypingCounts counts{};
  const struct {
    int a, b, frames, samples;
  } pairs[] = {
      {kT, kR, 90, 3},   // 30 frames
      {kQ, kW, 200, 2},  // slowest of all, but two samples only
      {kE, kR, 60, 3},   // 20
      {kW, kE, 100, 4},  // 25
      {kR, kT, 80, 4},   // 20, after E-R in the table's order
      {kQ, kE, 30, 3},   // 10: the fourth
  };
  for (const auto& p : pairs) {
    counts.PairFrames[p.a][p.b] = p.frames;
    counts.PairCount[p.a][p.b] = p.samples;
  }
  LetterPair out[10];
  ASSERT_EQ(SlowestPairs(counts, out, 10), 5);
  const int want[5][2] = {{kT, kR}, {kW, kE}, {kE, kR}, {kR, kT}, {kQ, kE}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i].First, want[i][0]);
    EXPECT_EQ(out[i].Second, want[i][1]);
  }
  EXPECT_DOUBLE_EQ(out[0].MeanFrames, 30.0);
  EXPECT_EQ(out[0].Samples, 3);
  // Only the slowest few kept, the same ones first.
  ASSERT_EQ(SlowestPairs(counts, out, 3), 3);
  EXPECT_EQ(out[2].First, kE);
  EXPECT_EQ(SlowestPairs(counts, out, 0), 0);
  EXPECT_EQ(SlowestPairs(TypingCounts{}, out, 3), 0);
}

TEST(TypingRecords, KeepTheBestTheLastAndTheLatestThirty) {
  FakeReset();
  ResetGameState();
  TypingCounts counts{};
  counts.LiveFrames = 3600;
  for (int i = 1; i <= 35; ++i) {
    counts.Correct[kQ] = i == 20 ? 500 : i;
    counts.Confused[kQ][kW] = i == 7 ? 0 : 1;  // only the 7th without a miss
    AddAttemptToRecords(1, counts);
  }
  const StageRecord& record = StageRecords[1];
  EXPECT_EQ(record.Attempts, 35);
  EXPECT_EQ(record.BestKpm, 500.0);
  EXPECT_EQ(record.LastKpm, 35.0);
  EXPECT_EQ(record.BestAccuracy, 1.0);
  EXPECT_DOUBLE_EQ(record.LastAccuracy, 35.0 / 36.0);
  ASSERT_EQ(record.RecentCount, RECENT_ATTEMPTS);
  EXPECT_EQ(RecentKpm(record, 0), 6.0);  // the oldest of the last thirty
  EXPECT_EQ(RecentKpm(record, RECENT_ATTEMPTS - 1), 35.0);
  EXPECT_EQ(AllTimeLetters.Correct[kQ], 35 * 36 / 2 - 20 + 500);
  EXPECT_EQ(StageRecords[0].Attempts, 0);
  EXPECT_EQ(AttemptsOnRecord(), 35);
}

TEST_F(ResultsScreensTest, ThePanelWaitsForTheBossToLeave) {
  const struct {
    const char* name;
    double bossY;
    bool classic;
    bool panel;
  } cases[] = {
      {"boss still falling", 300.0, false, false},
      {"boss gone", 600.0, false, true},
      {"boss gone, classic screens", 600.0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ClassicScreens = c.classic ? 1 : 0;
    StageClear(c.bossY);
    Frame();
    ASSERT_EQ(Scene, SCENE_BOSS);
    EXPECT_EQ(Drew("[SPACE] で続ける"), c.panel);
    EXPECT_EQ(Drew("遅いキー"), c.panel);
  }
}

TEST_F(ResultsScreensTest, ThePanelShowsOnGameOverToo) {
  Frame({KEY_SPACE});
  Scene = SCENE_BOSS;
  BossTurnTimer = 0;
  Player.Hp = 0;
  Bosses[0].AttackFrame = Bosses[0].AttackLastFrame;
  Frame();
  EXPECT_TRUE(Drew("[SPACE] で続ける"));
}

TEST_F(ResultsScreensTest, ThePanelNamesTheSlowAndTheMissedLetters) {
  StageClear(600.0);
  Typing.LiveFrames = 600;
  Typing.Correct[kQ] = 2;
  Typing.ReachFrames[kQ] = 60;  // 0.50 s each in reach
  Typing.ReactionFrames[kQ] = 900;
  Typing.Correct[kT] = 1;
  Typing.ReachFrames[kT] = 90;  // 1.50 s
  Typing.ReactionFrames[kT] = 90;
  Typing.Confused[kT][kR] = 4;
  Typing.Confused[kT][kE] = 1;
  Typing.Confused[kQ][kW] = 2;
  Frame();
  const int top = 14;  // the panel's first line; one line is 20 high
  // Figures go out a digit at a time; blank pieces are not drawn.
  EXPECT_EQ(TextOnRow(top), Sjis("正確さ 30.0%KPM18.0WPM3.6"));
  EXPECT_EQ(TextOnRow(top + 40), Sjis("遅いキーT1.50秒Q0.50秒"));
  EXPECT_EQ(TextOnRow(top + 60), Sjis("ミスR for T ×4W for Q ×2"));
}

TEST_F(ResultsScreensTest, TheStagesBestIsMarkedWhenBeaten) {
  const struct {
    const char* name;
    int earlierCorrect;  // -1: no earlier attempt
    bool mark;
  } cases[] = {
      {"the first attempt", -1, true},
      {"slower before", 5, true},
      {"as fast before", 10, false},
      {"faster before", 20, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    TypingCounts earlier{};
    earlier.LiveFrames = 3600;
    earlier.Correct[kQ] = c.earlierCorrect;
    if (c.earlierCorrect >= 0) AddAttemptToRecords(0, earlier);
    StageClear(600.0);
    Typing.LiveFrames = 3600;
    Typing.Correct[kQ] = 10;
    Frame();
    EXPECT_EQ(Drew("★新記録"), c.mark);
  }
}

TEST_F(ResultsScreensTest, TabOpensTheRecordsAndTheTitleStandsStill) {
  for (int i = 0; i < 5; ++i) Frame();
  const int cursor = Cursor;
  const int carouselFrame = CarouselFrame;
  const int carouselTick = CarouselTick;
  Frame({KEY_TAB});
  EXPECT_TRUE(Drew("まだ記録がありません。"));
  EXPECT_EQ(CountCalls("DrawImageStretched"), 0);  // no ring
  // Keys of the menu, held or pressed, move nothing behind the records.
  for (int i = 0; i < 40; ++i) Frame({KEY_K});
  Frame({KEY_SPACE});
  EXPECT_EQ(Scene, SCENE_TITLE);
  EXPECT_EQ(Cursor, cursor);
  EXPECT_EQ(HoldDown, 0);
  EXPECT_EQ(CarouselFrame, carouselFrame);
  EXPECT_EQ(CarouselTick, carouselTick);
  EXPECT_EQ(RecordsShown, 1);

  for (int closer : {KEY_TAB, KEY_ESCAPE}) {
    SCOPED_TRACE(closer == KEY_TAB ? "TAB" : "ESC");
    Frame({closer});
    EXPECT_EQ(RecordsShown, 0);
    EXPECT_FALSE(Drew("まだ記録がありません。"));
    EXPECT_GT(CountCalls("DrawImageStretched"), 0);  // the title again
    Frame();
    Frame({KEY_TAB});
    EXPECT_EQ(RecordsShown, 1);
  }
}

TEST_F(ResultsScreensTest, TheRecordsShowEveryAttemptOnRecord) {
  TypingCounts counts{};
  counts.LiveFrames = 3600;
  counts.Correct[kQ] = 60;
  for (int i = 0; i < 3; ++i) AddAttemptToRecords(0, counts);
  AddAttemptToRecords(2, counts);
  Frame({KEY_TAB});
  EXPECT_FALSE(Drew("まだ記録がありません。"));
  EXPECT_TRUE(Drew("全ステージの正確さ (%)"));
  // One KPM bar per attempt in the charts.
  int bars = 0;
  for (const FakeCall& call : CallsNamed("DrawRect"))
    bars += call.args[4] == Blue;
  EXPECT_EQ(bars, 4);
}

TEST_F(ResultsScreensTest, ClassicScreensHaveNoRecordsKey) {
  ClassicScreens = 1;
  Frame();
  EXPECT_FALSE(Drew("記録：[TAB]"));
  Frame({KEY_TAB});
  EXPECT_EQ(RecordsShown, 0);
  EXPECT_GT(CountCalls("DrawImageStretched"), 0);
}

TEST(TypingFigures, ShownPercentRoundsAsTheHeadlineDoes) {
  const struct {
    long long right, presses;
    int decimals;
    double shown;
  } cases[] = {
      {9298, 10000, 1, 93.0},  // the headline of the example
      {9298, 10000, 0, 93.0},  // and its key: no longer cut down to 92
      {9249, 10000, 0, 92.0}, {9250, 10000, 0, 93.0},
      {1, 3, 1, 33.3},        {2, 3, 0, 67.0},
      {9996, 10000, 1, 99.9},  // a miss is never shown as 100
      {9996, 10000, 0, 99.0}, {5, 5, 0, 100.0},
      {0, 0, 1, 100.0},  // no presses: nothing missed
      {0, 4, 0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.right) + "/" + std::to_string(c.presses));
    EXPECT_DOUBLE_EQ(ShownPercent(c.right, c.presses, c.decimals), c.shown);
  }
}

TEST(TypingFigures, HeatStepsAndTheirColoursClimbWithTheShare) {
  const struct {
    int percent, step;
  } cases[] = {{0, 0},  {79, 0}, {80, 1}, {89, 1}, {90, 2}, {94, 2},
               {95, 3}, {97, 3}, {98, 4}, {99, 4}, {100, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(HeatStep(c.percent), c.step);
  }
  // Each step lighter than the one below it, so the ramp reads without hue.
  double last = -1.0;
  for (int step = 0; step < HEAT_STEPS; ++step) {
    int rgb[3];
    HeatRgb(step, rgb);
    const double light = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    EXPECT_GT(light, last + 20.0) << "step " << step;
    last = light;
  }
}

TEST(TypingFigures, ConsistencyIsOneLessTheSpreadOfTheGaps) {
  const struct {
    const char* name;
    std::vector<int> gaps;
    double consistency;
  } cases[] = {
      {"no gap", {}, -1.0},
      {"one gap", {30}, -1.0},
      {"an even pace", {20, 20, 20, 20}, 100.0},
      // Mean 20, standard deviation 10: a coefficient of variation of 0.5.
      {"half as wide as the mean", {10, 30, 10, 30}, 50.0},
      // Mean 25, standard deviation 41.6: wider than the mean, clamped.
      {"wider than the mean", {1, 1, 1, 97}, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TypingCounts counts{};
    for (int gap : c.gaps) {
      counts.GapCount += 1;
      counts.GapFrames += gap;
      counts.GapSquares += gap * gap;
    }
    EXPECT_NEAR(TypingConsistency(counts), c.consistency, 1e-9);
  }
}

TEST(TypingFigures, FingersAndHandsFromTheirHitsMissesAndTimes) {
  TypingCounts counts{};
  // The left index finger (3): 3 hits after 10, 20 and 90 frames in reach,
  // one miss; the right little finger (7): one hit after 4 frames, one
  // long one past the last bin.
  counts.FingerCorrect[3] = 3;
  counts.FingerMissed[3] = 1;
  counts.FingerReach[3][10] = 1;
  counts.FingerReach[3][20] = 1;
  counts.FingerReach[3][90] = 1;
  counts.FingerCorrect[7] = 2;
  counts.FingerReach[7][4] = 1;
  counts.FingerReach[7][REACH_BINS - 1] = 1;
  EXPECT_DOUBLE_EQ(FingerAccuracy(counts, 3), 0.75);
  EXPECT_DOUBLE_EQ(FingerMedianReach(counts, 3), 20.0);
  EXPECT_DOUBLE_EQ(FingerAccuracy(counts, 0), 1.0);  // never used
  EXPECT_EQ(FingerMedianReach(counts, 0), -1.0);
  // Two hits: halfway between them.
  EXPECT_DOUBLE_EQ(FingerMedianReach(counts, 7), (4 + REACH_BINS - 1) / 2.0);
  EXPECT_DOUBLE_EQ(HandAccuracy(counts, 0), 0.75);
  EXPECT_DOUBLE_EQ(HandMedianReach(counts, 0), 20.0);
  EXPECT_DOUBLE_EQ(HandAccuracy(counts, 1), 1.0);
  // A hand's median is over all its fingers' hits: 4, 9, 9 and the long one.
  counts.FingerCorrect[5] = 2;
  counts.FingerReach[5][9] = 2;
  EXPECT_DOUBLE_EQ(HandMedianReach(counts, 1), 9.0);
}

// The heatmap's keys in the layout's own rows, each labelled with the
// layout's letter: the lettered keys of each row, left to right, as the
// records screen and the panel draw them.
TEST_F(ResultsScreensTest, HeatmapsFollowTheLayoutsRows) {
  const struct {
    const char* layout;
    const char* rows[3];
  } cases[] = {
      {"us", {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"}},
      {"fr", {"AZERTYUIOP", "QSDFGHJKLM", "WXCVBN"}},
      {"de", {"QWERTZUIOP", "ASDFGHJKL", "YXCVBNM"}},
      {"dvorak", {"PYFGCRL", "AOEUIDHTNS", "QJKXBMWVZ"}},
  };
  // The first key row's text line on each screen.
  const struct {
    const char* name;
    bool records;
    int firstRow;
  } screens[] = {{"records screen", true, 336}, {"panel", false, 288}};
  for (const auto& c : cases) {
    for (const auto& screen : screens) {
      SCOPED_TRACE(std::string(c.layout) + ", " + screen.name);
      FakeReset();
      ResetGameState();
      FakeAddGameMaterial();
      ASSERT_TRUE(ChooseKeyboardLayout(c.layout, false));
      SetUpGame();
      TypingCounts counts{};
      counts.LiveFrames = 600;
      for (int& n : counts.Correct) n = 3;
      AddAttemptToRecords(3, counts);
      if (screen.records) {
        Frame({KEY_TAB});
      } else {
        StageClear(600.0);  // unlit letters are labelled as well
        Frame();
      }
      for (int row = 0; row < 3; ++row) {
        std::string letters;
        int lastX = -1;
        for (const FakeCall& call : CallsNamed("DrawText")) {
          if (call.args[1] != screen.firstRow + 32 * row) continue;
          if (call.text.size() != 1 || call.text[0] < 'A' || call.text[0] > 'Z')
            continue;
          EXPECT_GT(call.args[0], lastX) << "left to right";
          lastX = call.args[0];
          letters += call.text;
        }
        EXPECT_EQ(letters, c.rows[row]) << "row " << row;
      }
    }
  }
  ResetGameState();
}

TEST_F(ResultsScreensTest, TheAttemptKeepsTheKillsTheScreenShowed) {
  SetUp();
  FinishedAttemptSink = [](const FinishedAttempt& attempt) {
    KeptKills = attempt.Kills;
  };
  KeptKills = -1;
  StageClear(600.0);
  Player.Kills = 95;
  Player.Gauge = 300;  // the closing SPACE fires the special too
  Frame();
  Frame({KEY_SPACE});
  FinishedAttemptSink = nullptr;
  ASSERT_EQ(Scene, SCENE_TITLE);
  EXPECT_EQ(Player.Kills, 96);  // the burst on the beaten boss counts, as ever
  EXPECT_EQ(KeptKills, 95);
}

TEST_F(ResultsScreensTest, TheChartsSpreadOverTheirWidthWithTheirScales) {
  TypingCounts counts{};
  counts.LiveFrames = 3600;
  for (int i = 1; i <= 3; ++i) {
    counts.Correct[kQ] = 40 * i;  // 40, 80, 120 KPM: the axis tops at 150
    AddAttemptToRecords(0, counts);
  }
  Frame({KEY_TAB});
  int left = 1 << 20, right = -1, bars = 0;
  for (const FakeCall& call : CallsNamed("DrawRect")) {
    if (call.args[4] != Blue || call.args[1] > 120) continue;  // stage 1
    left = std::min(left, call.args[0]);
    right = std::max(right, call.args[2]);
    bars += 1;
  }
  EXPECT_EQ(bars, 3);
  // Three bars fill the chart: a pixel of gap at either end only.
  EXPECT_LE(left, 385);
  EXPECT_GE(right, 595);
  std::string axis;
  for (const FakeCall& call : CallsNamed("DrawText")) {
    if (call.args[0] < 384 && call.args[0] > 340 && call.args[1] < 120)
      axis += call.text;
  }
  EXPECT_EQ(axis, "0150");
}
