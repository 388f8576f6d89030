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
  bool other = false;  // an entry that is not the frame's target
};

constexpr Keys kNone{};
constexpr Keys kTarget{true, false, false, false};
constexpr Keys kWrong{false, true, false, false};
constexpr Keys kBoth{true, true, false, false};
constexpr Keys kFirst{false, false, false, false, true};
constexpr Keys kOther{false, false, false, false, false, true};
constexpr Keys kTargetAndOther{true, false, false, false, false, true};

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
    if (keys.other) {
      FakeKeyboard[Letters[(TargetIndex + 1) % LETTER_COUNT].Code] = 1;
    }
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

// Nothing marching is in reach (x from 64 to 640); the boss still far.
void NoEnemyInReach() {
  for (Enemy& enemy : Enemies) enemy.X += 1000.0;
}

void EnemyEntersReachInTwoFrames() {
  NoEnemyInReach();
  // 2 pixels a frame: 642 after the next step, 640 (in reach) after two.
  Enemies[0].X = 644.0;
}

void EverySlashShowing() {
  BossOneHitFromDefeat();
  for (SlashEffect& slash : SlashEffects) slash.Active = 1;
}

void BossArrivesWithNoEnemyInReach() {
  NoEnemyInReach();
  BossArrivesThisFrame();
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

// The time a letter waited while a press of it would have struck: the first
// march frame (already run, with the first enemy in reach) is 1 of it.
TEST_F(TypingCountTest, TimeInReachCountsOnlyFramesWhereAPressWouldStrike) {
  const struct {
    const char* name;
    std::function<void()> setUp;
    std::vector<Keys> frames;
    int reactionT;
    int reachT;
  } cases[] = {
      {"an enemy in reach all along", [] {}, {kNone, kNone, kTarget}, 4, 4},
      {"no enemy in reach", NoEnemyInReach, {kNone, kNone, kTarget}, 4, 1},
      {"an enemy walks into reach",
       EnemyEntersReachInTwoFrames,
       {kNone, kNone, kTarget},
       4,
       3},
      {"a swing in the air counts as a hit with no time in reach",
       NoEnemyInReach,
       {kTarget},
       2,
       1},
      {"the fight with a slash free",
       BossOneHitFromDefeat,
       {kNone, kTarget},
       3,
       3},
      {"the fight with every slash still showing",
       EverySlashShowing,
       {kNone, kTarget},
       3,
       1},
      {"the boss's arrival frame is in reach",
       BossArrivesWithNoEnemyInReach,
       {kTarget},
       2,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const int t = TargetIndex;
    first = t;
    c.setUp();
    for (const Keys& keys : c.frames) Frame(keys);
    EXPECT_EQ(Typing.Correct[t], 1);
    EXPECT_EQ(Typing.ReactionFrames[t], c.reactionT);
    EXPECT_EQ(Typing.ReachFrames[t], c.reachT);
    EXPECT_EQ(ReachAge, 0);  // the next target starts afresh
  }
}

TEST_F(TypingCountTest, PairsAreHitsStraightAfterHitsAndGapsAreAllOfThem) {
  const struct {
    const char* name;
    std::vector<Keys> frames;
    int pairs;
    int pairFrames;
    std::vector<int> gaps;
  } cases[] = {
      {"one hit makes no pair", {kNone, kTarget}, 0, 0, {}},
      {"a hit two frames after a hit", {kTarget, kNone, kTarget}, 1, 2, {2}},
      {"three hits in a row",
       {kTarget, kTarget, kNone, kNone, kTarget},
       2,
       1 + 3,
       {1, 3}},
      {"a miss between breaks the pair, not the gap",
       {kTarget, kOther, kTarget, kNone, kTarget},
       1,
       2,
       {2, 2}},
      {"a miss in a hit's frame breaks the pairs on both sides",
       {kTarget, kTargetAndOther, kNone, kTarget},
       0,
       0,
       {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::vector<int> hits;  // the targets hit, in order
    for (const Keys& keys : c.frames) {
      const int before = TargetIndex;
      const int correct = TotalCorrect(Typing);
      Frame(keys);
      if (TotalCorrect(Typing) > correct) hits.push_back(before);
    }
    int pairs = 0;
    int pairFrames = 0;
    for (int a = 0; a < LETTER_COUNT; ++a) {
      for (int b = 0; b < LETTER_COUNT; ++b) {
        pairs += Typing.PairCount[a][b];
        pairFrames += Typing.PairFrames[a][b];
      }
    }
    EXPECT_EQ(pairs, c.pairs);
    EXPECT_EQ(pairFrames, c.pairFrames);
    // Every pair is filed under the two letters hit, in order.
    if (c.pairs > 0 && c.gaps.size() == static_cast<std::size_t>(c.pairs)) {
      ASSERT_EQ(hits.size(), c.gaps.size() + 1);
      for (std::size_t i = 0; i + 1 < hits.size(); ++i) {
        EXPECT_GE(Typing.PairCount[hits[i]][hits[i + 1]], 1);
      }
    }
    int gapFrames = 0;
    long long gapSquares = 0;
    for (int gap : c.gaps) {
      gapFrames += gap;
      gapSquares += gap * gap;
    }
    EXPECT_EQ(Typing.GapCount, static_cast<int>(c.gaps.size()));
    EXPECT_EQ(Typing.GapFrames, gapFrames);
    EXPECT_EQ(Typing.GapSquares, gapSquares);
  }
}

// Stage one's letters pressed in turn with an enemy put in reach for each,
// then one left up while the player waits ten seconds for the boss.
TEST_F(TypingCountTest,
       ALetterWaitingTenSecondsForTheBossIsNotAmongTheSlowest) {
  constexpr int kQ = 0, kW = 1, kE = 2, kA = 3, kS = 4, kD = 5;
  int enemy = 0;
  const struct {
    int entry;
    int frames;  // from its first frame to its press, in reach all along
  } quick[] = {{kQ, 30}, {kW, 40}, {kA, 50}, {kS, 60}};
  SetUp();
  TargetIndex = kD;  // the stage's own first target out of the way
  Frame(kTarget);
  for (const auto& letter : quick) {
    Enemies[enemy].X = 600.0;
    Enemies[enemy].State = 0;
    enemy += 1;
    TargetIndex = letter.entry;
    for (int i = 1; i < letter.frames; ++i) Frame(kNone);
    Frame(kTarget);
  }
  // Everything still marching is sent past the player; the boss is ten
  // seconds away (2 pixels a frame).
  for (Enemy& e : Enemies) {
    if (e.State == 0) e.X = 0.0;
  }
  Boss& boss = Bosses[0];
  boss.X = 576.0 - boss.Width + 2.0 * 600;
  TargetIndex = kE;
  const int correctE = Typing.Correct[kE];
  int waited = 0;
  while (Scene == SCENE_MARCH && waited < 1000) {
    Frame(kNone);
    waited += 1;
  }
  ASSERT_EQ(Scene, SCENE_BOSS);
  EXPECT_EQ(waited, 600);
  for (int i = 0; i < 19; ++i) Frame(kNone);
  Frame(kTarget);
  ASSERT_EQ(Typing.Correct[kE], correctE + 1);
  // Shown for over ten seconds, in reach for the fight's frames: its
  // arrival frame, 19 more and the press.
  EXPECT_GE(MeanReactionFrames(Typing, kE), 600.0);
  EXPECT_EQ(MeanReachFrames(Typing, kE), 21.0);

  int slowest[3];
  ASSERT_EQ(SlowestLetters(Typing, slowest), 3);
  for (int t : slowest) EXPECT_NE(t, kE);
  EXPECT_EQ(slowest[0], kS);
}
