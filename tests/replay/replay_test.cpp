// SPDX-License-Identifier: GPL-3.0-or-later
// The game's keyboard over the SDL2 backend: keys scripts parsed and played
// back, the recorder, key sources, and the seed a keys file names.
#include "replay/replay.h"

#include <climits>
#include <cstring>
#include <random>

#include "../platform/platform_fixture.h"
#include "replay/keys_script.h"

namespace {

// Each row pairs one line of a keys script with the exact events it must give. A tap becomes two
// events, so "3 tap ESCAPE" gives a press at frame 3 and a release at frame 4. A lone digit names
// the key that bears it, not a code: "1" is 0x02 and "0" is 0x0B. Comments and blank lines succeed
// with no events.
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
    // Fatal on purpose: the loop below indexes both lists up to the expected count.
    ASSERT_EQ(script.events.size(), c.events.size());
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      EXPECT_EQ(script.events[i].frame, c.events[i].frame);
      EXPECT_EQ(script.events[i].code, c.events[i].code);
      EXPECT_EQ(script.events[i].down, c.events[i].down);
    }
  }
  // Seed lines are tried apart, since the table compares nothing but events.
  KeyScript script;
  std::string error;
  ASSERT_TRUE(ParseKeyScriptLine("seed 123456", script, error));
  EXPECT_TRUE(script.haveSeed);
  EXPECT_EQ(script.seed, 123456u);
}

TEST(KeyScriptTest, BadLinesAreRefusedWithAReason) {
  // The limits sit beside accepted forms: 0x1c parses but 0x1 does not, and F12 does but F13 does
  // not. "4294967295 tap A" is refused although a plain down at that frame is accepted, because
  // its release would need frame 4294967296, which 32 bits cannot hold.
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
  // The lines are out of frame order, and one ends in CRLF. SPACE is held from frame 1, A joins it
  // at 3, and both are released at 4, A by the second half of its tap.
  ASSERT_TRUE(ParseKeyScriptText(
      "# demo\n3 tap A\r\n1 down SPACE\n4 up SPACE\n", script, error));
  unsigned char state[256] = {};
  // The position and the key state carry over from read to read, so a key stays down through
  // frames without events, as SPACE does at frame 2.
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
    // Every name, its terminator included, has to fit in these 8 bytes, also for codes that no
    // named key uses.
    char name[8];
    KeyScriptName(static_cast<unsigned char>(code), name);
    EXPECT_EQ(KeyScriptCode(name), code) << name;
  }
}

class ReplayTest : public PlatformTest {
 protected:
  bool StartLibrary() override { return false; }
  // Replay settings outlive a single test. Dropping an unfinished recording and then starting with
  // empty options keeps this test's script, record or key source out of the next one.
  void TearDown() override {
    AbandonReplay();
    std::string error;
    StartReplay(ReplayOptions{}, error);
    PlatformTest::TearDown();
  }
  // Takes SDL's scancodes, while the game's key array is indexed by the codes of the keys script:
  // SDL_SCANCODE_B shows up at 0x30.
  static void Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // Starts the replay and then the library, as the command line does.
  void Start(const std::string& script, const std::string& record = "",
             KeySource source = nullptr) {
    // Lets one test call Start twice, as the recording test does to play back what it has just
    // recorded.
    EndGameLibrary();
    ReplayOptions replay;
    if (!script.empty()) {
      // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
      // closed before StartReplay reads it.
      std::ofstream(Path("keys.txt")) << script;
      replay.keysFile = Path("keys.txt");
    }
    replay.recordFile = record;
    replay.keySource = source;
    std::string error;
    ASSERT_TRUE(StartReplay(replay, error)) << error;
    PlatformOptions o;
    o.headless = true;
    o.haveSeed = true;
    o.seed = 99;
    // Must follow StartReplay, which reads the keys file and any seed in it, and precede
    // ConfigurePlatform, which takes the options. With haveSeed set, 99 stays in force.
    ApplyReplaySeed(o);
    ConfigurePlatform(o);
    ASSERT_EQ(InitGameLibrary(), 0);
  }
  unsigned char keys_[256];
};

TEST_F(ReplayTest, TheScriptGivesTheStateAtEachRead) {
  Start("1 down A\n2 tap SPACE\n4 up A\n");
  Key(SDL_SCANCODE_B, true);  // the real keyboard is not the game's
  // Indexed by read: a script's frame number is the count of keyboard reads so far, starting at 0.
  const int expectA[6] = {0, 1, 1, 1, 0, 0};
  const int expectSpace[6] = {0, 0, 1, 0, 0, 0};
  for (int read = 0; read < 6; ++read) {
    SCOPED_TRACE(read);
    ASSERT_EQ(ReadGameKeyboard(keys_), 0);
    EXPECT_EQ(keys_[0x1E], expectA[read]);
    EXPECT_EQ(keys_[0x39], expectSpace[read]);
    EXPECT_EQ(keys_[0x30], 0);
  }
}

