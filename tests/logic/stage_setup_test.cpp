// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a stage: what it resets and keeps, its sound and music, the target
// letter, and the generated line of enemies and boss, against the recording
// platform with fixed seeds.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "battle/battle.h"
#include "ending/ending.h"
#include "fake_platform.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "title/title.h"

namespace {

// Enemy picture i is (48 + 5i) x (49 + 7i): every picture has its own size,
// and odd heights show the ground line is met exactly.
int EnemyWidth(int i) { return 48 + 5 * i; }
int EnemyHeight(int i) { return 49 + 7 * i; }
// Boss pictures run from 150 x 151 in stage 0 to 210 x 226 in stage 3, so a size read from the
// wrong picture shows.
int BossWidth(int s) { return 150 + 20 * s; }
int BossHeight(int s) { return 151 + 25 * s; }

const char* const kSounds[] = {
    "./Material/SE/tm2_switch000.wav", "./Material/SE/tm2_slash000.wav",
    "./Material/SE/tm2_slash003.wav", "./Material/SE/voice014.wav"};

// Must run before SetUpGame, which loads the pictures by path, so the names here have to match the
// game's exactly.
void RegisterAssets() {
  char path[64];
  for (int i = 0; i < 12; ++i) {
    std::snprintf(path, sizeof path, "./Material/Graph/enemy%02d.bmp", i);
    FakeAddImage(path, EnemyWidth(i), EnemyHeight(i));
  }
  for (int s = 0; s < 4; ++s) {
    std::snprintf(path, sizeof path, "./Material/Graph/boss%02d.bmp", s);
    FakeAddImage(path, BossWidth(s), BossHeight(s));
  }
  FakeAddImage("./Material/Graph/animation_weapon004rance.png", 960, 192);
  FakeAddImage("./Material/Graph/animation_thunder006.png", 960, 768);
  FakeAddImage("./Material/Graph/animation_weapon005spear.png", 960, 960);
  FakeAddImage("./Material/Graph/animation_fire004.png", 960, 768);
  FakeAddImage("./Material/Graph/ready.png", 512, 576);
  for (const char* sound : kSounds) FakeAddSound(sound);
}

// Starts each test from freshly loaded assets and an empty call log. The log is cleared last so
// that calls made by SetUpGame are not taken for those of the test.
class StageSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeReset();
    ResetGameState();
    RegisterAssets();
    SetUpGame();
    ClearCalls();
  }
};

// One logged random draw: n is the highest value allowed, itself included, and value is what came
// out.
struct Draw {
  int n;
  int value;
};

// Reads the draws back in the order they were made, so a test can follow the generator without
// knowing the random sequence.
std::vector<Draw> RandomDraws() {
  std::vector<Draw> out;
  for (const FakeCall& call : CallsNamed("RandomUpTo")) {
    out.push_back({call.args[0], call.args[1]});
  }
  return out;
}

// Which of the twelve pictures an image handle is, or -1.
int EnemyPictureOf(int image) {
  for (int i = 0; i < 12; ++i) {
    if (EnemyImages[i] == image) return i;
  }
  return -1;
}

// The boss values that differ between stages, written out here so that a change in the game is
// noticed.
struct BossRow {
  const int* attackFrames;
  int lastFrame;
  int hp;
  int damage;
};

// Indexed by stage, 0 to 3, without a range check; menu item 4 is row 3.
BossRow ExpectedBoss(int stage) {
  const BossRow rows[4] = {{LanceFrames, 9, 2000, 100},
                           {ThunderFrames, 39, 3000, 150},
                           {SpearFrames, 39, 4000, 200},
                           {FlameFrames, 29, 9000, 250}};
  return rows[stage];
}

}  // namespace

