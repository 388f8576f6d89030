// SPDX-License-Identifier: GPL-3.0-or-later
// The boss fight frame by frame: the striking window, the boss attack, STAGE
// CLEAR and GAME OVER, against the recording fake.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "boss/boss.h"
#include "ending/ending.h"

namespace {

constexpr int kBossWidth = 160;
constexpr int kBossHeight = 200;

// Every picture and sound the fight touches, so the handles are real and the
// fonts have their sizes (SmallFont 12 px a byte, BigFont 24 px).
void LoadFakeMaterial() {
  FakeAddGameMaterial();
  char name[64];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(name, sizeof name, "./Material/Graph/boss%02d.bmp", i);
    FakeAddImage(name, kBossWidth, kBossHeight);
  }
}

struct BossNumbers {
  const int* frames;
  int lastFrame;
  int hp;
  int damage;
};

BossNumbers NumbersOf(int stage) {
  switch (stage) {
    case 0:
      return {LanceFrames, 9, 2000, 100};
    case 1:
      return {ThunderFrames, 39, 3000, 150};
    case 2:
      return {SpearFrames, 39, 4000, 200};
    default:
      return {FlameFrames, 29, 9000, 250};
  }
}

// The state the march leaves when its boss reaches the post.
void EnterBossFight(int stage) {
  FakeReset();
  ResetGameState();
  LoadFakeMaterial();
  SetUpGame();
  Stage = stage;
  Scene = SCENE_BOSS;
  BossTurnTimer = 420;
  TargetIndex = 0;
  FreshPlayer();
  Player.Pose = POSE_READY;
  Boss& b = Bosses[stage];
  const BossNumbers numbers = NumbersOf(stage);
  b.Image = BossImages[stage];
  b.Width = kBossWidth;
  b.Height = kBossHeight;
  b.X = 576 - kBossWidth;
  b.Y = 304 - kBossHeight;
  b.AttackX = 32;
  b.AttackY = 144;
  b.AttackFrames = numbers.frames;
  b.AttackLastFrame = numbers.lastFrame;
  b.Hp = b.MaxHp = numbers.hp;
  b.AttackDamage = numbers.damage;
  ClearCalls();
}

// One pass of the frame loop with exactly these keys down.
void Frame(std::initializer_list<int> down = {}) {
  std::memset(FakeKeyboard, 0, sizeof FakeKeyboard);
  for (int key : down) FakeKeyboard[key] = 1;
  RunFrame();
}

void Frames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

// Presses the letter shown now (a fresh press), then lets it go.
void StrikeShownLetter() {
  Frame({Letters[TargetIndex].Code});
  Frame();
}

bool DrewText(const std::string& text) {
  for (const FakeCall& call : CallsNamed("DrawTextWithFont")) {
    if (call.text == text) return true;
  }
  return false;
}

int DrawsOfImage(int image) {
  int count = 0;
  for (const FakeCall& call : CallsNamed("DrawImage")) {
    count += call.args[2] == image;
  }
  return count;
}

Boss& CurrentBoss() { return Bosses[Stage]; }

// Beats the boss with its last hit points taken by one strike.
void BeatBossWithStrike() {
  CurrentBoss().Hp = 100;
  StrikeShownLetter();
  ASSERT_EQ(CurrentBoss().Defeated, 1);
}

void WaitUntilBossHasLeft() {
  for (int i = 0; i < 200 && CurrentBoss().Y < 480.0; ++i) Frame();
  ASSERT_GE(CurrentBoss().Y, 480.0);
}