TEST_F(ReplayTest, ABadKeysFileFailsNamingFileAndLine) {
  std::ofstream(Path("bad.txt")) << "0 down A\n\n7 hold B\n";
  ReplayOptions replay;
  replay.keysFile = Path("bad.txt");
  std::string error;
  EXPECT_FALSE(StartReplay(replay, error));
  // The blank second line counts too, so the bad line is number 3.
  EXPECT_NE(error.find(Path("bad.txt") + ":3:"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;

  replay.keysFile = Path("absent.txt");
  error.clear();
  EXPECT_FALSE(StartReplay(replay, error));
  EXPECT_NE(error.find("absent.txt"), std::string::npos) << error;
  // Starting again works afterwards.
  replay.keysFile.clear();
  EXPECT_TRUE(StartReplay(replay, error));
}

TEST_F(ReplayTest, ARecordingReplaysTheSameReads) {
  const std::string record = Path("rec.txt");
  Start("", record);
  std::vector<std::vector<unsigned char>> seen;
  auto read = [&] {
    ReadGameKeyboard(keys_);
    // Copies all 256 bytes, because the next read overwrites keys_.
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
  std::string error;
  // The record file does not exist under its own name until this succeeds, so it has to come
  // before the file is opened.
  ASSERT_TRUE(FinishReplay(error)) << error;

  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("seed 99\n"), std::string::npos) << text.str();

  KeyScript script;
  ASSERT_TRUE(ParseKeyScriptText(text.str(), script, error)) << error;
  EXPECT_TRUE(script.haveSeed);
  EXPECT_EQ(script.seed, 99u);
  Start(text.str());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    ReadGameKeyboard(keys_);
    // Compares the whole array, so a stray key fails as surely as a missing one.
    EXPECT_EQ(std::memcmp(keys_, seen[i].data(), 256), 0) << "read " << i;
  }
}

TEST_F(ReplayTest, ARecordIsWrittenWholeOrNotAtAll) {
  const std::string record = Path("rec.txt");
  auto exists = [](const std::string& path) {
    return std::ifstream(path).good();
  };
  Start("", record);
  ReadGameKeyboard(keys_);
  EXPECT_FALSE(exists(record)) << "the record appears only once finished";
  AbandonReplay();
  EXPECT_FALSE(exists(record));
  EXPECT_FALSE(exists(record + ".partial"));

  // A folder that does not exist cannot take one: refused at the start.
  ReplayOptions replay;
  replay.recordFile = Path("no/such/folder/rec.txt");
  std::string error;
  EXPECT_FALSE(StartReplay(replay, error));
  EXPECT_NE(error.find("no/such/folder/rec.txt"), std::string::npos) << error;
}

std::uint32_t gLastIndex = 0;
void EveryThirdSpace(unsigned char* keys, std::uint32_t index) {
  gLastIndex = index;
  // Writes a single entry; the test relies on the others being zero when the source is called.
  keys[0x39] = index % 3 == 0;
}

TEST_F(ReplayTest, AKeySourceOverridesKeyboardAndScript) {
  // The script holds A from read 0 and B is pressed below, yet neither may show. SPACE is down at
  // reads 0, 3 and 6.
  Start("0 down A\n", "", &EveryThirdSpace);
  Key(SDL_SCANCODE_B, true);
  for (std::uint32_t i = 0; i < 7; ++i) {
    ReadGameKeyboard(keys_);
    EXPECT_EQ(gLastIndex, i);
    EXPECT_EQ(keys_[0x39], i % 3 == 0);
    EXPECT_EQ(keys_[0x1E], 0);
    EXPECT_EQ(keys_[0x30], 0);
  }
}

TEST_F(ReplayTest, CommandLineSeedWinsOverTheKeysFileSeed) {
  const struct {
    bool haveSeed;
    std::uint32_t seed;
    const char* script;
    std::uint32_t drawsWith;
  } cases[] = {
      {true, 42, nullptr, 42},
      {false, 0, "seed 7\n", 7},
      {true, 42, "seed 7\n", 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drawsWith);
    ReplayOptions replay;
    if (c.script) {
      std::ofstream(Path("keys.txt")) << c.script;
      replay.keysFile = Path("keys.txt");
    }
    std::string error;
    ASSERT_TRUE(StartReplay(replay, error)) << error;
    PlatformOptions o;
    o.headless = true;
    o.haveSeed = c.haveSeed;
    o.seed = c.seed;
    ApplyReplaySeed(o);
    ConfigurePlatform(o);
    ASSERT_EQ(InitGameLibrary(), 0);
    EXPECT_EQ(ChanceSeedUsed(), c.drawsWith);
    // Shifting the generator's first 32-bit output right by one leaves 31 bits, which is the range
    // 0 to INT_MAX. This holds only for the first draw after seeding, so nothing may draw before
    // it.
    EXPECT_EQ(RandomUpTo(INT_MAX),
              static_cast<int>(std::mt19937(c.drawsWith)() >> 1));
    // Ends the library so that the next case's InitGameLibrary seeds afresh.
    EndGameLibrary();
  }
}

}  // namespace
