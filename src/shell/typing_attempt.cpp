// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/battle.h"
#include "core/scene.h"
#include "results/results.h"
#include "shell/shell.h"

void EndOpenAttempt() {
  if (AttemptOpen == 0) return;
  // Settled by the fight, however the stage is then left: a beaten boss is a
  // clear, no hit points a game over; anything else was given up.
  int outcome = ATTEMPT_LEFT;
  if (Bosses[AttemptStage].Defeated == 1) {
    outcome = ATTEMPT_CLEAR;
  } else if (Player.Hp == 0) {
    outcome = ATTEMPT_GAME_OVER;
  }
  // The kills the screen showed: the closing SPACE's special may add one.
  EndTypingAttempt(outcome, KillsShown, Player.Hp);
}

void EndAttemptIfStageLeft() {
  if (Scene == SCENE_MARCH || Scene == SCENE_BOSS) return;
  EndOpenAttempt();
}