TEST(BossScene, TheAttackOfTheWindowsLastFrameHitsOnThatFrame) {
  EnterBossFight(0);
  Frames(419);
  EXPECT_EQ(BossTurnTimer, 1);
  EXPECT_EQ(Player.Hp, 1000);
  ClearCalls();

  Frame();  // the timer runs out and the attack's first frame follows
  EXPECT_EQ(BossTurnTimer, 0);
  EXPECT_EQ(Player.Hp, 900);
  EXPECT_EQ(Player.Pose, POSE_GUARD);
  EXPECT_EQ(Player.PoseFrame, 0);
  EXPECT_EQ(CurrentBoss().AttackFrame, 1);
  EXPECT_TRUE(Played(HeavySlashSound));
  EXPECT_TRUE(Played(HitVoice));
  EXPECT_EQ(DrawsOfImage(LanceFrames[0]), 1);

  Frames(8);  // AttackFrame 1 -> 9
  EXPECT_EQ(CurrentBoss().AttackFrame, 9);
  EXPECT_EQ(BossTurnTimer, 0);
  Frame();  // the last frame opens the next window
  EXPECT_EQ(CurrentBoss().AttackFrame, 0);
  EXPECT_EQ(BossTurnTimer, 420);
  EXPECT_EQ(Player.Hp, 900);
  Frame();
  EXPECT_EQ(BossTurnTimer, 419);
}

TEST(BossScene, TenthAttackOfTheFirstBossEndsInGameOverOnItsLastFrame) {
  EnterBossFight(0);
  std::vector<int> hpAfterAttacks;
  int frame = 0;
  int previousHp = Player.Hp;
  while (Player.Hp > 0 && frame < 10000) {
    Frame();
    ++frame;
    if (Player.Hp != previousHp) hpAfterAttacks.push_back(Player.Hp);
    previousHp = Player.Hp;
    EXPECT_FALSE(DrewText("GAME OVER")) << "frame " << frame;
    ClearCalls();
  }
  EXPECT_EQ(hpAfterAttacks,
            (std::vector<int>{900, 800, 700, 600, 500, 400, 300, 200, 100, 0}));
  // Windows of 420 frames, each attack lasting 10 frames of which the first
  // shares the window's last frame.
  EXPECT_EQ(frame, 420 + 9 * 429);

  // The rest of the attack: no GAME OVER, no letter, until AttackFrame has
  // reached AttackLastFrame.
  while (CurrentBoss().AttackFrame < CurrentBoss().AttackLastFrame) {
    Frame();
    ++frame;
    if (CurrentBoss().AttackFrame < CurrentBoss().AttackLastFrame) {
      EXPECT_FALSE(DrewText("GAME OVER")) << "frame " << frame;
    }
    EXPECT_FALSE(DrewText(Letters[TargetIndex].Text));
    ClearCalls();
  }
  Frame();
  ++frame;
  EXPECT_EQ(frame, 420 + 9 * 429 + 9);
  EXPECT_TRUE(DrewText("GAME OVER"));
  const std::vector<FakeCall> measures = CallsNamed("MeasureTextWithFont");
  ASSERT_FALSE(measures.empty());
  EXPECT_EQ(measures.back().text, "GAME OVER");
  EXPECT_EQ(measures.back().args, (std::vector<int>{9, BigFont, 0}));
  for (const FakeCall& call : CallsNamed("DrawTextWithFont")) {
    if (call.text != "GAME OVER") continue;
    EXPECT_EQ(call.args[0], (640 - 9 * 24) >> 1);
    EXPECT_EQ(call.args[1], 228);
  }

  // GAME OVER stays over the attack's last image; the fight is over.
  ClearCalls();
  Frames(100);
  EXPECT_EQ(Scene, SCENE_BOSS);
  EXPECT_EQ(Player.Hp, 0);
  EXPECT_EQ(BossTurnTimer, 0);
  EXPECT_EQ(CurrentBoss().AttackFrame, 9);
  EXPECT_EQ(DrawsOfImage(LanceFrames[4]), 100);
  EXPECT_FALSE(Played(HitVoice));  // no further damage
}

