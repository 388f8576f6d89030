// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard layout in the running game: where the letters come from (a
// name, the system's, or a US keyboard's), relabelling when the system's
// changes, and what follows the layout on screen: the target letter, the
// keyboard picture and the title's key names. Also the title's arrow keys
// and Enter, which answer on every layout.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "battle/battle.h"
#include "core/keyboard_layout.h"
#include "core/keys.h"
#include "core/letters.h"
#include "core/rules.h"
#include "core/scene.h"
#include "fake_platform.h"
#include "game_frames.h"
#include "platform/platform.h"
#include "replay/keys_script.h"
#include "replay/replay.h"
#include "shell/shell.h"
#include "title/title.h"

namespace {

// The labels of the table as it stands on a US keyboard.
const std::string kUsLabels = [] {
  std::string labels;
  for (const Letter& letter : UsLetters) labels += letter.Text[0];
  return labels;
}();

// What the system answers: a built-in layout, with some keys changed.
void SystemTypes(const char* layout,
                 std::initializer_list<std::pair<int, char32_t>> changes = {}) {
  KeyboardLayout typed;
  ASSERT_TRUE(BuiltInKeyboardLayout(layout, typed));
  for (auto [code, c] : changes) typed.Typed[code] = c;
  FakeHasKeyboardLayout = true;
  for (int i = 0; i < 256; ++i) FakeKeyboardLayout[i] = typed.Typed[i];
}

std::string Labels() {
  std::string labels;
  for (const Letter& letter : Letters) labels += letter.Text;
  return labels;
}

class LayoutGame : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeReset();
    ResetGameState();
    FakeAddGameMaterial();
  }
  void TearDown() override { ResetGameState(); }

  void Start(const char* name, bool askSystem) {
    ASSERT_TRUE(ChooseKeyboardLayout(name, askSystem));
    SetUpGame();
  }

  bool Frame(std::initializer_list<int> down = {}) { return PlayFrame(down); }

  // The march of a stage (0-3), its first frame run.
  void March(int stage, int target) {
    StartStage(MENU_FIRST_STAGE_ITEM + stage);
    TargetIndex = target;
    Frame();
  }
};

// The target letter the march draws in the small font.
std::vector<std::string> TargetsDrawn() {
  std::vector<std::string> out;
  for (const FakeCall& call : CallsNamed("DrawTextWithFont")) {
    if (call.args.size() > 3 && call.args[1] == 228 &&
        call.args[3] == SmallFont) {
      out.push_back(call.text);
    }
  }
  return out;
}

