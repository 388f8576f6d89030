// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/battle.h"
#include "core/rules.h"
#include "platform/platform.h"

// Turns a hit into gauge, flight speeds and a beaten boss; callers subtract the boss's life first,
// since DefeatBossIfBeaten tests what is left.
void ChargeGauge() {
  if (Player.Gauge < Player.GaugeMax) Player.Gauge += GAUGE_PER_HIT;
}

void KnockBackEnemy(Enemy& enemy) {
  enemy.Vx = -15 - RandomUpTo(10);
  enemy.Vy = -15 - RandomUpTo(10);
  enemy.State = 1;
}

// Counts the kill itself, whereas KnockBackEnemy leaves that to its caller.
void DefeatBossIfBeaten(Boss& boss) {
  if (boss.Hp > 0) return;
  Player.Kills += 1;
  boss.Hp = 0;
  boss.Vx = -15.0;
  boss.Vy = -25.0;
  boss.Defeated = 1;
}
