// SPDX-License-Identifier: GPL-3.0-or-later
// The autoplay: what it presses in each situation, and whole games played by
// it through the frame loop against the recording fake.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "ending/ending.h"
#include "fake_platform.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "replay/replay.h"
#include "shell/harness_autoplay.h"
#include "shell/shell.h"
#include "title/title.h"

namespace {

// The whole Material, with enemies and bosses of varied sizes.
void LoadFakeMaterial() {
  FakeAddGameMaterial();
  char name[64];
  // Sizes grow with the index, from 48x48 for enemy 0 to 103x114 for enemy 11; the bosses below
  // run from 150x160 to 210x235.
  for (int i = 0; i < 12; ++i) {
    std::snprintf(name, sizeof name, "./Material/Graph/enemy%02d.bmp", i);
    FakeAddImage(name, 48 + 5 * i, 48 + 6 * i);
  }
  for (int i = 0; i < 4; ++i) {
    std::snprintf(name, sizeof name, "./Material/Graph/boss%02d.bmp", i);
    FakeAddImage(name, 150 + 20 * i, 160 + 25 * i);
  }
}

// ---- What one read produces ------------------------------------------------

std::vector<int> KeysDown(std::uint32_t readIndex) {
  unsigned char keys[256];
  std::memset(keys, 7, sizeof keys);  // the source must set every entry
  AutoplayKeys(keys, readIndex);
  std::vector<int> down;
  for (int i = 0; i < 256; ++i) {
    // An entry the source left alone still holds 7 and fails here, as does any value other than 0
    // or 1.
    EXPECT_LE(keys[i], 1) << "key " << i;
    // Indices are collected in ascending order, so an expected list of several keys must be
    // ascending too.
    if (keys[i] != 0) down.push_back(i);
  }
  return down;
}

// The settings go in last, after both resets, so a test that changes the game's state must call
// this first and set its values afterwards.
void FreshState(const AutoplaySettings& settings = {}) {
  FakeReset();
  ResetGameState();
  ConfigureAutoplay(settings);
}

// A stage in progress: the battle state as a stage start leaves it.
void PlayingStage(int stage, int scene) {
  Stage = stage;
  Scene = scene;
  Player.Hp = Player.MaxHp = 1000;
  Player.Gauge = 0;
  Player.GaugeMax = 300;
  Bosses[stage].Hp = Bosses[stage].MaxHp = 2000;
  // With the last frame at 9, a row that sets AttackFrame to 9 has reached the end of the attack
  // and one with 8 has not.
  Bosses[stage].AttackLastFrame = 9;
  Bosses[stage].Y = 100.0;
  TargetIndex = 5;  // D
}

// The key code for the letter that TargetIndex 5 asks for.
const int kD = 0x20;

// The default pace is 6, so reads 0 and 6 press and reads 1 to 5 leave every key up.
TEST(AutoplayKeys, PressesOnlyOnEveryPaceThReadAndReleasesBetween) {
  FreshState();
  PlayingStage(0, SCENE_MARCH);
  EXPECT_EQ(KeysDown(0), std::vector<int>{kD});
  for (std::uint32_t r = 1; r < 6; ++r) EXPECT_TRUE(KeysDown(r).empty()) << r;
  EXPECT_EQ(KeysDown(6), std::vector<int>{kD});

  // A pace below 2 could never release a key, so it acts as 2.
  for (int pace : {1, 0, -3}) {
    SCOPED_TRACE(pace);
    AutoplaySettings settings;
    settings.pressEvery = pace;
    ConfigureAutoplay(settings);
    EXPECT_EQ(KeysDown(0), std::vector<int>{kD});
    EXPECT_TRUE(KeysDown(1).empty());
    EXPECT_EQ(KeysDown(2), std::vector<int>{kD});
  }
}

// Cursor positions 1 to 4 are the stages, 5 is exit and 0 lies outside them. Stage counts from 0,
// so after a stage is won or lost the wanted position is Stage + 2: stage 1 cleared (Stage 0) asks
// for 2. K moves the cursor on until it gets there, then SPACE confirms.
TEST(AutoplayKeys, TitleMovesDownToTheNextStageAndStartsIt) {
  struct Case {
    const char* what;
    int maxHp, stage, hp, defeated, cursor;
    bool startOver;
    std::vector<int> keys;
  };
  const std::vector<int> k = {KEY_K}, space = {KEY_SPACE};
  // MaxHp 0 means no stage has begun, so the first is wanted. Hit points left with the boss
  // unbeaten mean an unfinished stage, which is wanted again: Stage 2 gives position 3. After the
  // last stage the target is exit at 5, or 1 when starting over, reached from 5 by wrapping
  // through 0.
  const std::vector<Case> cases = {
      {"program start", 0, 0, 0, 0, 1, false, space},
      {"program start, cursor on the ring", 0, 0, 0, 0, 0, false, k},
      {"stage 1 cleared", 1000, 0, 700, 1, 1, false, k},
      {"stage 1 cleared, cursor on 2", 1000, 0, 700, 1, 2, false, space},
      {"stage 2 lost", 1000, 1, 0, 0, 2, false, k},
      {"stage 2 lost, cursor on 3", 1000, 1, 0, 0, 3, false, space},
      {"stage 3 left unfinished", 1000, 2, 500, 0, 3, false, space},
      {"stage 4 cleared: exit", 1000, 3, 100, 1, 4, false, k},
      {"stage 4 cleared, on exit", 1000, 3, 100, 1, 5, false, space},
      {"stage 4 cleared, start over", 1000, 3, 100, 1, 4, true, k},
      {"start over from exit wraps", 1000, 3, 100, 1, 0, true, k},
      {"start over on stage 1", 1000, 3, 100, 1, 1, true, space},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AutoplaySettings settings;
    settings.startOver = c.startOver;
    FreshState(settings);
    Scene = SCENE_TITLE;
    Player.MaxHp = c.maxHp;
    Player.Hp = c.hp;
    Stage = c.stage;
    Bosses[c.stage].Defeated = c.defeated;
    Cursor = c.cursor;
    EXPECT_EQ(KeysDown(0), c.keys);
  }
}

// Typing goes on during the march and in the window where BossTurnTimer is above zero. SPACE joins
// the letter once the gauge holds 100 and no wave is running. When told to lose, the autoplay
// types nothing in the window, but it still types on the march, which it has to get through to
// reach the boss.
TEST(AutoplayKeys, MarchAndBossFight) {
  struct Case {
    const char* what;
    int scene, gauge, waveActive, timer, hp, defeated, attackFrame;
    double bossY;
    bool loseBoss;
    std::vector<int> keys;
  };
  const std::vector<int> none, letter = {kD}, space = {KEY_SPACE};
  const std::vector<int> both = {kD, KEY_SPACE};
  // The last rows sit on the limits where SPACE leaves the fight. With no hit points left, frame 8
  // of the attack waits and frame 9, the last, presses. With the boss beaten, a Y of 479.9 waits
  // and 480.0 presses.
  const std::vector<Case> cases = {
      {"march", SCENE_MARCH, 90, 0, 0, 1000, 0, 0, 100, false, letter},
      {"march, gauge ready", SCENE_MARCH, 100, 0, 0, 1000, 0, 0, 100, false,
       both},
      {"march, wave running", SCENE_MARCH, 300, 1, 0, 1000, 0, 0, 100, false,
       letter},
      {"window", SCENE_BOSS, 50, 0, 420, 1000, 0, 0, 100, false, letter},
      {"window, gauge ready", SCENE_BOSS, 100, 0, 1, 1000, 0, 0, 100, false,
       both},
      {"window, losing", SCENE_BOSS, 300, 0, 200, 1000, 0, 0, 100, true, none},
      {"march while losing bosses", SCENE_MARCH, 0, 0, 0, 1000, 0, 0, 100, true,
       letter},
      {"boss attacking", SCENE_BOSS, 300, 0, 0, 900, 0, 3, 100, false, none},
      {"deadly attack running", SCENE_BOSS, 0, 0, 0, 0, 0, 8, 100, false, none},
      {"game over shown", SCENE_BOSS, 0, 0, 0, 0, 0, 9, 100, true, space},
      {"beaten boss still flying", SCENE_BOSS, 300, 0, 200, 1000, 1, 0, 479.9,
       false, none},
      {"beaten boss gone", SCENE_BOSS, 300, 0, 200, 1000, 1, 0, 480.0, false,
       space},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AutoplaySettings settings;
    settings.loseBoss = c.loseBoss;
    FreshState(settings);
    // PlayingStage fills in a whole stage first; the row's values then replace parts of it, so the
    // order matters.
    PlayingStage(0, c.scene);
    Player.Gauge = c.gauge;
    FireWave.Active = c.waveActive;
    BossTurnTimer = c.timer;
    Player.Hp = c.hp;
    Bosses[0].Defeated = c.defeated;
    Bosses[0].AttackFrame = c.attackFrame;
    Bosses[0].Y = c.bossY;
    EXPECT_EQ(KeysDown(0), c.keys);
  }
}

TEST(AutoplayKeys, EndingWaitsForItsLastCaption) {
  FreshState();
  Scene = SCENE_ENDING;
  // The scene counts the frame before it looks at SPACE.
  EndingCounter = 1098;
  EXPECT_TRUE(KeysDown(0).empty());
  // The frame that reads this press counts 1099 up to 1100 before it looks at the key; a press one
  // frame sooner would be met at 1099.
  EndingCounter = 1099;
  EXPECT_EQ(KeysDown(0), std::vector<int>{KEY_SPACE});
  Scene = SCENE_EXIT;
  EXPECT_TRUE(KeysDown(0).empty());
}

// ---- Whole games
// -------------------------------------------------------------

struct Visit {
  int scene;
  int stage;
  // Comparing whole lists of visits with EXPECT_EQ needs this operator, and the stream operator
  // below makes a mismatch readable.
  bool operator==(const Visit& other) const {
    return scene == other.scene && stage == other.stage;
  }
};

std::ostream& operator<<(std::ostream& out, const Visit& visit) {
  return out << "{scene " << visit.scene << ", stage " << visit.stage << "}";
}

struct Playthrough {
  std::vector<Visit> visits;      // each change of scene, in order
  std::vector<int> bossEndHp;     // the player's hit points as each fight ends
  std::vector<int> bossDefeated;  // and whether its boss was beaten
  // Counts the frames after which the game went on; the one that ends it is left out.
  int frames = 0;
  // Stays false when the budget or stopAt stops the run, which tells a finished game from one cut
  // short.
  bool ended = false;
};

// Runs the frame loop with the autoplay as the keyboard until the game ends,
// the budget runs out or stopAt returns true.
template <typename Stop>
Playthrough PlayWithAutoplay(const AutoplaySettings& settings, int budget,
                             Stop stopAt) {
  // Everything from an earlier run is cleared first, so that one test can play several games. The
  // files, seed, options and key source are all in place before SetUpGame runs.
  FakeReset();
  ResetGameState();
  LoadFakeMaterial();
  // A fixed seed keeps the random numbers the same from run to run.
  FakeSeed(20261218u);
  PlatformOptions options;
  options.headless = true;
  ConfigurePlatform(options);
  ReplayOptions replay;
  // The replay's key source takes the keyboard's place, so each read in the frame loop is answered
  // by AutoplayKeys.
  replay.keySource = AutoplayKeys;
  std::string replayError;
  StartReplay(replay, replayError);
  ConfigureAutoplay(settings);
  SetUpGame();

  // Four presses' worth of frames: 24 at the default pace of 6. The lower limit of 2 matches the
  // autoplay's own and keeps the remainder below from dividing by zero.
  const int clearEvery =
      4 * (settings.pressEvery < 2 ? 2 : settings.pressEvery);
  Playthrough run;
  // The scene the game starts in is the first visit, so index 0 is the title before any key is
  // read.
  run.visits.push_back({Scene, Stage});
  while (run.frames < budget) {
    const int before = Scene;
    if (!RunFrame()) {
      run.ended = true;
      break;
    }
    ++run.frames;
    // Clearing the fake's log every few presses keeps it short.
    if (run.frames % clearEvery == 0) ClearCalls();
    // Only a change of scene adds a visit; Stage is noted as it stands after that frame.
    if (Scene != before) {
      run.visits.push_back({Scene, Stage});
      // The fight's outcome is read in the frame that leaves it, while Stage still names the stage
      // just fought and before the next march can reset the values.
      if (before == SCENE_BOSS) {
        run.bossEndHp.push_back(Player.Hp);
        run.bossDefeated.push_back(Bosses[Stage].Defeated);
      }
    }
    // Asked after the visits are brought up to date, so stopAt sees a scene in the very frame it
    // begins.
    if (stopAt(run)) break;
  }
  return run;
}

Playthrough PlayWithAutoplay(const AutoplaySettings& settings, int budget) {
  return PlayWithAutoplay(settings, budget,
                          [](const Playthrough&) { return false; });
}

// A march takes about 7,500 frames; four of them, the fights and the ending
// fit well within this.
constexpr int kFrameBudget = 60000;

TEST(AutoplayGame, PlaysAllFourStagesIntoTheEndingAndExits) {
  const Playthrough run = PlayWithAutoplay(AutoplaySettings{}, kFrameBudget);
  ASSERT_TRUE(run.ended) << "still running after " << run.frames;
  // The title keeps the stage just played, and the number moves on only when the next march
  // starts: title 0 is followed by march 1. The exit scene is listed because the game enters it in
  // one frame and stops in a later one.
  const std::vector<Visit> expected = {
      {SCENE_TITLE, 0},  {SCENE_MARCH, 0}, {SCENE_BOSS, 0},  {SCENE_TITLE, 0},
      {SCENE_MARCH, 1},  {SCENE_BOSS, 1},  {SCENE_TITLE, 1}, {SCENE_MARCH, 2},
      {SCENE_BOSS, 2},   {SCENE_TITLE, 2}, {SCENE_MARCH, 3}, {SCENE_BOSS, 3},
      {SCENE_ENDING, 3}, {SCENE_TITLE, 3}, {SCENE_EXIT, 3},
  };
  EXPECT_EQ(run.visits, expected);
  EXPECT_EQ(run.bossDefeated, (std::vector<int>{1, 1, 1, 1}));
  for (int hp : run.bossEndHp) EXPECT_GT(hp, 0);
  // The last press on the title was made on exit.
  EXPECT_EQ(Cursor, 5);
  EXPECT_GT(Player.Kills, 0);
}

TEST(AutoplayGame, ReachesTheEndingAtTheFastestPaceAndASlowOne) {
  // 2 is the shortest pace that still releases keys between presses; 13 leaves more than twice the
  // default gap.
  for (int pace : {2, 13}) {
    SCOPED_TRACE(pace);
    AutoplaySettings settings;
    settings.pressEvery = pace;
    const Playthrough run = PlayWithAutoplay(settings, kFrameBudget);
    ASSERT_TRUE(run.ended) << "still running after " << run.frames;
    ASSERT_EQ(run.visits.size(), 15u);
    // Index 12 follows the opening title, four rounds of march and fight, and the three titles
    // between them: 1 + 8 + 3 visits.
    EXPECT_EQ(run.visits[12], (Visit{SCENE_ENDING, 3}));
    EXPECT_EQ(run.bossDefeated, (std::vector<int>{1, 1, 1, 1}));
  }
}

// A lost boss does not hold the autoplay back: it takes the next stage from the title just as
// after a win. The fourth loss leads to the title instead of the ending, so there are 14 visits,
// one fewer than in a won game.
TEST(AutoplayGame, LosingEveryBossStillWalksThroughAllStagesThenExits) {
  AutoplaySettings settings;
  settings.loseBoss = true;
  const Playthrough run = PlayWithAutoplay(settings, kFrameBudget);
  ASSERT_TRUE(run.ended) << "still running after " << run.frames;
  const std::vector<Visit> expected = {
      {SCENE_TITLE, 0}, {SCENE_MARCH, 0}, {SCENE_BOSS, 0},  {SCENE_TITLE, 0},
      {SCENE_MARCH, 1}, {SCENE_BOSS, 1},  {SCENE_TITLE, 1}, {SCENE_MARCH, 2},
      {SCENE_BOSS, 2},  {SCENE_TITLE, 2}, {SCENE_MARCH, 3}, {SCENE_BOSS, 3},
      {SCENE_TITLE, 3}, {SCENE_EXIT, 3},
  };
  EXPECT_EQ(run.visits, expected);
  // Zero hit points in each entry show that the fights ended through the player's defeat and not
  // in some other way.
  EXPECT_EQ(run.bossEndHp, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(run.bossDefeated, (std::vector<int>{0, 0, 0, 0}));
}

TEST(AutoplayGame, StartOverPlaysTheFirstStageAgainAfterTheEnding) {
  AutoplaySettings settings;
  settings.startOver = true;
  settings.pressEvery = 4;
  const Playthrough run = PlayWithAutoplay(
      settings, kFrameBudget,
      [](const Playthrough& p) { return p.visits.size() >= 15; });
  ASSERT_GE(run.visits.size(), 15u);
  EXPECT_EQ(run.visits[12], (Visit{SCENE_ENDING, 3}));
  EXPECT_EQ(run.visits[13], (Visit{SCENE_TITLE, 3}));
  EXPECT_EQ(run.visits[14], (Visit{SCENE_MARCH, 0}));
  EXPECT_FALSE(run.ended);
}

}  // namespace
