// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "boss/boss.h"
#include "sjis.h"

namespace {

// Runs single stage frames against a fake platform and checks the recorded calls: what is drawn,
// in which order, and which music plays. SetUpMarch puts the shared global state into a known
// march; a test then changes keys, enemies or gauge, calls DrawBackdrop or UpdateMarchScene and
// reads the log. Values given to FakeQueueRandom are used up in call order, so those tests depend
// on the order of the game's random draws. The last test plays a whole march up to the boss.
constexpr int kSmallFont = 70;
constexpr int kBigFont = 71;

// Gives each kind of picture its own range of handles, so a recorded draw can be traced to its
// picture: 2002 is the backdrop of stage 2 and 2202 its keyboard.
void GiveScreenAssets() {
  for (int i = 0; i < 4; ++i) {
    StageBackdrops[i] = 2000 + i;
    KeyboardImages[i] = 2200 + i;
  }
  GroundTile = 2100;
  GivePoseAssets();
  GiveStrikeAssets();
  GiveSpecialAssets();
  GiveBlastAssets();
  SmallFont = kSmallFont;
  BigFont = kBigFont;
}

// A march in stage 0 with the letter A shown, every enemy out of reach and
// the boss far away.
void SetUpMarch() {
  StartMarchOf(0, 5000.0);
  GiveScreenAssets();
  TargetIndex = 3;
  FreshPlayer();
  for (int i = 0; i < ENEMY_COUNT; ++i) Enemies[i].Image = kEnemyImage;
  Boss& boss = PlaceBoss(0, 20000.0);
  boss.Image = kBossImage;
  boss.Hp = boss.MaxHp = 2000;
}

// Scans from the front and returns the first match, or -1. A negative image matches on the name
// alone and skips args[2], which holds the picture handle in DrawImage calls.
int IndexOf(const std::vector<FakeCall>& calls, const std::string& name,
            int image) {
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name == name && (image < 0 || calls[i].args[2] == image)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

TEST(StageScreen, BackdropLayersInOrder) {
  SetUpMarch();
  Stage = 2;
  GroundScroll = -6;
  Player.Pose = POSE_SPECIAL;
  DrawBackdrop();
  const auto& calls = Calls();
  // One backdrop, two help lines, one picture, 22 ground tiles and the keyboard make 27 calls.
  ASSERT_EQ(calls.size(), 1u + 2 + 1 + 22 + 1);
  EXPECT_EQ(calls[0].ToString(), "DrawImage(0,0,2002,0)");
  EXPECT_EQ(calls[1].name, "DrawText");
  EXPECT_EQ(calls[1].text, Sjis("攻撃：[アルファベット] 必殺技：[SPACE]"));
  EXPECT_EQ(calls[1].args, (std::vector<int>{0, 440, White, NearBlack}));
  EXPECT_EQ(calls[2].text, Sjis("タイトルに戻る：[ESC] 強制終了：[F12]"));
  EXPECT_EQ(calls[2].args, (std::vector<int>{0, 460, White, NearBlack}));
  EXPECT_EQ(calls[3].args, (std::vector<int>{528, 368, 1503, 1}));
  for (int tile = 0; tile < 22; ++tile) {
    // At scroll -6 the 22 tiles of 32 px span -6 to 698; even at -30 they reach 674, past the 640
    // px screen.
    EXPECT_EQ(calls[4 + tile].args,
              (std::vector<int>{32 * tile - 6, 304, 2100, 0}));
  }
  EXPECT_EQ(calls[26].args, (std::vector<int>{227, 320, 2202, 1}));
  // The tiles were drawn at -6, so the scroll moves only after drawing.
  EXPECT_EQ(GroundScroll, -8);
}

TEST(StageScreen, GroundScrollsTwoPixelsACycleOfSixteenOnlyInTheMarch) {
  SetUpMarch();
  std::vector<int> seen;
  // 33 frames cover two cycles of 16 and the start of a third, so the wrap to 0 is seen at frames
  // 16 and 32.
  for (int frame = 0; frame < 33; ++frame) {
    seen.push_back(GroundScroll);
    DrawBackdrop();
  }
  for (int frame = 0; frame < 33; ++frame) {
    EXPECT_EQ(seen[frame], -2 * (frame % 16)) << frame;
  }
  EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), -30);

  Scene = SCENE_BOSS;
  GroundScroll = -12;
  for (int frame = 0; frame < 5; ++frame) DrawBackdrop();
  EXPECT_EQ(GroundScroll, -12);
}

