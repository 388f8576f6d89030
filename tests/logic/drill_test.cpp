// SPDX-License-Identifier: GPL-3.0-or-later
// The drill: what an attempt teaches the model, how it judges a key, and the
// letters it picks, against the recording platform with fixed seeds.
#include "drill/drill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "core/keyboard_layout.h"
#include "core/keys.h"
#include "core/letters.h"
#include "core/scene.h"
#include "core/texts.h"
#include "fake_platform.h"
#include "game_frames.h"
#include "results/results.h"
#include "shell/shell.h"
#include "title/title.h"

namespace {

// One attempt's counts: every key of `keys` struck `hits` times at `frames`
// frames each, and missed `misses` times (pressed `instead`).
struct KeyPlay {
  int key;
  int hits;
  int frames;
  int misses = 0;
  int instead = 0;
};

TypingCounts Attempt(const std::vector<KeyPlay>& plays) {
  TypingCounts counts{};
  for (const KeyPlay& play : plays) {
    counts.Correct[play.key] += play.hits;
    counts.ReactionFrames[play.key] += play.hits * play.frames;
    if (play.misses > 0) counts.Confused[play.key][play.instead] += play.misses;
  }
  return counts;
}

// Stage 1's nine keys at `frames`, except the keys listed in slow.
TypingCounts StageOne(int hits, int frames, const std::map<int, int>& slow = {},
                      int missesOfSlow = 0) {
  std::vector<KeyPlay> plays;
  for (int k = 0; k <= 8; ++k) {
    const auto found = slow.find(k);
    KeyPlay play{k, hits, found == slow.end() ? frames : found->second};
    if (found != slow.end() && missesOfSlow > 0) {
      play.misses = missesOfSlow;
      play.instead = k == 0 ? 1 : k - 1;
    }
    plays.push_back(play);
  }
  return Attempt(plays);
}

class DrillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeReset();
    ResetGameState();
    FakeSeed(7);
  }

  // Picks n targets of stage 0 with the drill; returns them in order.
  std::vector<int> Picks(int n, int first = 0, int last = 8) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(DrillPickLetter(first, last));
    return out;
  }

  static std::vector<double> Shares(const std::vector<int>& picks) {
    std::vector<double> shares(LETTER_COUNT, 0.0);
    for (int p : picks) shares[p] += 1.0 / picks.size();
    return shares;
  }
};

TEST_F(DrillTest, ReachIsSmoothedOverAttemptsAndOldPressesFade) {
  DrillModel model{};
  DrillLearnAttempt(model, Attempt({{3, 10, 40}}));
  EXPECT_DOUBLE_EQ(model.Keys[3].ReachFrames, 40.0);
  EXPECT_DOUBLE_EQ(model.Keys[3].Hits, 10.0);
  // The second attempt moves the reach a tenth of the way.
  DrillLearnAttempt(model, Attempt({{3, 10, 20}}));
  EXPECT_DOUBLE_EQ(model.Keys[3].ReachFrames, 38.0);
  // 500 presses later the earlier ones weigh half.
  const double before = model.Keys[3].Hits;
  DrillLearnAttempt(model, Attempt({{4, 500, 20}}));
  EXPECT_NEAR(model.Keys[3].Hits, before / 2.0, 1e-9);
  EXPECT_DOUBLE_EQ(model.Keys[3].ReachFrames, 38.0);  // no new hits of 3
  // Misses and what was pressed instead fade alike.
  DrillLearnAttempt(model, Attempt({{5, 0, 0, 250, 6}, {6, 250, 20}}));
  EXPECT_DOUBLE_EQ(model.Keys[5].Misses, 250.0);
  EXPECT_DOUBLE_EQ(model.Keys[5].Confused[6], 250.0);
  EXPECT_EQ(model.Keys[5].HaveReach, 0);
}

TEST_F(DrillTest, TargetIsEightTenthsOfTheFirstMedianWithinBounds) {
  struct Case {
    int frames;
    double target;
  } cases[] = {
      {30, 24.0},  // 0.8 x 30
      {20, 20.4},  // 16 is under 0.34 s
      {90, 60.0},  // 72 is over 1 s
  };
  for (const Case& c : cases) {
    DrillModel model{};
    EXPECT_DOUBLE_EQ(DrillTargetFrames(model), 60.0) << "unknown pace";
    DrillLearnAttempt(model, StageOne(5, c.frames, {{0, c.frames * 3}}));
    EXPECT_DOUBLE_EQ(DrillTargetFrames(model), c.target) << c.frames;
    // Set once: later, faster attempts leave the target where it was.
    DrillLearnAttempt(model, StageOne(5, 5));
    EXPECT_DOUBLE_EQ(DrillTargetFrames(model), c.target) << c.frames;
  }
  // Too few hits to judge the pace by: no baseline yet.
  DrillModel model{};
  DrillLearnAttempt(model, StageOne(3, 30));
  EXPECT_EQ(model.BaselineFrames, 0.0);
}

