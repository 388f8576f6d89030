// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>

#include "assets/assets.h"
#include "battle/battle.h"
#include "core/core_state.h"
#include "drill/drill.h"
#include "ending/ending.h"
#include "replay/replay.h"
#include "results/results.h"
#include "shell/shell.h"
#include "title/title.h"

// Calls each module's own reset, then zeroes the frame-rate figures here because no reset call
// covers them; the next run then starts without the last one's state.
void ResetGameState() {
  ResetCoreState();
  ResetAssetsState();
  ResetTitleState();
  ResetBattleState();
  ResetEndingState();
  ResetResults();
  ResetDrillState();
  ResetReplayState();
  ResetLayoutChoice();
  ResetHoldState();
  std::memset(FrameMillis, 0, sizeof FrameMillis);
  LastMillis = 0;
  AverageMillis = 0;
}