// The whole line, for several seeds and every stage, read back from the
// log of random draws: target first, then 99 sizes, then one picture draw per
// group, and nothing else.
TEST_F(StageSetupTest, GeneratedLineFollowsTheDrawsForEverySeedAndStage) {
  const std::uint32_t seeds[] = {1u, 7u, 5489u, 20261218u, 4000000000u};
  // Bounds are inclusive, so stage 1 draws 0 to 7 and adds 9, giving letters 9 to 16.
  const int targetN[4] = {8, 7, 8, 25};
  const int targetBase[4] = {0, 9, 17, 0};
  for (std::uint32_t seed : seeds) {
    for (int item = 1; item <= 4; ++item) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " item " +
                   std::to_string(item));
      const int stage = item - 1;
      FakeSeed(seed);
      ClearCalls();
      StartStage(item);
      ASSERT_EQ(Scene, SCENE_MARCH);
      ASSERT_EQ(Stage, stage);

      const std::vector<Draw> draws = RandomDraws();
      size_t d = 0;
      ASSERT_GT(draws.size(), 0u);
      EXPECT_EQ(draws[d].n, targetN[stage]);
      EXPECT_EQ(TargetIndex, draws[d].value + targetBase[stage]);
      ++d;

      // 99 sizes: a bucket draw, then a draw whose range the bucket decides.
      std::vector<int> sizes;
      // Sizes are drawn for 99 groups, the number needed if each held one enemy; larger groups
      // leave some of them unused.
      for (int k = 0; k < 99; ++k) {
        ASSERT_LT(d + 1, draws.size());
        ASSERT_EQ(draws[d].n, 10000);
        const int r = draws[d].value;
        const Draw sub = draws[d + 1];
        d += 2;
        // Here a second draw of 0 to 2 becomes a size of 1 to 3; the next bucket gives 3 to 6 and
        // the last 6 to 10.
        if (r < 3000) {
          ASSERT_EQ(sub.n, 2);
          sizes.push_back(sub.value + 1);
        } else if (r < 9000) {
          ASSERT_EQ(sub.n, 3);
          sizes.push_back(sub.value + 3);
        } else {
          ASSERT_EQ(sub.n, 4);
          sizes.push_back(sub.value + 6);
        }
        EXPECT_GE(sizes.back(), 1);
        EXPECT_LE(sizes.back(), 10);
      }

      // Then one picture per group, in order, until 99 enemies stand.
      int i = 0;
      double previousX = 0.0;
      // Sizes are at least 1, so 99 enemies stand after at most 99 groups and sizes[g] stays in
      // range.
      for (int g = 0; i < 99; ++g) {
        ASSERT_LT(d, draws.size());
        ASSERT_EQ(draws[d].n, 2);
        // Each stage has three pictures in a row: stage 2 uses 6, 7 and 8.
        const int picture = stage * 3 + draws[d].value;
        ++d;
        for (int k = 0; k < sizes[g] && i < 99; ++k, ++i) {
          const Enemy& e = Enemies[i];
          if (i == 0) {
            EXPECT_EQ(e.X, 640.0);
          } else {
            // A new group opens a further 320 px gap.
            EXPECT_EQ(e.X - previousX, k == 0 ? 384.0 : 64.0) << "enemy " << i;
          }
          previousX = e.X;
          EXPECT_EQ(EnemyPictureOf(e.Image), picture) << "enemy " << i;
          EXPECT_EQ(e.Width, EnemyWidth(picture));
          EXPECT_EQ(e.Height, EnemyHeight(picture));
          // Y is the top edge, so the feet meet the ground line at 304: picture 0, 49 high, stands
          // at 255.
          EXPECT_EQ(e.Y + e.Height, 304.0);
          EXPECT_EQ(e.State, 0);
          EXPECT_EQ(e.Vx, 0.0);
          EXPECT_EQ(e.Vy, 0.0);
          EXPECT_EQ(e.FlightTime, 0.0);
          EXPECT_EQ(e.BlastActive, 0);
        }
      }
      // Equality rules out a draw for the boss or for sizes that were never used.
      EXPECT_EQ(d, draws.size()) << "draws after the last group";

      const Boss& b = Bosses[stage];
      const BossRow row = ExpectedBoss(stage);
      EXPECT_EQ(b.X, Enemies[98].X + 704.0);
      EXPECT_EQ(b.Image, BossImages[stage]);
      EXPECT_EQ(b.Width, BossWidth(stage));
      EXPECT_EQ(b.Height, BossHeight(stage));
      EXPECT_EQ(b.Y + b.Height, 304.0);
      EXPECT_EQ(b.AttackFrames, row.attackFrames);
      EXPECT_EQ(b.AttackLastFrame, row.lastFrame);
      EXPECT_EQ(b.Hp, row.hp);
      EXPECT_EQ(b.MaxHp, row.hp);
      EXPECT_EQ(b.AttackDamage, row.damage);
      EXPECT_EQ(b.AttackX, 32);
      EXPECT_EQ(b.AttackY, 144);
      EXPECT_EQ(b.AttackFrame, 0);
      EXPECT_EQ(b.Defeated, 0);
    }
  }
}

