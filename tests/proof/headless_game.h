// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up of GameMain up to the frame loop, in process and headless,
// on the Material built beside the game: the proofs then drive RunFrame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/harness.h"
#include "platform/platform.h"
#include "replay/replay.h"
#include "shell/harness_autoplay.h"
#include "shell/shell.h"

// The autoplay starting over after each ending, so a run can be any length.
inline void StartHeadlessGame(std::uint32_t seed, KeySource keys) {
  ResetGameState();
  AutoplaySettings settings;
  settings.startOver = true;
  ConfigureAutoplay(settings);
  PlatformOptions options;
  options.headless = true;
  options.haveSeed = true;
  options.seed = seed;
  options.assetRoot = SORVELIN_RUN_DIR;
  ConfigurePlatform(options);
  ReplayOptions replay;
  replay.keySource = keys;
  std::string replayError;
  StartReplay(replay, replayError);
  ASSERT_EQ(InitGameLibrary(), 0);
  SetScreenMode(640, 480, 16, 60);
  SetDrawTarget(BACK_BUFFER);
  SetUpGame();
}