TEST(BossScene, SpaceLeavesGameOverOnlyOnceItIsShown) {
  EnterBossFight(0);
  Player.Hp = 100;
  BossTurnTimer = 1;
  Frame();  // the deadly attack starts
  ASSERT_EQ(Player.Hp, 0);
  ASSERT_EQ(CurrentBoss().AttackFrame, 1);

  // SPACE during the attack, before GAME OVER shows, does nothing.
  Frame({KEY_SPACE});
  Frame();
  EXPECT_EQ(Scene, SCENE_BOSS);
  while (CurrentBoss().AttackFrame < CurrentBoss().AttackLastFrame) Frame();
  Frame();  // GAME OVER shown
  ClearCalls();
  Frame({KEY_SPACE});  // held SPACE would not count again, a fresh one does
  EXPECT_EQ(Scene, SCENE_TITLE);
  EXPECT_TRUE(Played(HeavySlashSound));
  EXPECT_EQ(CountCalls("StopMusicFile"), 1);
  EXPECT_EQ(CountCalls("PlayMusicFile"), 0);
}

TEST(BossScene, StageClearWaitsUntilTheBossHasLeftThroughTheBottom) {
  EnterBossFight(1);
  BeatBossWithStrike();
  const int timerAtDefeat = BossTurnTimer;
  EXPECT_TRUE(DrewText("STAGE CLEAR"));
  for (const FakeCall& call : CallsNamed("DrawTextWithFont")) {
    if (call.text != "STAGE CLEAR") continue;
    EXPECT_EQ(call.args[0], (640 - 11 * 24) >> 1);
    EXPECT_EQ(call.args[1], 228);
  }

  // SPACE while the boss is still on screen fires a special at it instead.
  Player.Gauge = 200;
  ASSERT_LT(CurrentBoss().Y, 480.0);
  Frame({KEY_SPACE});
  EXPECT_EQ(Scene, SCENE_BOSS);
  EXPECT_EQ(Player.Gauge, 100);
  EXPECT_EQ(BurstEffects[0].Active, 1);
  Frame();

  WaitUntilBossHasLeft();
  EXPECT_EQ(BossTurnTimer, timerAtDefeat);  // the window stopped running
  EXPECT_EQ(Player.Hp, 1000);
  ClearCalls();
  Frame({KEY_SPACE});
  EXPECT_EQ(Scene, SCENE_TITLE);
  EXPECT_TRUE(Played(HeavySlashSound));
  EXPECT_EQ(CountCalls("StopMusicFile"), 1);
  EXPECT_EQ(CountCalls("PlayMusicFile"), 0);
}

TEST(BossScene, ClearingEachStageLeadsToTitleOrEnding) {
  struct Case {
    int stage;
    int scene;
    bool endingMusic;
  };
  for (const Case& c :
       {Case{0, SCENE_TITLE, false}, Case{1, SCENE_TITLE, false},
        Case{2, SCENE_TITLE, false}, Case{3, SCENE_ENDING, true}}) {
    SCOPED_TRACE(c.stage);
    EnterBossFight(c.stage);
    BeatBossWithStrike();
    WaitUntilBossHasLeft();
    ClearCalls();
    Frame({KEY_SPACE});
    EXPECT_EQ(Scene, c.scene);
    EXPECT_EQ(EndingCounter, 0);
    std::vector<std::string> music;
    for (const std::string& name : CallNames()) {
      if (name == "StopMusicFile" || name == "PlayMusicFile") {
        music.push_back(name);
      }
    }
    if (c.endingMusic) {
      EXPECT_EQ(music,
                (std::vector<std::string>{"StopMusicFile", "PlayMusicFile"}));
      const FakeCall play = CallsNamed("PlayMusicFile").at(0);
      EXPECT_EQ(play.text, "./Material/BGM/maoudamashii-piano05.mp3");
      EXPECT_EQ(play.args, std::vector<int>{3});
    } else {
      EXPECT_EQ(music, std::vector<std::string>{"StopMusicFile"});
    }
  }
}

