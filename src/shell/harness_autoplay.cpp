// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/harness_autoplay.h"

#include "battle/battle.h"
#include "core/keys.h"
#include "core/letters.h"
#include "core/rules.h"
#include "core/scene.h"
#include "ending/ending.h"
#include "title/title.h"

namespace {

AutoplaySettings settings;
int letterPresses;

constexpr int kFirstStageItem = MENU_FIRST_STAGE_ITEM;
constexpr int kLastStage = STAGE_COUNT - 1;
constexpr int kExitItem = MENU_EXIT_ITEM;
constexpr int kEndingSpaceFrom = ENDING_LAST_FRAME;
constexpr double kBossGoneY = BOSS_GONE_Y;
constexpr int kSpecialCost = SPECIAL_COST;

// A key only strikes on the read it goes down, so every press needs a read
// with all keys up before it: a pace of 1 cannot exist.
int Pace() { return settings.pressEvery < 2 ? 2 : settings.pressEvery; }

// The title leaves no record of what was played, but the battle state does:
// MaxHp is 0 until the first stage start, and a fight ends either with its
// boss beaten or the player at 0 hit points. A stage left any other way is
// played again.
int NextMenuItem() {
  if (Player.MaxHp == 0) return kFirstStageItem;
  const bool finished = Bosses[Stage].Defeated == 1 || Player.Hp == 0;
  if (!finished) return Stage + 1;
  if (Stage < kLastStage) return Stage + 2;
  return settings.startOver ? kFirstStageItem : kExitItem;
}

void PressTitle(unsigned char* keys) {
  if (Cursor != NextMenuItem()) {
    keys[KEY_K] = 1;  // down only: it wraps past EXIT back to the ring item
  } else {
    keys[KEY_SPACE] = 1;
  }
}

// A miss lands on a neighbour of the target in the letter table, one of
// three in turn, and the target follows at the next press.
void PressTarget(unsigned char* keys) {
  ++letterPresses;
  int letter = TargetIndex;
  if (settings.missEvery > 0 && letterPresses % settings.missEvery == 0) {
    const int turn = letterPresses / settings.missEvery % 3;
    letter = (TargetIndex + 1 + turn) % 26;
  }
  keys[Letters[letter].Code] = 1;
}

void PressMarch(unsigned char* keys) {
  PressTarget(keys);
  if (Player.Gauge >= kSpecialCost && FireWave.Active == 0) {
    keys[KEY_SPACE] = 1;
  }
}

void PressBoss(unsigned char* keys) {
  const Boss& b = Bosses[Stage];
  if (b.Defeated == 1) {
    // SPACE earlier would only spend the gauge on the beaten boss.
    if (b.Y >= kBossGoneY) keys[KEY_SPACE] = 1;
    return;
  }
  if (Player.Hp == 0) {
    if (BossTurnTimer <= 0 && b.AttackFrame >= b.AttackLastFrame) {
      keys[KEY_SPACE] = 1;
    }
    return;
  }
  if (BossTurnTimer <= 0 || settings.loseBoss) return;
  PressTarget(keys);
  if (Player.Gauge >= kSpecialCost) keys[KEY_SPACE] = 1;
}

void PressEnding(unsigned char* keys) {
  // The scene counts this frame before it looks at SPACE.
  if (EndingCounter + 1 >= kEndingSpaceFrom) keys[KEY_SPACE] = 1;
}

}  // namespace

void ConfigureAutoplay(const AutoplaySettings& newSettings) {
  settings = newSettings;
  letterPresses = 0;
}

void AutoplayKeys(unsigned char* keys, std::uint32_t readIndex) {
  for (int i = 0; i < 256; ++i) keys[i] = 0;
  if (readIndex % static_cast<std::uint32_t>(Pace()) != 0) return;
  switch (Scene) {
    case SCENE_TITLE:
      PressTitle(keys);
      break;
    case SCENE_MARCH:
      PressMarch(keys);
      break;
    case SCENE_BOSS:
      PressBoss(keys);
      break;
    case SCENE_ENDING:
      PressEnding(keys);
      break;
    default:
      break;
  }
}