TEST_F(DrillTest, MasteredNeedsSpeedAccuracyAndSamples) {
  struct Case {
    int hits;
    int frames;
    int misses;
    int mastered;
    const char* what;
  } cases[] = {
      {60, 20, 0, 1, "fast, sure, often"},
      {60, 30, 0, 0, "slower than the target of 24"},
      {60, 20, 2, 0, "under 98 % sure"},
      {100, 20, 2, 1, "exactly 98 % sure"},
      {19, 20, 0, 0, "19 samples"},
      {20, 20, 0, 1, "20 samples"},
  };
  for (const Case& c : cases) {
    DrillModel model{};
    model.BaselineFrames = 30.0;
    DrillLearnAttempt(model, Attempt({{2, c.hits, c.frames, c.misses, 1}}));
    const DrillKeyView view = DrillViewOf(model, 2);
    EXPECT_EQ(view.Mastered, c.mastered) << c.what;
  }
  // A key never struck is no confidence at all, and not mastered.
  DrillModel model{};
  model.BaselineFrames = 30.0;
  EXPECT_EQ(DrillViewOf(model, 2).Confidence, 0.0);
  EXPECT_EQ(DrillViewOf(model, 2).Mastered, 0);
}

TEST_F(DrillTest, FocusIsTheWeakestUnmasteredKeyOnceThePaceIsKnown) {
  const int group[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  DrillModel model{};
  EXPECT_EQ(DrillFocusOf(model, group, 9), DRILL_NONE) << "nothing known";
  DrillLearnAttempt(model, StageOne(30, 20, {{4, 50}, {6, 70}}));
  EXPECT_EQ(DrillFocusOf(model, group, 9), 6);
  // Keys never struck are drilled evenly, not singled out.
  const int wider[4] = {6, 9, 10, 11};
  EXPECT_EQ(DrillFocusOf(model, wider, 4), 6);
  // All mastered: no focus.
  DrillModel fast{};
  DrillLearnAttempt(fast, StageOne(30, 20));
  fast.BaselineFrames = 40.0;
  EXPECT_EQ(DrillFocusOf(fast, group, 9), DRILL_NONE);
}

TEST_F(DrillTest, WithTheDrillOffPickTargetDrawsAsItAlwaysHas) {
  const int ranges[4][2] = {{8, 0}, {7, 9}, {8, 17}, {25, 0}};
  for (int stage = 0; stage < 4; ++stage) {
    FakeReset();
    ResetGameState();
    // What the drill knows must not matter while it is off.
    DrillLearnAttempt(DrillKnownHere(), StageOne(40, 30, {{1, 90}}, 10));
    Stage = stage;
    for (int i = 0; i < 200; ++i) {
      FakeQueueRandom({i % (ranges[stage][0] + 1)});
      PickTarget();
      EXPECT_EQ(TargetIndex, i % (ranges[stage][0] + 1) + ranges[stage][1]);
    }
    const std::vector<int> limits = RandomDrawLimits();
    ASSERT_EQ(limits.size(), 200u);
    for (int n : limits) EXPECT_EQ(n, ranges[stage][0]);
  }
}

TEST_F(DrillTest, ANewPlayerIsDrilledEvenly) {
  DrillOn = 1;
  const std::vector<double> shares = Shares(Picks(9000));
  for (int k = 0; k <= 8; ++k) {
    EXPECT_GT(shares[k], 0.09) << Letters[k].Text;
    EXPECT_LT(shares[k], 0.13) << Letters[k].Text;
  }
}

TEST_F(DrillTest, WeakKeysGetMostTargetsAndNoKeyUnderTwoPercent) {
  DrillOn = 1;
  for (int a = 0; a < 4; ++a) {
    DrillLearnAttempt(DrillKnownHere(),
                      StageOne(30, 30, {{1, 90}, {4, 90}, {7, 90}}, 12));
  }
  const std::vector<double> shares = Shares(Picks(9000));
  // Their contrast runs give the keys taken for them a share as well.
  const double weak = shares[1] + shares[4] + shares[7];
  EXPECT_GT(weak, 0.75);
  for (int k : {2, 5, 8}) EXPECT_LT(shares[k], 0.04) << k;
  for (int k = 0; k <= 8; ++k) EXPECT_GE(shares[k], 0.018) << k;
  // The whole alphabet: the lightest key still gets its 2 %.
  FakeSeed(8);
  const std::vector<double> all = Shares(Picks(26000, 0, 25));
  for (int k = 0; k < LETTER_COUNT; ++k) EXPECT_GE(all[k], 0.018) << k;
}

TEST_F(DrillTest, NoLetterThreeTimesInARow) {
  DrillOn = 1;
  // The strongest pull towards one key: it alone is weak, in a group of two.
  DrillLearnAttempt(DrillKnownHere(), StageOne(30, 30, {{5, 200}}, 20));
  std::vector<int> picks = Picks(5000, 5, 6);
  std::vector<int> more = Picks(5000, 0, 8);
  picks.insert(picks.end(), more.begin(), more.end());
  for (std::size_t i = 2; i < picks.size(); ++i) {
    ASSERT_FALSE(picks[i] == picks[i - 1] && picks[i] == picks[i - 2])
        << "at " << i;
  }
}

TEST_F(DrillTest, AFrequentConfusionGetsAContrastRunOnceAWave) {
  DrillOn = 1;
  // T (18) pressed as R (17) 10 times in 280 presses.
  std::vector<KeyPlay> plays;
  for (int k = 17; k <= 25; ++k) plays.push_back({k, 30, 30});
  plays[1].misses = 10;
  plays[1].instead = 17;
  DrillLearnAttempt(DrillKnownHere(), Attempt(plays));
  DrillBeginStage(0);
  ClearCalls();
  const std::vector<int> picks = Picks(200, 17, 25);
  const std::vector<int> run{18, 17, 18, 18, 17};
  // A run opens each wave of 100 targets; its letters take a draw each all
  // the same, as every pick does.
  EXPECT_EQ(std::vector<int>(picks.begin(), picks.begin() + 5), run);
  EXPECT_EQ(std::vector<int>(picks.begin() + 100, picks.begin() + 105), run);
  EXPECT_EQ(RandomDrawLimits().size(), 200u);
  // Rare confusions get none: 2 in 280.
  ResetGameState();
  DrillOn = 1;
  plays[1].misses = 2;
  DrillLearnAttempt(DrillKnownHere(), Attempt(plays));
  const std::vector<int> calm = Picks(5, 17, 25);
  EXPECT_NE(calm, (std::vector<int>{18, 17, 18, 18, 17}));
}

TEST_F(DrillTest, TheSameSeedAndKnowledgeGiveTheSameLetters) {
  DrillOn = 1;
  const TypingCounts known = StageOne(30, 30, {{2, 80}});
  DrillLearnAttempt(DrillKnownHere(), known);
  const std::vector<int> first = Picks(500);
  ResetGameState();
  DrillOn = 1;
  FakeSeed(7);
  DrillLearnAttempt(DrillKnownHere(), known);
  EXPECT_EQ(Picks(500), first);
  // Each pick is one draw.
  EXPECT_EQ(RandomDrawLimits().size(), 1000u);
}

TEST_F(DrillTest, TheAttemptInProgressCounts) {
  DrillOn = 1;
  DrillLearnAttempt(DrillKnownHere(), StageOne(30, 30));
  DrillBeginStage(0);
  // The attempt so far: key 3 slow and missed.
  Typing = StageOne(0, 30);
  Typing.Correct[3] = 10;
  Typing.ReactionFrames[3] = 10 * 200;
  Typing.Confused[3][4] = 10;
  const std::vector<double> shares = Shares(Picks(3000));
  EXPECT_GT(shares[3], 0.3);
  // Learnt once, when the next stage starts.
  DrillBeginStage(0);
  EXPECT_EQ(DrillKnownHere().Attempts, 2);
  EXPECT_DOUBLE_EQ(DrillKnownHere().Keys[3].Misses, 10.0);
  BeginTypingAttempt(0);
  EXPECT_DOUBLE_EQ(DrillModelNow().Keys[3].Misses, 10.0);
  DrillBeginStage(0);
  EXPECT_EQ(DrillKnownHere().Attempts, 2);
}

TEST_F(DrillTest, AStageStartLearnsTheAttemptBeforeOnce) {
  FakeAddGameMaterial();
  SetUpGame();
  DrillOn = 1;
  StartStage(1);
  Typing.Correct[2] = 25;
  Typing.ReactionFrames[2] = 25 * 40;
  EXPECT_DOUBLE_EQ(DrillModelNow().Keys[2].Hits, 25.0);
  EndTypingAttempt(ATTEMPT_CLEAR, 0, 1000);
  // Left, the attempt still counts; the next start takes it in for good.
  EXPECT_DOUBLE_EQ(DrillModelNow().Keys[2].Hits, 25.0);
  StartStage(1);
  EXPECT_DOUBLE_EQ(DrillKnownHere().Keys[2].Hits, 25.0);
  EXPECT_DOUBLE_EQ(DrillModelNow().Keys[2].Hits, 25.0);
  EXPECT_EQ(DrillKnownHere().Attempts, 1);
}

TEST_F(DrillTest, OwnKeysAreTheLettersAsTheLayoutLabelsThem) {
  DrillOn = 1;
  ASSERT_TRUE(DrillUseKeys("aqm", nullptr));
  std::vector<int> picks = Picks(300);
  for (int p : picks) {
    EXPECT_TRUE(p == 3 || p == 0 || p == 16) << p;
  }
  // On fr the same letters are other positions: A is the US Q's, Q the US
  // A's and M the entry of the key right of L.
  KeyboardLayout fr;
  ASSERT_TRUE(BuiltInKeyboardLayout("fr", fr));
  LayoutLetter letters[26];
  ASSERT_TRUE(LayoutLetters(fr, letters));
  ApplyLayoutLetters(letters);
  std::map<std::string, int> seen;
  for (int p : Picks(300, 17, 25)) seen[Letters[p].Text] += 1;
  EXPECT_EQ(seen.size(), 3u);
  for (const auto& [label, n] : seen) {
    EXPECT_TRUE(label == "A" || label == "Q" || label == "M") << label;
    EXPECT_GT(n, 50) << label;
  }
}

TEST_F(DrillTest, OwnKeysRefuseWhatIsNotALetterListOnce) {
  struct Case {
    const char* text;
    bool ok;
    char bad;
  } cases[] = {
      {"asdf", true, 0},   {"ASdf", true, 0},   {"", false, '\0'},
      {"as1", false, '1'}, {"asa", false, 'a'}, {"aA", false, 'A'},
      {"a s", false, ' '},
  };
  for (const Case& c : cases) {
    char bad = '?';
    EXPECT_EQ(DrillUseKeys(c.text, &bad), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(bad, c.bad) << c.text;
    }
  }
  // A refused list leaves the one before.
  EXPECT_STREQ(DrillKeysText, "ASDF");
}

}  // namespace