TEST(BossScene, BossBeatenBySpecialOnTheWindowsLastFrameDoesNotAttack) {
  EnterBossFight(0);
  CurrentBoss().Hp = 1000;
  Player.Gauge = 100;
  BossTurnTimer = 1;
  Frame({KEY_SPACE});
  EXPECT_EQ(CurrentBoss().Defeated, 1);
  EXPECT_EQ(CurrentBoss().Hp, 0);
  EXPECT_EQ(BossTurnTimer, 1);
  EXPECT_EQ(Player.Hp, 1000);
  EXPECT_NE(Player.Pose, POSE_GUARD);
  Frames(600);
  EXPECT_EQ(Player.Hp, 1000);
  EXPECT_EQ(BossTurnTimer, 1);
  EXPECT_EQ(CurrentBoss().AttackFrame, 0);
}

TEST(BossScene, TwoSpecialsFromAFullGaugeDeal2000) {
  EnterBossFight(3);
  Player.Gauge = 300;
  Frame({KEY_SPACE});
  Frame();
  Frame({KEY_SPACE});
  EXPECT_EQ(CurrentBoss().Hp, 9000 - 2000);
  EXPECT_EQ(Player.Gauge, 100);
  EXPECT_EQ(CurrentBoss().Defeated, 0);
}

TEST(BossScene, StrikesAfterTheBossIsBeatenStillCountKillsUpToTheCap) {
  EnterBossFight(2);
  Player.Kills = 40;
  BeatBossWithStrike();
  EXPECT_EQ(Player.Kills, 41);
  // The letter is hidden but its key still strikes.
  ClearCalls();
  Frame();
  EXPECT_FALSE(DrewText(Letters[TargetIndex].Text));
  for (int i = 0; i < 3; ++i) StrikeShownLetter();
  EXPECT_EQ(Player.Kills, 44);

  Player.Kills = 99;
  for (int i = 0; i < 5; ++i) StrikeShownLetter();
  EXPECT_EQ(Player.Kills, 100);
}

TEST(BossScene, KillCountAboveTheCapIsCutOnTheNextFrame) {
  for (int kills : {100, 101, 250}) {
    SCOPED_TRACE(kills);
    EnterBossFight(0);
    Player.Kills = kills;
    Frame();
    EXPECT_EQ(Player.Kills, 100);
  }
}

TEST(BossScene, EffectsPauseDuringTheAttackAndResumeWhereTheyWere) {
  EnterBossFight(0);
  SlashEffects[0] = SlashEffect{100, 120, 1, 4, SlashSequences[2]};
  BurstEffects[0] = BurstEffect{200, 90, 1, 10};
  SpawnShake(25);
  BossTurnTimer = 1;
  ClearCalls();
  Frame();  // last window frame: both drawn once more, then the attack
  EXPECT_EQ(DrawsOfImage(SlashSequences[2][2]), 1);
  EXPECT_EQ(DrawsOfImage(BurstFrames[5]), 1);
  ASSERT_EQ(SlashEffects[0].Frame, 5);
  ASSERT_EQ(BurstEffects[0].Frame, 11);
  const double timeAtAttack = ShakeParticles[0].Time;

  ClearCalls();
  while (BossTurnTimer == 0) Frame();
  // Nine attack frames: nothing of the effects is drawn, nothing ages.
  for (int image : SlashSequences[2]) EXPECT_EQ(DrawsOfImage(image), 0);
  for (int image : BurstFrames) EXPECT_EQ(DrawsOfImage(image), 0);
  EXPECT_EQ(SlashEffects[0].Frame, 5);
  EXPECT_EQ(BurstEffects[0].Frame, 11);
  // The boss's shake keeps easing meanwhile.
  EXPECT_EQ(ShakeParticles[0].Time, timeAtAttack + 9.0);

  ClearCalls();
  Frame();  // the next window
  EXPECT_EQ(DrawsOfImage(SlashSequences[2][2]), 1);
  EXPECT_EQ(DrawsOfImage(BurstFrames[5]), 1);
  EXPECT_EQ(SlashEffects[0].Frame, 6);
  EXPECT_EQ(BurstEffects[0].Frame, 12);
}