// The size buckets at their edges: a forced first size shows in the first
// group's length.
TEST_F(StageSetupTest, GroupSizeBucketsAtTheirEdges) {
  struct Case {
    int r;
    int sub;
    int expectedN;
    int size;
  };
  // Each row is a bucket edge with the lowest or highest second draw: 2999 and 2 give 2 + 1 = 3,
  // 10000 and 4 give 4 + 6 = 10.
  const Case cases[] = {
      {0, 0, 2, 1},    {2999, 2, 2, 3}, {3000, 0, 3, 3},
      {8999, 3, 3, 6}, {9000, 0, 4, 6}, {10000, 4, 4, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("r " + std::to_string(c.r));
    Stage = 1;
    // The first group has the forced size; every other is of size 1.
    std::vector<int> queue = {c.r, c.sub};
    // Ninety-eight pairs follow, one for each remaining size, so the queue is used up before the
    // picture draws begin.
    for (int k = 1; k < 99; ++k) queue.insert(queue.end(), {0, 0});
    FakeQueueRandom(queue);
    ClearCalls();
    GenerateStage();
    EXPECT_EQ(CountCalls("QueuedRandomOutOfRange"), 0);
    const std::vector<Draw> draws = RandomDraws();
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws[1].n, c.expectedN);
    int firstGroup = 1;
    // A step of 64 px stays in the group and one of 384 px opens the next, so the count stops at
    // the first wide gap. The bound keeps the index inside the line.
    while (firstGroup < 99 &&
           Enemies[firstGroup].X - Enemies[firstGroup - 1].X == 64.0) {
      ++firstGroup;
    }
    EXPECT_EQ(firstGroup, c.size);
  }
}

// Ten crowds of ten would need 100 places: the tenth group is cut to nine and
// no picture is drawn for a group that never stands.
TEST_F(StageSetupTest, LastGroupIsCutShortAtTheLineEnd) {
  Stage = 3;
  std::vector<int> queue;
  // 9999 falls in the last bucket, where 4 gives a size of 10.
  for (int k = 0; k < 99; ++k) queue.insert(queue.end(), {9999, 4});
  FakeQueueRandom(queue);
  ClearCalls();
  GenerateStage();
  const std::vector<Draw> draws = RandomDraws();
  // 198 draws for the sizes and ten for the pictures make 208; the 89 unused sizes cost no picture
  // draw.
  ASSERT_EQ(draws.size(), 99u * 2 + 10);
  EXPECT_EQ(Enemies[0].X, 640.0);
  EXPECT_EQ(Enemies[9].X, 640.0 + 9 * 64);
  EXPECT_EQ(Enemies[10].X, 640.0 + 10 * 64 + 320);
  // In units of 64 px: 10 for the start at 640, 5 for each of the nine 320 px gaps, and 98 steps,
  // 153 in all or 9792.
  EXPECT_EQ(Enemies[98].X, (10 + 9 * 5 + 98) * 64.0);
  EXPECT_EQ(Bosses[3].X, Enemies[98].X + 704.0);
}