namespace {

// The title and the march through the real frame loop.
class DrillScreensTest : public GameFramesTest {
 protected:
  static bool Drew(const std::string& text) {
    for (const FakeCall& call : CallsNamed("DrawText")) {
      if (call.text == text) return true;
    }
    return false;
  }
};

constexpr int kUsD = 0x20;

TEST_F(DrillScreensTest, DOnTheTitleTurnsTheDrillOnAndOff) {
  Frame();
  EXPECT_TRUE(Drew(GameText(TEXT_TITLE_DRILL_HINT)));
  EXPECT_FALSE(Drew(GameText(TEXT_DRILL_MARK)));
  Frame({kUsD});
  EXPECT_EQ(DrillOn, 1);
  Frame({kUsD});  // held: once
  EXPECT_EQ(DrillOn, 1);
  EXPECT_TRUE(Drew(GameText(TEXT_DRILL_MARK)));
  Frame();
  Frame({kUsD});
  EXPECT_EQ(DrillOn, 0);
  // The cursor and the stage stay where they were.
  EXPECT_EQ(Cursor, 1);
  EXPECT_EQ(Scene, SCENE_TITLE);
}

TEST_F(DrillScreensTest, DIsWhereTheLayoutHasIt) {
  // Dvorak types D where a US keyboard has H.
  KeyboardLayout dvorak;
  ASSERT_TRUE(BuiltInKeyboardLayout("dvorak", dvorak));
  LayoutLetter letters[26];
  ASSERT_TRUE(LayoutLetters(dvorak, letters));
  int dCode = -1;
  for (const LayoutLetter& letter : letters) {
    if (letter.Label == 'D') dCode = letter.Code;
  }
  ASSERT_NE(dCode, kUsD);
  ApplyLayoutLetters(letters);
  Frame({kUsD});
  EXPECT_EQ(DrillOn, 0);
  Frame({dCode});
  EXPECT_EQ(DrillOn, 1);
}

TEST_F(DrillScreensTest, TheOriginalScreensHaveNoDrill) {
  ClassicScreens = 1;
  Frame();
  EXPECT_FALSE(Drew(GameText(TEXT_TITLE_DRILL_HINT)));
  Frame({kUsD});
  EXPECT_EQ(DrillOn, 0);
}

TEST_F(DrillScreensTest, TheMarchShowsTheMarkOnlyWithTheDrill) {
  Frame();
  Frame({KEY_SPACE});
  ASSERT_EQ(Scene, SCENE_MARCH);
  Frame();
  EXPECT_FALSE(Drew(GameText(TEXT_DRILL_MARK)));
  DrillOn = 1;
  Frame();
  EXPECT_TRUE(Drew(GameText(TEXT_DRILL_MARK)));
}

}  // namespace
