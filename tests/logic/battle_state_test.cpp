// SPDX-License-Identifier: GPL-3.0-or-later
// The effect pools hand out their lowest free entry and report a full pool.
#include <gtest/gtest.h>

#include <string>

#include "battle/battle.h"
#include "fake_platform.h"
#include "shell/shell.h"

namespace {

struct Pool {
  const char* name;
  int size;
  void (*setActive)(int index, int active);
  int (*findFree)();
};

const Pool kPools[] = {
    {"slash", SLASH_EFFECT_COUNT,
     [](int i, int a) { SlashEffects[i].Active = a; }, FindFreeSlashEffect},
    {"burst", BURST_EFFECT_COUNT,
     [](int i, int a) { BurstEffects[i].Active = a; }, FindFreeBurstEffect},
    {"shake", SHAKE_PARTICLE_COUNT,
     [](int i, int a) { ShakeParticles[i].Active = a; }, FindFreeShakeParticle},
};

}  // namespace

TEST(BattleState, PoolsGiveTheLowestFreeEntryOrNone) {
  for (const Pool& pool : kPools) {
    SCOPED_TRACE(pool.name);
    FakeReset();
    ResetGameState();
    EXPECT_EQ(pool.findFree(), 0) << "all free at start";

    for (int i = 0; i < pool.size; ++i) pool.setActive(i, 1);
    EXPECT_EQ(pool.findFree(), NONE_FREE) << "full";

    // Only the last entry free: the search reaches the end of the pool.
    pool.setActive(pool.size - 1, 0);
    EXPECT_EQ(pool.findFree(), pool.size - 1);

    // Two holes: the lower one is handed out, and again until it is used.
    pool.setActive(pool.size / 2, 0);
    EXPECT_EQ(pool.findFree(), pool.size / 2);
    EXPECT_EQ(pool.findFree(), pool.size / 2);
    pool.setActive(pool.size / 2, 1);
    EXPECT_EQ(pool.findFree(), pool.size - 1);
  }
}