TEST_F(LayoutGame, TheLettersComeFromTheNameTheSystemOrAUsKeyboard) {
  struct Case {
    const char* title;
    const char* name;
    bool askSystem;  // false in a headless run
    bool systemAnswers;
    std::string labels;
    bool asked;
    std::string note;  // what a recording says
  };
  const std::string fr = "AZEQSDWXCUIOPJKLMRTYFGHVBN";
  const std::string de = "QWEASDYXCUIOPJKLMRTZFGHVBN";
  const std::vector<Case> cases = {
      {"headless: never the system's", nullptr, false, true, kUsLabels, false,
       "layout us"},
      {"a window: the system's", nullptr, true, true, fr, true,
       "layout from the system, letters as --layout fr"},
      {"a name wins over the system", "de", true, true, de, false, "layout de"},
      {"a system that cannot say", nullptr, true, false, kUsLabels, true,
       "layout us"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    FakeReset();
    ResetGameState();
    FakeAddGameMaterial();
    SystemTypes("fr");
    FakeHasKeyboardLayout = c.systemAnswers;
    const std::string record =
        std::string(::testing::TempDir()) + "sorvelin-layout-record.keys";
    ReplayOptions replay;
    replay.recordFile = record;
    std::string error;
    ASSERT_TRUE(StartReplay(replay, error)) << error;
    Start(c.name, c.askSystem);
    EXPECT_EQ(Labels(), c.labels);
    EXPECT_EQ(CountCalls("ReadKeyboardLayout") > 0, c.asked);
    ASSERT_TRUE(FinishReplay(error)) << error;
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\n# " + c.note + "\n"), std::string::npos)
        << text.str();
  }
}

// Keys files name positions as a US keyboard labels them on every layout,
// so a recording replays whatever the layout labels.
TEST_F(LayoutGame, KeysFilesNamePositionsWhateverTheLayout) {
  Start("fr", false);
  ASSERT_EQ(Letters[0].Text[0], 'A');
  EXPECT_EQ(KeyScriptCode("A"), 0x1E);
  EXPECT_EQ(KeyScriptCode("Q"), 0x10);
  EXPECT_EQ(KeyScriptCode("M"), 0x32);
  char name[8];
  KeyScriptName(0x10, name);
  EXPECT_STREQ(name, "Q");
  KeyScriptName(0x27, name);
  EXPECT_STREQ(name, "0x27");
}

TEST_F(LayoutGame, UnknownNamesAreRefused) {
  for (const char* name : {"azerty", "FR", ""}) {
    EXPECT_FALSE(ChooseKeyboardLayout(name, true)) << name;
  }
}

TEST_F(LayoutGame, ANonLatinSystemLayoutKeepsTheUsLettersAndSaysSoOnce) {
  const char32_t cyrillic[] = U"йцукенгшщзфывапролдячсмить";
  SystemTypes("us");
  for (int i = 0; i < 26; ++i)
    FakeKeyboardLayout[UsLetters[i].Code] = cyrillic[i];
  ::testing::internal::CaptureStderr();
  Start(nullptr, true);
  FakeKeyboardLayoutChanges = 1;  // switched again, to the same layout
  Frame();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Labels(), kUsLabels);
  EXPECT_TRUE(LettersAreUs());
  EXPECT_NE(said.find("Latin"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST_F(LayoutGame, ASwitchRelabelsFromTheNextFrameKeepingTheTarget) {
  SystemTypes("us");
  Start(nullptr, true);
  March(0, 16);  // entry 16: M on every layout here
  EXPECT_EQ(TargetsDrawn(), std::vector<std::string>{"M"});

  // A burst of keymap events between two frames: read once, at the next.
  SystemTypes("fr");
  FakeKeyboardLayoutChanges += 7;
  Frame({0x32});  // the key that typed M a moment ago types ',' now
  EXPECT_EQ(CountCalls("ReadKeyboardLayout"), 1);
  EXPECT_EQ(TargetIndex, 16);
  EXPECT_EQ(TargetsDrawn(), std::vector<std::string>{"M"});
  EXPECT_FALSE(Played(SlashSound));
  Frame();
  EXPECT_EQ(CountCalls("ReadKeyboardLayout"), 0);

  Frame({0x27});  // the key right of L types M on a French keyboard
  EXPECT_TRUE(Played(SlashSound));
}

TEST_F(LayoutGame, TheTargetLetterIsTheLayoutsAndItsKeyKills) {
  struct Case {
    const char* layout;
    int target;
    const char* shown;
    int key;    // what kills
    int usKey;  // the US position of the letter shown, which does not
  };
  for (const Case& c :
       {Case{"fr", 0, "A", 0x10, 0x1E}, Case{"de", 6, "Y", 0x2C, 0x15},
        Case{"dvorak", 0, "S", 0x27, 0x1F}}) {
    SCOPED_TRACE(c.layout);
    FakeReset();
    ResetGameState();
    FakeAddGameMaterial();
    Start(c.layout, false);
    March(0, c.target);
    EXPECT_EQ(TargetsDrawn(), std::vector<std::string>{c.shown});
    Frame({c.usKey});
    EXPECT_FALSE(Played(SlashSound));
    Frame({c.key});
    EXPECT_TRUE(Played(SlashSound));
  }
}

struct PictureLabel {
  char32_t label;
  bool lit;
};

std::vector<PictureLabel> PictureLabels() {
  std::vector<PictureLabel> out;
  const int lit = MakeColor(26, 22, 34);
  for (const FakeCall& call : CallsNamed("DrawCharacterWithFont")) {
    out.push_back({static_cast<char32_t>(call.args[2]), call.args[3] == lit});
  }
  return out;
}

TEST_F(LayoutGame, TheKeyboardPictureLabelsEveryKeyAsTheLayoutTypesIt) {
  struct Case {
    const char* layout;
    int stage;
    std::u32string labels;  // rows top to bottom, left to right
    std::u32string lit;
  };
  const std::vector<Case> cases = {
      {"fr", 0, U"AZERTYUIOPQSDFGHJKLMWXCVBN,", U"AZEQSDWXC"},
      // M moved onto the key right of L, which is shown and lit.
      {"fr", 1, U"AZERTYUIOPQSDFGHJKLMWXCVBN,", U"UIOPJKLM"},
      {"de", 2, U"QWERTZUIOPASDFGHJKLYXCVBNM", U"RTZFGHVBN"},
      {"dvorak", 0, U"',.PYFGCRLAOEUIDHTNS;QJKXBMWVZ", U"SAOEQJWVZ"},
      {"colemak", 3, U"QWFPGJLUY;ARSTDHNEIOZXCVBKM",
       U"QWFPGJLUYARSTDHNEIOZXCVBKM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " stage " + std::to_string(c.stage));
    FakeReset();
    ResetGameState();
    FakeAddGameMaterial();
    Start(c.layout, false);
    March(c.stage, 0);
    std::u32string labels, lit;
    for (const PictureLabel& p : PictureLabels()) {
      labels += p.label;
      if (p.lit) lit += p.label;
    }
    EXPECT_TRUE(labels == c.labels);
    std::u32string wantLit = c.lit;
    // Lit in the order the keys are drawn.
    std::u32string litInOrder;
    for (char32_t l : c.labels) {
      if (wantLit.find(l) != std::u32string::npos) litInOrder += l;
    }
    EXPECT_TRUE(lit == litInOrder);
    // The plate, not the stage's ready-made picture.
    bool plate = false, readyMade = false;
    for (const FakeCall& call : CallsNamed("DrawImage")) {
      plate |= call.args[2] == KeyboardPlate;
      readyMade |= call.args[2] == KeyboardImages[c.stage];
    }
    EXPECT_TRUE(plate);
    EXPECT_FALSE(readyMade);
  }
}

TEST_F(LayoutGame, OnAUsKeyboardThePictureIsTheReadyMadeOne) {
  for (const char* layout : {"us", "uk"}) {
    SCOPED_TRACE(layout);
    FakeReset();
    ResetGameState();
    FakeAddGameMaterial();
    Start(layout, false);
    March(1, 9);
    EXPECT_EQ(CountCalls("DrawCharacterWithFont"), 0);
    int drawn = 0;
    for (const FakeCall& call : CallsNamed("DrawImage")) {
      if (call.args[2] == KeyboardImages[1]) {
        EXPECT_EQ(call.args[0], 227);
        EXPECT_EQ(call.args[1], 320);
        ++drawn;
      }
    }
    EXPECT_EQ(drawn, 1);
  }
}

TEST_F(LayoutGame, ALabelShiftJisCannotSpellIsDrawnAsItsCharacter) {
  // French, with é where the comma was: the M position shows É.
  SystemTypes("fr", {{0x32, U'\u00e9'}});
  Start(nullptr, true);
  March(1, 9);
  std::u32string labels;
  for (const PictureLabel& p : PictureLabels()) labels += p.label;
  EXPECT_NE(labels.find(U'\u00c9'), std::u32string::npos);
  EXPECT_EQ(Letters[16].Code, 0x27);
}

// The title's help texts name keys: the stage's letters and the menu keys.
std::vector<std::string> TitleTexts() {
  std::vector<std::string> out;
  for (const FakeCall& call : CallsNamed("DrawText")) out.push_back(call.text);
  return out;
}

bool DrewContaining(const std::string& part) {
  for (const std::string& text : TitleTexts()) {
    if (text.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST_F(LayoutGame, TheTitleNamesTheKeysAsTheLayoutTypesThem) {
  struct Case {
    const char* layout;
    const char* stageOneKeys;
    const char* menuKeys;
  };
  for (const Case& c :
       {Case{"us", "[Q][W][E][A][S][D][Z][X][C]", "[I, J, K, L]"},
        Case{"fr", "[A][Z][E][Q][S][D][W][X][C]", "[I, J, K, L]"},
        Case{"dvorak", "[S][W][V][A][O][E][Z][Q][J]", "[C, H, T, N]"},
        Case{"colemak", "[Q][W][F][A][R][S][Z][X][C]", "[U, N, E, I]"}}) {
    SCOPED_TRACE(c.layout);
    FakeReset();
    ResetGameState();
    FakeAddGameMaterial();
    Start(c.layout, false);
    Frame();
    EXPECT_TRUE(DrewContaining(c.stageOneKeys));
    EXPECT_TRUE(DrewContaining(c.menuKeys));
  }
}

TEST_F(LayoutGame, MenuKeysKeepTheirPositionsOnEveryLayout) {
  Start("dvorak", false);
  Frame({KEY_K});  // the key that types T on Dvorak
  EXPECT_EQ(Cursor, 2);
  Frame();
  Frame({KEY_I});
  EXPECT_EQ(Cursor, 1);
}

TEST_F(LayoutGame, ArrowKeysMoveAndEnterChoosesOnTheTitle) {
  Start(nullptr, false);
  struct Step {
    std::initializer_list<int> keys;
    int cursor;
  };
  // Pressed alone; going down while the letter key of the same move is
  // held, or the other way round (a fresh press either way moves); held on
  // (no move); against the opposite move (which stops both).
  const Step steps[] = {{{KEY_DOWN}, 2}, {{}, 2},
                        {{KEY_DOWN}, 3}, {{}, 3},
                        {{KEY_UP}, 2},   {{KEY_UP, KEY_I}, 1},
                        {{KEY_I}, 1},    {{KEY_I, KEY_UP}, 0},
                        {{}, 0},         {{KEY_DOWN, KEY_I}, 0}};
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(n++));
    Frame(step.keys);
    EXPECT_EQ(Cursor, step.cursor);
  }
  // Held, the arrow repeats as the letter keys do: after 30 frames.
  Frame();
  for (int i = 0; i < 31; ++i) Frame({KEY_DOWN});
  ASSERT_EQ(Cursor, 2);
  Frame();
  Frame({KEY_RETURN});
  EXPECT_EQ(Scene, SCENE_MARCH);
  EXPECT_EQ(Stage, 1);
}

}  // namespace