TEST(BossScene, WindowDrawsTheLetterOverTheBossAndItsThreeBars) {
  EnterBossFight(0);
  CurrentBoss().Hp = 1500;
  Player.Gauge = 150;
  BossTurnTimer = 211;  // 210 after this frame's tick: half the window
  Frame();
  const Boss& b = CurrentBoss();
  const int x = static_cast<int>(b.X);
  const int left = static_cast<int>(b.X - 110.0);

  bool letterSeen = false;
  for (const FakeCall& call : CallsNamed("DrawTextWithFont")) {
    if (call.text != Letters[TargetIndex].Text) continue;
    letterSeen = true;
    EXPECT_EQ(call.args[0], x - 12 / 2);
    EXPECT_EQ(call.args[1], 228);
    EXPECT_EQ(call.args[2], MakeColor(255, 255, 255));
    EXPECT_EQ(call.args[3], SmallFont);
  }
  EXPECT_TRUE(letterSeen);

  std::vector<std::vector<int>> rects;
  for (const FakeCall& call : CallsNamed("DrawRect")) {
    if (call.args[1] == 255 && call.args[3] == 267) continue;  // player bar
    rects.push_back(call.args);
  }
  const std::vector<std::vector<int>> expected = {
      {x, 255, x + 100, 257, Orange, 1},
      {x, 255, x + 75, 257, Blue, 1},
      {left, 275, left + 100, 290, Orange, 1},
      {left, 275, left + 50, 290, Yellow, 1},
      {left, 255, left + 100, 270, Orange, 1},
      {left, 255, left + 50, 270, Green, 1},
  };
  EXPECT_EQ(rects, expected);
  const std::vector<FakeCall> numbers = CallsNamed("DrawTextFormat");
  bool gaugeSeen = false;
  for (const FakeCall& call : numbers) {
    if (call.text != "150") continue;
    gaugeSeen = true;
    EXPECT_EQ(call.args, (std::vector<int>{x - 40, 255, NearBlack}));
  }
  EXPECT_TRUE(gaugeSeen);

  // The bars go once the boss is beaten; the letter with them.
  BeatBossWithStrike();
  ClearCalls();
  Frame();
  EXPECT_FALSE(DrewText(Letters[TargetIndex].Text));
  for (const FakeCall& call : CallsNamed("DrawRect")) {
    EXPECT_NE(call.args[4], Blue);
    EXPECT_NE(call.args[4], Yellow);
  }
}

TEST(BossScene, TheLetterStaysDuringTheAttackButStrikesNothing) {
  EnterBossFight(0);
  BossTurnTimer = 1;
  Frame();
  ASSERT_EQ(BossTurnTimer, 0);
  ClearCalls();
  const int target = TargetIndex;
  Frame({Letters[target].Code});
  EXPECT_TRUE(DrewText(Letters[target].Text));
  EXPECT_EQ(TargetIndex, target);
  EXPECT_EQ(CurrentBoss().Hp, 2000);
  EXPECT_FALSE(Played(SlashSound));
}

TEST(BossScene, EscapeReturnsToTheTitleWithItsMusic) {
  struct Case {
    const char* when;
    int timer;
  };
  for (const Case& c : {Case{"window", 300}, Case{"attack", 0}}) {
    SCOPED_TRACE(c.when);
    EnterBossFight(0);
    BossTurnTimer = c.timer;
    Frame({KEY_ESCAPE});
    EXPECT_EQ(Scene, SCENE_TITLE);
    const std::vector<FakeCall> plays = CallsNamed("PlayMusicFile");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].text, "./Material/BGM/maoudamashii-neorock02.mp3");
  }
}

}  // namespace
