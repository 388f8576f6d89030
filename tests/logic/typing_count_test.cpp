// SPDX-License-Identifier: GPL-3.0-or-later
// What the typing results count, frame by frame through the real frame loop
// against the recording fake: which frames are live, which presses are hits
// or misses, how long each letter waited, and when an attempt ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "fake_platform.h"
#include "results/results.h"
#include "shell/shell.h"
#include "title/title.h"

namespace {

std::vector<FinishedAttempt> finished;
std::vector<TypingCounts> finishedCounts;

void KeepAttempt(const FinishedAttempt& attempt) {
  finished.push_back(attempt);
  finishedCounts.push_back(*attempt.Counts);
}

// The keys held down in one frame, named by what they are to the target
// current when the frame starts.
struct Keys {
  bool target = false;
  bool wrong = false;  // the entry after the case's first target
  bool escape = false;
  bool space = false;
  bool first = false;  // the key of the case's first target
};

constexpr Keys kNone{};
constexpr Keys kTarget{true, false, false, false};
constexpr Keys kWrong{false, true, false, false};
constexpr Keys kBoth{true, true, false, false};
constexpr Keys kFirst{false, false, false, false, true};

class TypingCountTest : public ::testing::Test {
 public:
  void SetUp() override {
    FakeReset();
    ResetGameState();
    FakeAddGameMaterial();
    SetUpGame();
    finished.clear();
    finishedCounts.clear();
    FinishedAttemptSink = KeepAttempt;
    // STAGE01 from the title: the cursor starts on it.
    Frame(Keys{false, false, false, true});
    Frame(kNone);
  }
  void TearDown() override { FinishedAttemptSink = nullptr; }

  void Frame(const Keys& keys) {
    for (unsigned char& key : FakeKeyboard) key = 0;
    if (keys.target) FakeKeyboard[Letters[TargetIndex].Code] = 1;
    if (keys.wrong) FakeKeyboard[Letters[wrong].Code] = 1;
    if (keys.escape) FakeKeyboard[KEY_ESCAPE] = 1;
    if (keys.space) FakeKeyboard[KEY_SPACE] = 1;
    if (keys.first) FakeKeyboard[Letters[first].Code] = 1;
    RunFrame();
  }

  int first = 0;
  int wrong = 0;
};

// The stage's first march frame has just run; each case then sets the scene
// up and plays its frames.
struct Case {
  const char* name;
  std::function<void()> setUp;
  std::vector<Keys> frames;
  // Expected, for the target current when the frames start (t) and the
  // entry after it (w).
  int live;
  int correctT;
  int reactionT;
  int confusedTW;
  int totalCorrect;
  int totalConfused;
};

void BossArrivesThisFrame() {
  Boss& b = Bosses[0];
  b.X = 576.0 - b.Width + 2.0;
}

void InBossAttack() {
  Scene = SCENE_BOSS;
  BossTurnTimer = 0;
  Bosses[0].AttackFrame = 0;
}

void BossBeaten() {
  Scene = SCENE_BOSS;
  BossTurnTimer = 300;
  Boss& b = Bosses[0];
  b.Hp = 0;
  b.Defeated = 1;
  b.Vx = -15.0;
  b.Vy = -25.0;
}

void BossOneHitFromDefeat() {
  Scene = SCENE_BOSS;
  BossTurnTimer = 300;
  Bosses[0].Hp = 100;
}

}  // namespace