// All sizes 1: every enemy opens a group, so the line is 384 px apart and the
// boss stands at a known place.
TEST_F(StageSetupTest, SingleEnemyGroupsStand384Apart) {
  Stage = 0;
  std::vector<int> queue;
  for (int k = 0; k < 99; ++k) queue.insert(queue.end(), {0, 0});
  FakeQueueRandom(queue);
  GenerateStage();
  for (int i = 0; i < 99; ++i) {
    EXPECT_EQ(Enemies[i].X, 640.0 + 384.0 * i) << i;
  }
  // That is 640 + 37632 + 704 = 38976.
  EXPECT_EQ(Bosses[0].X, 640.0 + 384.0 * 98 + 704.0);
}

TEST_F(StageSetupTest, UnreadablePictureSizeKeepsThePreviousGroupsSize) {
  Stage = 0;
  FakeBreakImageSize(EnemyImages[1]);
  // Sizes 2, 3, 1, then ones; pictures 0, 1 (unreadable), 2, 1, then 0s.
  std::vector<int> queue = {0, 1, 3000, 0, 0, 0};
  // Ninety-six more pairs complete the 99 sizes; the picture values must come after all of them,
  // as the game draws them in that order.
  for (int k = 3; k < 99; ++k) queue.insert(queue.end(), {0, 0});
  queue.insert(queue.end(), {0, 1, 2, 1});
  FakeQueueRandom(queue);
  GenerateStage();
  EXPECT_EQ(CountCalls("QueuedRandomOutOfRange"), 0);

  // Group 0: picture 0 with its own size.
  EXPECT_EQ(Enemies[0].Image, EnemyImages[0]);
  EXPECT_EQ(Enemies[1].Width, EnemyWidth(0));
  // Group 1: picture 1 drawn, but standing at picture 0's size.
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(Enemies[i].Image, EnemyImages[1]) << i;
    EXPECT_EQ(Enemies[i].Width, EnemyWidth(0)) << i;
    EXPECT_EQ(Enemies[i].Height, EnemyHeight(0)) << i;
    EXPECT_EQ(Enemies[i].Y, 304.0 - EnemyHeight(0)) << i;
  }
  // Group 2 reads its own size again; group 3 keeps group 2's.
  EXPECT_EQ(Enemies[5].Width, EnemyWidth(2));
  EXPECT_EQ(Enemies[6].Image, EnemyImages[1]);
  // The size kept is that of the last readable picture, 58 x 63 from picture 2, not the one used
  // when picture 1 first came up.
  EXPECT_EQ(Enemies[6].Width, EnemyWidth(2));
  EXPECT_EQ(Enemies[6].Height, EnemyHeight(2));
}

TEST_F(StageSetupTest, UnreadableFirstPictureStandsAtSizeZero) {
  Stage = 2;
  // Stage 2 begins at picture 6, so the 0 queued after the sizes picks the unreadable one for the
  // first group.
  FakeBreakImageSize(EnemyImages[6]);
  std::vector<int> queue;
  for (int k = 0; k < 99; ++k) queue.insert(queue.end(), {0, 0});
  queue.push_back(0);
  FakeQueueRandom(queue);
  GenerateStage();
  EXPECT_EQ(Enemies[0].Image, EnemyImages[6]);
  EXPECT_EQ(Enemies[0].Width, 0);
  EXPECT_EQ(Enemies[0].Height, 0);
  EXPECT_EQ(Enemies[0].Y, 304.0);
}

