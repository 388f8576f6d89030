// The keyboard: scan-code translation, latched taps, the keys script, the
// recorder and a key source.
#include <cstring>

#include "platform/keys_script.h"
#include "platform_fixture.h"

namespace {

TEST(KeyScriptTest, LinesParseIntoEvents) {
  const struct {
    const char* line;
    std::vector<KeyEvent> events;
  } cases[] = {
      {"0 down A", {{0, 0x1E, true}}},
      {"12 up SPACE", {{12, 0x39, false}}},
      {"3 tap ESCAPE", {{3, 0x01, true}, {4, 0x01, false}}},
      {"5 down F12   # quit", {{5, 0x58, true}}},
      {"  7\tdown\t0x1c", {{7, 0x1C, true}}},
      {"8 down z", {{8, 0x2C, true}}},
      {"9 down 1", {{9, 0x02, true}}},
      {"9 down 0", {{9, 0x0B, true}}},
      {"9 down ENTER", {{9, 0x1C, true}}},
      {"4294967295 down Q", {{4294967295u, 0x10, true}}},
      {"# only a comment", {}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    KeyScript script;
    std::string error;
    ASSERT_TRUE(ParseKeyScriptLine(c.line, script, error)) << error;
    ASSERT_EQ(script.events.size(), c.events.size());
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      EXPECT_EQ(script.events[i].frame, c.events[i].frame);
      EXPECT_EQ(script.events[i].code, c.events[i].code);
      EXPECT_EQ(script.events[i].down, c.events[i].down);
    }
  }
  KeyScript script;
  std::string error;
  ASSERT_TRUE(ParseKeyScriptLine("seed 123456", script, error));
  EXPECT_TRUE(script.haveSeed);
  EXPECT_EQ(script.seed, 123456u);
}

TEST(KeyScriptTest, BadLinesAreRefusedWithAReason) {
  const char* bad[] = {
      "down A",          "x down A",         "-1 down A",  "5 press A",
      "5 down",          "5 down A B",       "5 down AA",  "5 down 0x1",
      "5 down 0xGG",     "4294967296 up A",  "seed",       "seed -3",
      "seed 4294967296", "4294967295 tap A", "5 down F13",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    KeyScript script;
    std::string error;
    EXPECT_FALSE(ParseKeyScriptLine(line, script, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(KeyScriptTest, ScriptsApplyInFrameOrderAndNameTheBadLine) {
  KeyScript script;
  std::string error;
  ASSERT_TRUE(ParseKeyScriptText(
      "# demo\n3 tap A\r\n1 down SPACE\n4 up SPACE\n", script, error));
  unsigned char state[256] = {};
  std::size_t next = 0;
  const struct {
    std::uint32_t frame;
    int a, space;
  } reads[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 1},
               {3, 1, 1}, {4, 0, 0}, {9, 0, 0}};
  for (const auto& r : reads) {
    SCOPED_TRACE(r.frame);
    ApplyKeyScript(script, r.frame, next, state);
    EXPECT_EQ(state[0x1E], r.a);
    EXPECT_EQ(state[0x39], r.space);
  }
  EXPECT_FALSE(ParseKeyScriptText("1 down A\n2 dwn A\n", script, error));
  EXPECT_EQ(error.substr(0, 2), "2:");
}

TEST(KeyScriptTest, NamesRoundTrip) {
  for (int code = 0; code < 256; ++code) {
    char name[8];
    KeyScriptName(static_cast<unsigned char>(code), name);
    EXPECT_EQ(KeyScriptCode(name), code) << name;
  }
}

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

class ScriptedKeyboardTest : public KeyboardTest {
 protected:
  bool StartLibrary() override { return false; }
  void Start(const std::string& script, const std::string& record = "") {
    PlatformOptions o;
    o.headless = true;
    o.haveSeed = true;
    o.seed = 99;
    if (!script.empty()) {
      std::ofstream(Path("keys.txt")) << script;
      o.keysFile = Path("keys.txt");
    }
    o.recordFile = record;
    ConfigurePlatform(o);
    ASSERT_EQ(InitGameLibrary(), 0);
  }
};

TEST_F(ScriptedKeyboardTest, TheScriptGivesTheStateAtEachRead) {
  Start("1 down A\n2 tap SPACE\n4 up A\n");
  Key(SDL_SCANCODE_B, true);  // the real keyboard is not read
  const int expectA[6] = {0, 1, 1, 1, 0, 0};
  const int expectSpace[6] = {0, 0, 1, 0, 0, 0};
  for (int read = 0; read < 6; ++read) {
    SCOPED_TRACE(read);
    ReadKeyboard(keys_);
    EXPECT_EQ(keys_[0x1E], expectA[read]);
    EXPECT_EQ(keys_[0x39], expectSpace[read]);
    EXPECT_EQ(keys_[0x30], 0);
  }
}

TEST_F(ScriptedKeyboardTest, ABadKeysFileFailsStartUpNamingFileAndLine) {
  std::ofstream(Path("bad.txt")) << "0 down A\n\n7 hold B\n";
  PlatformOptions o;
  o.headless = true;
  o.keysFile = Path("bad.txt");
  ConfigurePlatform(o);
  StderrCapture err;
  EXPECT_EQ(InitGameLibrary(), -1);
  const std::string text = err.Text();
  EXPECT_NE(text.find(Path("bad.txt") + ":3:"), std::string::npos) << text;
  EXPECT_EQ(StderrCapture::Lines(text), 1);

  o.keysFile = Path("absent.txt");
  ConfigurePlatform(o);
  StderrCapture err2;
  EXPECT_EQ(InitGameLibrary(), -1);
  EXPECT_NE(err2.Text().find("absent.txt"), std::string::npos);
  // Start-up still works afterwards.
  o.keysFile.clear();
  ConfigurePlatform(o);
  EXPECT_EQ(InitGameLibrary(), 0);
}

TEST_F(ScriptedKeyboardTest, ARecordingReplaysTheSameReads) {
  const std::string record = Path("rec.txt");
  Start("", record);
  std::vector<std::vector<unsigned char>> seen;
  auto read = [&] {
    ReadKeyboard(keys_);
    seen.emplace_back(keys_, keys_ + 256);
  };
  read();
  Key(SDL_SCANCODE_D, true);
  read();
  read();
  Key(SDL_SCANCODE_K, true);
  Key(SDL_SCANCODE_K, false);  // a tap inside one frame
  Key(SDL_SCANCODE_D, false);
  read();
  read();
  Key(SDL_SCANCODE_KP_ENTER, true);
  read();
  EndGameLibrary();

  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("seed 99\n"), std::string::npos) << text.str();

  KeyScript script;
  std::string error;
  ASSERT_TRUE(ParseKeyScriptText(text.str(), script, error)) << error;
  EXPECT_TRUE(script.haveSeed);
  EXPECT_EQ(script.seed, 99u);
  Start(text.str());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    ReadKeyboard(keys_);
    EXPECT_EQ(std::memcmp(keys_, seen[i].data(), 256), 0) << "read " << i;
  }
}

std::uint32_t gLastIndex = 0;
void EveryThirdSpace(unsigned char* keys, std::uint32_t index) {
  gLastIndex = index;
  keys[0x39] = index % 3 == 0;
}

TEST_F(ScriptedKeyboardTest, AKeySourceOverridesKeyboardAndScript) {
  std::ofstream(Path("keys.txt")) << "0 down A\n";
  PlatformOptions o;
  o.headless = true;
  o.keysFile = Path("keys.txt");
  o.keySource = &EveryThirdSpace;
  ConfigurePlatform(o);
  ASSERT_EQ(InitGameLibrary(), 0);
  for (std::uint32_t i = 0; i < 7; ++i) {
    ReadKeyboard(keys_);
    EXPECT_EQ(gLastIndex, i);
    EXPECT_EQ(keys_[0x39], i % 3 == 0);
    EXPECT_EQ(keys_[0x1E], 0);
  }
}

}  // namespace
