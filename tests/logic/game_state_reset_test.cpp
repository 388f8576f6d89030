// SPDX-License-Identifier: GPL-3.0-or-later
// ResetGameState is what lets tests and repeated runs in one process start
// alike: a game played after it must be the game played the first time,
// call for call, whatever the game before it left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "replay/replay.h"
#include "shell/harness_autoplay.h"
#include "shell/shell.h"

namespace {

struct Played {
  std::vector<std::string> calls;
  std::string dump;
};

// A start-up as GameMain makes it, then frames of the autoplay, which walks
// the title, a march, a boss fight and back.
Played PlayAfterReset(int frames, int millisStep = 7,
                      bool endInTheEnding = false) {
  FakeReset();
  ResetGameState();
  FakeAddGameMaterial();
  FakeSeed(4242u);
  FakeMillisStep = millisStep;  // frame times for the frame-rate readout
  AutoplaySettings settings;
  settings.pressEvery = 3;
  settings.startOver = true;
  ConfigureAutoplay(settings);
  ReplayOptions replay;
  replay.keySource = AutoplayKeys;
  std::string error;
  EXPECT_TRUE(StartReplay(replay, error)) << error;
  SetUpGame();
  for (int i = 0; i < frames && RunFrame(); ++i) {
  }
  // The ending's own state, left half-way.
  if (endInTheEnding) {
    Scene = SCENE_ENDING;
    for (int i = 0; i < 50 && RunFrame(); ++i) {
    }
  }
  Played run;
  for (const FakeCall& call : Calls()) run.calls.push_back(call.ToString());
  // ctest runs the cases side by side, each a process: a name of its own.
  const std::string path = ::testing::TempDir() + "sorvelin-reset-dump." +
                           std::to_string(getpid()) + ".json";
  EXPECT_TRUE(WriteStateDump(path.c_str()));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  run.dump = text.str();
  std::remove(path.c_str());
  ConfigureAutoplay(AutoplaySettings{});
  return run;
}

TEST(GameStateReset, APlayedGameIsPlayedAgainTheSameAfterAReset) {
  // Each time after a game of another length, stopped somewhere else.
  PlayAfterReset(2777, 13);
  const Played first = PlayAfterReset(6000);
  PlayAfterReset(9000, 3, true);
  const Played again = PlayAfterReset(6000);
  EXPECT_EQ(again.dump, first.dump);
  ASSERT_EQ(again.calls.size(), first.calls.size());
  for (std::size_t i = 0; i < first.calls.size(); ++i) {
    ASSERT_EQ(again.calls[i], first.calls[i]) << "call " << i;
  }
  ResetGameState();
}

}  // namespace