TEST_F(StageSetupTest, UnreadableBossSizeKeepsTheBossesPreviousSize) {
  Stage = 1;
  // A first run with a readable picture stores 170 x 176 in the boss record, which the second run
  // then has to leave alone.
  GenerateStage();
  ASSERT_EQ(Bosses[1].Width, BossWidth(1));
  FakeBreakImageSize(BossImages[1]);
  Bosses[1].Defeated = 1;
  GenerateStage();
  EXPECT_EQ(Bosses[1].Width, BossWidth(1));
  EXPECT_EQ(Bosses[1].Height, BossHeight(1));
  EXPECT_EQ(Bosses[1].Y, 304.0 - BossHeight(1));
  EXPECT_EQ(Bosses[1].Defeated, 0);
  // A boss never sized before stays at zero.
  Stage = 2;
  FakeBreakImageSize(BossImages[2]);
  GenerateStage();
  EXPECT_EQ(Bosses[2].Width, 0);
  EXPECT_EQ(Bosses[2].Y, 304.0);
}

TEST_F(StageSetupTest, PickTargetStaysInRangeAndReachesEveryLetter) {
  struct Range {
    int first;
    int last;
  };
  // Both ends count: the first three stages split the 26 letters into 9, 8 and 9, and the last
  // uses them all.
  const Range ranges[4] = {{0, 8}, {9, 16}, {17, 25}, {0, 25}};
  for (int stage = 0; stage < 4; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    Stage = stage;
    std::set<int> seen;
    // With at most 26 letters, 2000 draws make a missed one practically impossible.
    for (int k = 0; k < 2000; ++k) {
      PickTarget();
      ASSERT_GE(TargetIndex, ranges[stage].first);
      ASSERT_LE(TargetIndex, ranges[stage].last);
      seen.insert(TargetIndex);
    }
    EXPECT_EQ(static_cast<int>(seen.size()),
              ranges[stage].last - ranges[stage].first + 1);
  }
}

// The queue's extremes give the range's two ends.
TEST_F(StageSetupTest, PickTargetRangeEnds) {
  const int n[4] = {8, 7, 8, 25};
  const int first[4] = {0, 9, 17, 0};
  for (int stage = 0; stage < 4; ++stage) {
    Stage = stage;
    // One value for each of the two calls: stage 2 gives 17 + 0 and then 17 + 8 = 25.
    FakeQueueRandom({0, n[stage]});
    PickTarget();
    EXPECT_EQ(TargetIndex, first[stage]);
    PickTarget();
    EXPECT_EQ(TargetIndex, first[stage] + n[stage]);
  }
  EXPECT_EQ(CountCalls("QueuedRandomOutOfRange"), 0);
}