TEST(StageScreen, MarchFrameIsComposedBackToFront) {
  SetUpMarch();
  Enemies[0].X = 300.0;
  KeysNow[0x1E] = 2;  // A
  // The first value becomes the next target, index 5; the fourth picks slash sequence 0, which the
  // search for SlashSequences[0][0] relies on.
  FakeQueueRandom({5, 0, 0, 0, 0, 0});
  UpdateMarchScene();
  const auto& calls = Calls();
  const int backdrop = IndexOf(calls, "DrawImage", 2000);
  const int counter = IndexOf(calls, "DrawTextFormatWithFont", -1);
  const int sprite = IndexOf(calls, "DrawImageMirrored", -1);
  const int enemy = IndexOf(calls, "DrawImage", kEnemyImage);
  const int boss = IndexOf(calls, "DrawImage", kBossImage);
  const int letter = IndexOf(calls, "DrawTextWithFont", -1);
  const int slash = IndexOf(calls, "DrawImage", SlashSequences[0][0]);
  const int gauge = IndexOf(calls, "DrawTextFormat", -1);
  EXPECT_EQ(backdrop, 0);
  // A missing call has index -1, so it breaks this chain of comparisons just as a wrong order
  // does.
  EXPECT_LT(backdrop, counter);
  EXPECT_LT(counter, sprite);
  EXPECT_LT(sprite, enemy);
  EXPECT_LT(enemy, boss);
  EXPECT_LT(boss, letter);
  EXPECT_LT(letter, slash);
  EXPECT_LT(slash, gauge);
  EXPECT_EQ(gauge, static_cast<int>(calls.size()) - 1);
  // The walk frame is drawn before the pose update turns it into a slash.
  EXPECT_EQ(calls[sprite].args, (std::vector<int>{64, 168, 1000, 1}));
  EXPECT_EQ(Player.Pose, POSE_SLASH);
  // The letter drawn is the one shown before the strike rolled a new one.
  EXPECT_EQ(calls[letter].text, "A");
  const int width = 1 * FakeCharWidth(kSmallFont);
  EXPECT_EQ(calls[letter].args,
            (std::vector<int>{(640 - width) >> 1, 228, MakeColor(255, 255, 255),
                              kSmallFont, 0, 0}));
  const auto measure = CallsNamed("MeasureTextWithFont");
  ASSERT_EQ(measure.size(), 1u);
  EXPECT_EQ(measure[0].text, "A");
  EXPECT_EQ(measure[0].args, (std::vector<int>{1, kSmallFont, 0}));
  EXPECT_EQ(TargetIndex, 5);
}

TEST(StageScreen, GaugeBar) {
  FakeReset();
  ResetGameState();
  struct Case {
    int gauge, end;
    // A full gauge of 300 is 100 px wide and the end is cut to a whole pixel: 270 + 10 * 100 / 300
    // gives 273.
    const char* text;
  } const cases[] = {
      {300, 370, "300"}, {150, 320, "150"}, {10, 273, "10"}, {0, 270, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gauge);
    SetUpMarch();
    Player.Gauge = c.gauge;
    UpdateMarchScene();
    const auto rects = CallsNamed("DrawRect");
    ASSERT_EQ(rects.size(), 4u);  // two for hit points, two for the gauge
    EXPECT_EQ(rects[2].args, (std::vector<int>{270, 255, 370, 270, Orange, 1}));
    // The green part lies over the full orange bar and is drawn even when empty, ending at 270.
    EXPECT_EQ(rects[3].args,
              (std::vector<int>{270, 255, c.end, 270, Green, 1}));
    const auto text = CallsNamed("DrawTextFormat");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, c.text);
    EXPECT_EQ(text[0].args, (std::vector<int>{270, 255, NearBlack}));
  }
}

TEST(StageScreen, EscapeReturnsToTheTitleWhileHeld) {
  FakeReset();
  ResetGameState();
  struct Case {
    unsigned char escape;
    bool leaves;
  } const cases[] = {{0, false}, {1, true}, {2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.escape));
    SetUpMarch();
    KeysNow[KEY_ESCAPE] = c.escape;
    UpdateMarchScene();
    EXPECT_EQ(Scene, c.leaves ? SCENE_TITLE : SCENE_MARCH);
    if (c.leaves) {
      const auto& calls = Calls();
      ASSERT_GE(calls.size(), 2u);
      // Stop and play are the last two calls, so everything the frame draws comes before the
      // change of music.
      EXPECT_EQ(calls[calls.size() - 2].name, "StopMusicFile");
      EXPECT_EQ(calls.back().name, "PlayMusicFile");
      EXPECT_EQ(calls.back().text, "./Material/BGM/maoudamashii-neorock02.mp3");
      EXPECT_EQ(calls.back().args, (std::vector<int>{3}));
    } else {
      EXPECT_EQ(CountCalls("PlayMusicFile"), 0);
    }
  }
}

