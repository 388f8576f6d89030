// SPDX-License-Identifier: GPL-3.0-or-later
// The replay sits above the platform, so the recording fake replays a keys
// file and records exactly as the SDL2 backend does (tests/replay).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "fake_platform.h"
#include "replay/keys_script.h"
#include "replay/replay.h"
#include "shell/shell.h"

namespace {

std::string Scratch(const char* name) {
  return std::string(::testing::TempDir()) + "sorvelin-fake-" + name;
}

TEST(ReplayOverFake, AKeysFileDrivesTheFramesAndTheRecordMatchesIt) {
  FakeReset();
  ResetGameState();
  const std::string keys = Scratch("keys.txt");
  const std::string record = Scratch("rec.txt");
  std::ofstream(keys) << "seed 5\n1 down A\n2 tap SPACE\n3 up A\n";
  FakeSeed(5);
  FakeKeyboard[0x30] = 1;  // B on the fake's keyboard is not the game's

  ReplayOptions replay;
  replay.keysFile = keys;
  replay.recordFile = record;
  std::string error;
  ASSERT_TRUE(StartReplay(replay, error)) << error;
  const int expectA[5] = {0, 1, 1, 0, 0};
  const int expectSpace[5] = {0, 0, 1, 0, 0};
  unsigned char state[256];
  for (int read = 0; read < 5; ++read) {
    SCOPED_TRACE(read);
    ASSERT_EQ(ReadGameKeyboard(state), 0);
    EXPECT_EQ(state[0x1E], expectA[read]);
    EXPECT_EQ(state[0x39], expectSpace[read]);
    EXPECT_EQ(state[0x30], 0);
  }
  // Each read of the game is one read of the platform's keyboard.
  EXPECT_EQ(CountCalls("ReadKeyboard"), 5);
  ASSERT_TRUE(FinishReplay(error)) << error;

  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  KeyScript recorded;
  ASSERT_TRUE(ParseKeyScriptText(text.str(), recorded, error)) << error;
  EXPECT_TRUE(recorded.haveSeed);
  EXPECT_EQ(recorded.seed, 5u);
  KeyScript original;
  ASSERT_TRUE(LoadKeyScript(keys, original, error)) << error;
  // The record lists one read's changes by scan code, the file as written.
  auto events = [](const KeyScript& script) {
    std::set<std::tuple<std::uint32_t, int, bool>> all;
    for (const KeyEvent& e : script.events)
      all.insert({e.frame, e.code, e.down});
    return all;
  };
  EXPECT_EQ(events(recorded), events(original));
  EXPECT_EQ(recorded.events.size(), original.events.size());
  ResetGameState();
  std::remove(keys.c_str());
  std::remove(record.c_str());
}

}  // namespace
