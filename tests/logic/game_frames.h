// SPDX-License-Identifier: GPL-3.0-or-later
// The whole game frame by frame through the real frame loop, against the
// recording fake with the game's Material registered.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "fake_platform.h"
#include "shell/shell.h"

// One frame with exactly these keys down; the log holds only its calls.
// False once the game has ended.
inline bool PlayFrame(std::initializer_list<int> down = {}) {
  for (unsigned char& key : FakeKeyboard) key = 0;
  for (int key : down) FakeKeyboard[key] = 1;
  ClearCalls();
  return RunFrame();
}

class GameFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeReset();
    ResetGameState();
    AddMaterial();
    SetUpGame();
    ClearCalls();
  }

  // What the fake holds: the game's Material, unless a test gives its own.
  virtual void AddMaterial() { FakeAddGameMaterial(); }

  bool Frame(std::initializer_list<int> down = {}) { return PlayFrame(down); }
};