TEST(StageScreen, BossArrivalFrameAlreadyFightsTheBoss) {
  SetUpMarch();
  Boss& boss = Bosses[0];
  boss.X = 428.0;  // reaches its post (426) on this frame's step
  Player.Gauge = 100;
  Enemies[0].X = 300.0;  // a marching enemy in reach is left alone
  FireWave = {300, 136, 1, 10};
  KeysNow[0x1E] = 2;
  KeysNow[KEY_SPACE] = 2;
  // Strike: letter, shake a and b, sequence, x and y jitter; then the
  // special: shake a and b, x and y jitter.
  FakeQueueRandom({0, 25, 25, 1, 10, 10, 50, 50, 10, 10});
  UpdateMarchScene();
  EXPECT_EQ(Scene, SCENE_BOSS);
  EXPECT_EQ(boss.X, 426.0);
  // Both hits land on the boss in this one frame: 100 from the strike and 1000 from the special
  // leave 900.
  EXPECT_EQ(boss.Hp, 2000 - 100 - 1000);
  EXPECT_EQ(Player.Gauge, 100 + 10 - 100);
  EXPECT_EQ(Player.Pose, POSE_SPECIAL);
  // An enemy at 300 is struck during the march, so the scene must have changed before the letter
  // key was handled.
  EXPECT_EQ(Enemies[0].State, 0);
  EXPECT_EQ(Player.Kills, 0);
  EXPECT_EQ(ShakeParticles[0].Active, 1);
  EXPECT_EQ(ShakeParticles[1].Active, 1);
  EXPECT_EQ(SlashEffects[0].Active, 1);
  // The slash is placed from the boss's X after this frame's step, 426 and not 428, which gives
  // 405.
  EXPECT_EQ(SlashEffects[0].X, 10 + 75 + 426 - 106);
  EXPECT_EQ(SlashEffects[0].Y, 10 + 100 + 104 - 106);
  EXPECT_EQ(BurstEffects[0].Active, 1);
  std::vector<int> limits;
  for (const FakeCall& call : CallsNamed("RandomUpTo")) {
    limits.push_back(call.args[0]);
  }
  EXPECT_EQ(limits, (std::vector<int>{8, 50, 50, 3, 20, 20, 100, 100, 20, 20}));
  // The running wave froze where it was and was not drawn.
  EXPECT_EQ(FireWave.X, 300);
  EXPECT_EQ(FireWave.Frame, 10);
  EXPECT_EQ(IndexOf(Calls(), "DrawImage", FireWaveFrames[5]), -1);
  // The boss music was started by the march, the ground moved this frame.
  EXPECT_EQ(CallsNamed("PlayMusicFile").back().text,
            "./Material/BGM/maoudamashii-neorock09.mp3");
  // The scroll moves only in the march, so the backdrop was drawn before the scene changed.
  EXPECT_EQ(GroundScroll, -2);
}

TEST(StageScreen, StrikeAndSpaceOnOneFrameWithNinetyFiresTheWave) {
  SetUpMarch();
  // Ninety is short of the 100 the special costs, so the strike's 10 must be added before the
  // space key is handled.
  Player.Gauge = 90;
  Enemies[0].X = 300.0;
  KeysNow[0x1E] = 2;
  KeysNow[KEY_SPACE] = 2;
  UpdateMarchScene();
  EXPECT_EQ(Enemies[0].State, 1);
  EXPECT_EQ(Player.Kills, 1);
  EXPECT_EQ(Player.Gauge, 0);
  EXPECT_EQ(FireWave.Active, 1);
  EXPECT_EQ(Player.Pose, POSE_SPECIAL);
  EXPECT_EQ(Player.PoseFrame, 0);
  EXPECT_TRUE(Played(kHeavySlashSound));
  const auto bars = CallsNamed("DrawRect");
  EXPECT_EQ(bars.back().args[2], 270);
}

// A whole march from the stage start, with the fake's pictures: the player
// presses the shown letter every sixth frame, as a steady typist would.
TEST(StageScreen, WholeMarchEndsWithTheBossAtItsPost) {
  FakeReset();
  ResetGameState();
  InitPalette();
  GiveScreenAssets();
  FakeAddImage("enemy.bmp", 64, 80);
  FakeAddImage("boss.bmp", 180, 210);
  const int enemy = LoadImageHandle("enemy.bmp", 0);
  const int bossImage = LoadImageHandle("boss.bmp", 0);
  for (int& image : EnemyImages) image = enemy;
  for (int& image : BossImages) image = bossImage;
  StartStage(1);
  ASSERT_EQ(Scene, SCENE_MARCH);
  const double start = Bosses[0].X;
  // The boss walks 2 px a frame and the last step may be shorter: a distance of 7 takes (7 + 1) /
  // 2 = 4 frames.
  const int expectedFrames =
      static_cast<int>((start - (576 - 180) + 1) / 2);  // ceil of the walk
  int frames = 0;
  // The cap ends the loop if the boss never arrives.
  while (Scene == SCENE_MARCH && frames < 100000) {
    for (unsigned char& key : KeysNow) key = 0;
    if (frames % 6 == 0) KeysNow[Letters[TargetIndex].Code] = 2;
    ClearCalls();
    UpdateMarchScene();
    ++frames;
  }
  EXPECT_EQ(Scene, SCENE_BOSS);
  EXPECT_EQ(frames, expectedFrames);
  EXPECT_EQ(Bosses[0].X, 576.0 - 180);
  int slain = 0;
  for (const Enemy& e : Enemies) slain += e.State;
  // State is 0 or 1, so the sum counts the slain and shows that no kill was counted twice.
  EXPECT_EQ(Player.Kills, slain);
  EXPECT_GT(Player.Kills, 50);
  EXPECT_EQ(Player.Pose, POSE_READY);
}

}  // namespace
