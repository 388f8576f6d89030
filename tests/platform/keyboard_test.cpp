// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard: scan-code translation and latched taps. Keys scripts, the
// recorder and key sources are the replay's (tests/replay).
#include <cstring>

#include "platform_fixture.h"

namespace {

class KeyboardTest : public PlatformTest {
 protected:
  static void Key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = code;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  unsigned char keys_[256];
};

// A headless run never asks the machine for its layout; a burst of keymap
// changes is counted whole, for the game to read the layout once.
TEST_F(KeyboardTest, HeadlessLayoutIsNotReadAndKeymapChangesAreCounted) {
  char32_t typed[256];
  typed[0x10] = U'?';
  EXPECT_FALSE(ReadKeyboardLayout(typed));
  EXPECT_EQ(typed[0x10], U'?');
  const unsigned before = KeyboardLayoutChanges();
  for (int i = 0; i < 3; ++i) {
    SDL_Event e{};
    e.type = SDL_KEYMAPCHANGED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  ReadKeyboard(keys_);
  EXPECT_EQ(KeyboardLayoutChanges() - before, 3u);
  ReadKeyboard(keys_);
  EXPECT_EQ(KeyboardLayoutChanges() - before, 3u);
}

TEST_F(KeyboardTest, ScancodesTranslateToDirectInputCodes) {
  const struct {
    SDL_Scancode sdl;
    int dik;
  } cases[] = {
      {SDL_SCANCODE_A, 0x1E},        {SDL_SCANCODE_Q, 0x10},
      {SDL_SCANCODE_Z, 0x2C},        {SDL_SCANCODE_I, 0x17},
      {SDL_SCANCODE_K, 0x25},        {SDL_SCANCODE_SPACE, 0x39},
      {SDL_SCANCODE_ESCAPE, 0x01},   {SDL_SCANCODE_F12, 0x58},
      {SDL_SCANCODE_F1, 0x3B},       {SDL_SCANCODE_1, 0x02},
      {SDL_SCANCODE_0, 0x0B},        {SDL_SCANCODE_RETURN, 0x1C},
      {SDL_SCANCODE_LSHIFT, 0x2A},   {SDL_SCANCODE_RSHIFT, 0x36},
      {SDL_SCANCODE_UP, 0xC8},       {SDL_SCANCODE_DOWN, 0xD0},
      {SDL_SCANCODE_LEFT, 0xCB},     {SDL_SCANCODE_RIGHT, 0xCD},
      {SDL_SCANCODE_KP_ENTER, 0x9C},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dik);
    Key(c.sdl, true);
    ASSERT_EQ(ReadKeyboard(keys_), 0);
    EXPECT_EQ(keys_[c.dik], 1);
    int down = 0;
    for (unsigned char k : keys_) down += k;
    EXPECT_EQ(down, 1);
    Key(c.sdl, false);
    ReadKeyboard(keys_);
    EXPECT_EQ(keys_[c.dik], 0);
  }
}

TEST_F(KeyboardTest, ATapBetweenReadsIsSeenOnceAndRepeatsAreIgnored) {
  ReadKeyboard(keys_);
  Key(SDL_SCANCODE_J, true);
  Key(SDL_SCANCODE_J, false);
  ReadKeyboard(keys_);
  EXPECT_EQ(keys_[0x24], 1);
  ReadKeyboard(keys_);
  EXPECT_EQ(keys_[0x24], 0);

  // Held across reads: down at every read, repeats change nothing.
  Key(SDL_SCANCODE_F, true);
  for (int i = 0; i < 3; ++i) {
    Key(SDL_SCANCODE_F, true, true);
    ReadKeyboard(keys_);
    EXPECT_EQ(keys_[0x21], 1) << i;
  }
  Key(SDL_SCANCODE_F, false);
  ReadKeyboard(keys_);
  EXPECT_EQ(keys_[0x21], 0);

  // A repeat alone does not press a key.
  Key(SDL_SCANCODE_G, true, true);
  ReadKeyboard(keys_);
  EXPECT_EQ(keys_[0x22], 0);
}

TEST_F(KeyboardTest, AltEnterIsNotAKeyOfTheGame) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SDL_SCANCODE_RETURN;
  e.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&e);
  ReadKeyboard(keys_);
  EXPECT_EQ(keys_[0x1C], 0);
}

}  // namespace