TEST_F(TypingCountTest, LiveFramesHitsMissesAndWaits) {
  const Case cases[] = {
      // The first march frame is already live: t has waited 1.
      {"a correct press", [] {}, {kNone, kNone, kTarget}, 4, 1, 4, 0, 1, 0},
      {"a wrong press, then the right one",
       [] {},
       {kWrong, kNone, kTarget},
       4,
       1,
       4,
       1,
       1,
       1},
      {"both in one frame", [] {}, {kBoth}, 2, 1, 2, 1, 1, 1},
      {"a held wrong key counts once",
       [] {},
       {kWrong, kWrong, kWrong},
       4,
       0,
       0,
       1,
       0,
       1},
      {"a held right key counts once",
       [] {},
       {kFirst, kFirst, kFirst},
       4,
       1,
       2,
       0,
       1,
       0},
      {"the boss-arrival frame counts",
       BossArrivesThisFrame,
       {kBoth},
       2,
       1,
       2,
       1,
       1,
       1},
      {"presses in the boss attack do not",
       InBossAttack,
       {kTarget, kNone, kWrong},
       1,
       0,
       0,
       0,
       0,
       0},
      {"presses after the boss is beaten do not",
       BossBeaten,
       {kTarget, kNone, kWrong},
       1,
       0,
       0,
       0,
       0,
       0},
      {"the press that beats the boss counts, the next do not",
       BossOneHitFromDefeat,
       {kBoth, kNone, kWrong},
       2,
       1,
       2,
       1,
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_EQ(Scene, SCENE_MARCH);
    ASSERT_EQ(Typing.LiveFrames, 1);
    const int t = TargetIndex;
    first = t;
    wrong = (t + 1) % LETTER_COUNT;
    c.setUp();
    for (const Keys& keys : c.frames) Frame(keys);
    EXPECT_EQ(Typing.LiveFrames, c.live);
    EXPECT_EQ(Typing.Correct[t], c.correctT);
    EXPECT_EQ(Typing.ReactionFrames[t], c.reactionT);
    EXPECT_EQ(Typing.Confused[t][wrong], c.confusedTW);
    EXPECT_EQ(TotalCorrect(Typing), c.totalCorrect);
    EXPECT_EQ(TotalConfused(Typing), c.totalConfused);
    EXPECT_EQ(AttemptOpen, 1);
  }
}

TEST_F(TypingCountTest, ANewTargetWaitsFromItsFirstLiveFrame) {
  Frame(kTarget);  // t hit after 2 frames
  const int next = TargetIndex;
  Frame(kNone);
  Frame(kNone);
  Frame(kTarget);
  // Whether or not the same letter came up again, its wait began afresh.
  EXPECT_EQ(TotalCorrect(Typing), 2);
  if (Typing.Correct[next] == 1) {
    EXPECT_EQ(Typing.ReactionFrames[next], 3);
  }
  int reactionSum = 0;
  for (int r : Typing.ReactionFrames) reactionSum += r;
  EXPECT_EQ(reactionSum, 2 + 3);
  EXPECT_EQ(TargetAge, 0);
}

TEST_F(TypingCountTest, AnAttemptEndsWhenTheStageIsLeft) {
  struct EndCase {
    const char* name;
    std::function<void(TypingCountTest&)> play;
    int outcome;  // -1: nothing kept
    int scene;
  };
  const EndCase cases[] = {
      {"ESC mid-march keeps nothing",
       [](TypingCountTest& test) {
         test.Frame(kBoth);
         test.Frame(Keys{false, false, true, false});
       },
       -1, SCENE_TITLE},
      {"ESC in the boss window keeps nothing",
       [](TypingCountTest& test) {
         Scene = SCENE_BOSS;
         BossTurnTimer = 200;
         test.Frame(Keys{false, false, true, false});
       },
       -1, SCENE_TITLE},
      {"SPACE on STAGE CLEAR keeps a clear",
       [](TypingCountTest& test) {
         BossBeaten();
         Bosses[0].Y = 600.0;
         test.Frame(Keys{false, false, false, true});
       },
       ATTEMPT_CLEAR, SCENE_TITLE},
      {"ESC on STAGE CLEAR keeps a clear too",
       [](TypingCountTest& test) {
         BossBeaten();
         test.Frame(Keys{false, false, true, false});
       },
       ATTEMPT_CLEAR, SCENE_TITLE},
      {"SPACE on GAME OVER keeps a game over",
       [](TypingCountTest& test) {
         InBossAttack();
         Player.Hp = 100;
         Bosses[0].AttackFrame = 0;
         Bosses[0].AttackLastFrame = 1;
         test.Frame(kNone);  // the blow: hit points 0
         test.Frame(kNone);  // GAME OVER shown
         test.Frame(Keys{false, false, false, true});
       },
       ATTEMPT_GAME_OVER, SCENE_TITLE},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.play(*this);
    EXPECT_EQ(Scene, c.scene);
    EXPECT_EQ(AttemptOpen, 0);
    if (c.outcome < 0) {
      EXPECT_TRUE(finished.empty());
      EXPECT_EQ(AttemptsOnRecord(), 0);
    } else {
      ASSERT_EQ(finished.size(), 1u);
      EXPECT_EQ(finished[0].Outcome, c.outcome);
      EXPECT_EQ(finished[0].Stage, 0);
      EXPECT_EQ(finished[0].Hp, Player.Hp);
      EXPECT_EQ(finishedCounts[0].LiveFrames, Typing.LiveFrames);
      EXPECT_EQ(StageRecords[0].Attempts, 1);
    }
    // The title keeps the last attempt's figures until the next stage.
    EXPECT_GE(Typing.LiveFrames, 1);
    Frame(kNone);
    EXPECT_EQ(finished.size(), c.outcome < 0 ? 0u : 1u);
  }
}

TEST_F(TypingCountTest, TheGameEndingMidStageKeepsNothingButAfterTheFightDoes) {
  EndOpenAttempt();
  EXPECT_TRUE(finished.empty());
  SetUp();
  BossBeaten();
  Frame(kNone);
  EndOpenAttempt();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].Outcome, ATTEMPT_CLEAR);
}

TEST_F(TypingCountTest, ANewStageStartsFromZero) {
  Frame(kBoth);
  Frame(Keys{false, false, true, false});
  Frame(kNone);
  ASSERT_EQ(Scene, SCENE_TITLE);
  Frame(Keys{false, false, false, true});
  ASSERT_EQ(Scene, SCENE_MARCH);
  EXPECT_EQ(Typing.LiveFrames, 0);
  EXPECT_EQ(TotalCorrect(Typing) + TotalConfused(Typing), 0);
  Frame(kNone);
  EXPECT_EQ(Typing.LiveFrames, 1);
}