TEST_F(StageSetupTest, StartResetsTheFightAndKeepsTheRest) {
  // Filled by position, so a change in the field order of PlayerRecord shifts these values. None
  // of them is what a stage start sets, so a field left alone shows; the 7 is PoseTick.
  Player = PlayerRecord{1, 2, 3, 4, 5, POSE_GUARD, 6, 7, 8.0, 9.0, 10.0};
  for (ShakeParticle& p : ShakeParticles) p = {1.5, 2.5, 3.5, 1, 4.5, 5.5};
  for (SlashEffect& s : SlashEffects) s.Active = 1;
  for (BurstEffect& b : BurstEffects) b.Active = 1;
  for (Boss& b : Bosses) {
    b.Vx = 11.0;
    b.Vy = 12.0;
    b.FlightTime = 13.0;
    b.Hp = 77;
  }
  FireWave = {100, 200, 1, 9};
  BossTurnTimer = 123;
  GroundScroll = -14;
  EndingCounter = 55;
  TitleMusicStarted = true;

  // Item 3 is stage index 2, which is why Bosses[2] is the one reset below.
  StartStage(3);

  EXPECT_EQ(Player.Hp, 1000);
  EXPECT_EQ(Player.MaxHp, 1000);
  EXPECT_EQ(Player.Gauge, 150);
  EXPECT_EQ(Player.GaugeMax, 300);
  EXPECT_EQ(Player.Kills, 0);
  EXPECT_EQ(Player.Pose, POSE_WALK);
  EXPECT_EQ(Player.PoseFrame, 0);
  EXPECT_EQ(Player.OffsetX, 0.0);
  EXPECT_EQ(Player.OffsetY, 0.0);
  EXPECT_EQ(Player.FallTime, 0.0);
  EXPECT_EQ(Player.PoseTick, 7) << "not reset by a stage start";
  for (const ShakeParticle& p : ShakeParticles) {
    EXPECT_EQ(p.Active, 0);
    EXPECT_EQ(p.Dx, 0.0);
    EXPECT_EQ(p.Dy, 0.0);
    // Time and Kx survive the start, while Active and the offsets are cleared.
    EXPECT_EQ(p.Time, 3.5);
    EXPECT_EQ(p.Kx, 4.5);
  }
  for (const SlashEffect& s : SlashEffects) EXPECT_EQ(s.Active, 0);
  for (const BurstEffect& b : BurstEffects) EXPECT_EQ(b.Active, 0);
  EXPECT_EQ(Bosses[2].Vx, 0.0);
  EXPECT_EQ(Bosses[2].Vy, 0.0);
  EXPECT_EQ(Bosses[2].FlightTime, 0.0);
  EXPECT_EQ(Bosses[2].Hp, 4000);
  for (int s : {0, 1, 3}) {
    EXPECT_EQ(Bosses[s].Vx, 11.0) << s;
    EXPECT_EQ(Bosses[s].FlightTime, 13.0) << s;
    EXPECT_EQ(Bosses[s].Hp, 77) << s;
  }
  // An active wave is carried over unchanged, as are the turn timer, the scroll and the ending
  // counter.
  EXPECT_EQ(FireWave.X, 100);
  EXPECT_EQ(FireWave.Active, 1);
  EXPECT_EQ(FireWave.Frame, 9);
  EXPECT_EQ(BossTurnTimer, 123);
  EXPECT_EQ(GroundScroll, -14);
  EXPECT_EQ(EndingCounter, 55);
  EXPECT_FALSE(TitleMusicStarted);
}

TEST_F(StageSetupTest, StartPlaysTheHeavySlashAndChoosesTheMusic) {
  struct Case {
    int item;
    std::vector<std::string> music;  // music calls, in order
  };
  const Case cases[] = {
      {1, {}},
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
    ClearCalls();
    StartStage(c.item);
    std::vector<std::string> music;
    std::vector<std::string> sounds;
    // One pass over the whole log keeps stop and play in their real order, which separate searches
    // by name would lose.
    for (const FakeCall& call : Calls()) {
      if (call.name == "StopMusicFile" || call.name == "PlayMusicFile") {
        music.push_back(call.ToString());
      }
      if (call.name == "PlaySoundHandle") sounds.push_back(call.ToString());
    }
    EXPECT_EQ(music, c.music);
    const std::vector<std::string> heavy = {
        "PlaySoundHandle(" + std::to_string(HeavySlashSound) + ",1,1)"};
    EXPECT_EQ(sounds, heavy);
    // Without this a failed load would go unnoticed, since -1 would stand on both sides of the
    // comparison above.
    EXPECT_NE(HeavySlashSound, -1);
  }
}

TEST_F(StageSetupTest, StartOutsideTheFourStagesDoesNothing) {
  // 0 and 5 lie just outside the valid items 1 to 4.
  for (int item : {0, 5, -1}) {
    ClearCalls();
    Scene = SCENE_TITLE;
    StartStage(item);
    EXPECT_EQ(Scene, SCENE_TITLE);
    // An empty log shows that the item is refused before a sound is played or a random number
    // drawn.
    EXPECT_TRUE(Calls().empty());
  }
}
