// SPDX-License-Identifier: GPL-3.0-or-later
// Reduced motion softens the flashes: every effect picture (the slashes, the
// enemies' blasts, the specials' wave and burst, the boss's attack) is drawn
// faded, and nothing else is drawn otherwise but the boss, whose shake is
// drawn within a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "battle/battle.h"
#include "core/keys.h"
#include "core/letters.h"
#include "core/rules.h"
#include "core/scene.h"
#include "fake_platform.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

// Which effect each effect picture's handle belongs to.
std::map<int, std::string> EffectHandles() {
  std::map<int, std::string> effects;
  auto add = [&](const int* handles, int count, const char* what) {
    for (int i = 0; i < count; ++i) effects[handles[i]] = what;
  };
  add(RapierFrames, 20, "slash");
  add(EnemyBlastFrames, 25, "blast");
  add(FireWaveFrames, 20, "wave");
  add(BurstFrames, 25, "burst");
  add(LanceFrames, 5, "boss's attack");
  return effects;
}

void StartStageOne() {
  FakeReset();
  ResetGameState();
  FakeAddGameMaterial();
  SetUpGame();
  StartStage(MENU_FIRST_STAGE_ITEM);
}

// Enemies a few steps from the player, so that strikes land at once.
void CloseMarch() {
  StartStageOne();
  for (int i = 0; i < ENEMY_COUNT; ++i) Enemies[i].X = 150.0 + 40 * i;
}

// The fight, its window closing soon so that the boss attacks.
void ShortFight() {
  StartStageOne();
  Scene = SCENE_BOSS;
  Player.Pose = POSE_READY;
  Boss& boss = Bosses[0];
  boss.X = 400.0;
  boss.Y = 104.0;
  BossTurnTimer = 10;
}

struct Drawn {
  std::vector<FakeCall> calls;
  std::map<int, std::string> effects;
  std::vector<int> bosses;
  bool IsBoss(const FakeCall& call) const {
    return call.name == "DrawImage" && std::find(bosses.begin(), bosses.end(),
                                                 call.args[2]) != bosses.end();
  }
};

// 160 frames: the target struck every strikeEvery frames, SPACE twice.
Drawn Play(void (*setUp)(), int strikeEvery, int reduce) {
  setUp();
  ReduceMotion = reduce;
  Drawn run;
  run.effects = EffectHandles();
  run.bosses.assign(std::begin(BossImages), std::end(BossImages));
  ClearCalls();
  for (int frame = 0; frame < 160; ++frame) {
    std::memset(FakeKeyboard, 0, sizeof FakeKeyboard);
    if (frame % strikeEvery == 0) {
      FakeKeyboard[Letters[TargetIndex].Code] = 1;
    }
    if (frame == 9 || frame == 91) FakeKeyboard[KEY_SPACE] = 1;
    RunFrame();
  }
  run.calls = Calls();
  ResetGameState();
  return run;
}

TEST(SoftEffects, ReducedMotionFadesEveryEffectAndDrawsAllElseAsEver) {
  const struct {
    const char* name;
    void (*setUp)();
    int strikeEvery;
    std::vector<std::string> shown;  // the effects the scene must show
  } cases[] = {
      // Slow enough for the wave to catch enemies the strikes left.
      {"the march", CloseMarch, 6, {"slash", "blast", "wave"}},
      {"the fight", ShortFight, 2, {"slash", "burst", "boss's attack"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawn full = Play(c.setUp, c.strikeEvery, 0);
    const Drawn soft = Play(c.setUp, c.strikeEvery, 1);
    // Off, each effect drawn as it is; on, the same draw faded.
    std::vector<std::string> expected;
    std::map<std::string, int> seen;
    for (const FakeCall& call : full.calls) {
      if (full.IsBoss(call)) {
        expected.push_back("the boss");
        continue;
      }
      EXPECT_NE(call.name, "DrawImageFaded") << "faded with motion in full";
      const auto effect =
          full.effects.find(call.args.size() > 2 ? call.args[2] : -1);
      if (call.name == "DrawImage" && effect != full.effects.end()) {
        EXPECT_EQ(call.args[3], 1);
        ++seen[effect->second];
        expected.push_back("DrawImageFaded(" + std::to_string(call.args[0]) +
                           "," + std::to_string(call.args[1]) + "," +
                           std::to_string(call.args[2]) + "," +
                           std::to_string(SOFT_EFFECT_OPACITY) + ")");
        continue;
      }
      expected.push_back(call.ToString());
    }
    std::vector<std::string> drawn;
    for (const FakeCall& call : soft.calls) {
      drawn.push_back(soft.IsBoss(call) ? "the boss" : call.ToString());
    }
    EXPECT_EQ(drawn, expected);
    for (const std::string& effect : c.shown) {
      EXPECT_GT(seen[effect], 0) << effect << " never shown";
    }
  }
}

}  // namespace
