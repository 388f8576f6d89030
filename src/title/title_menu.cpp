// SPDX-License-Identifier: GPL-3.0-or-later
#include <climits>

#include "assets/assets.h"
#include "battle/battle.h"
#include "core/keyboard_layout.h"
#include "core/keys.h"
#include "core/letters.h"
#include "core/palette.h"
#include "core/rules.h"
#include "core/scene.h"
#include "core/texts.h"
#include "drill/drill.h"
#include "platform/platform.h"
#include "results/results.h"
#include "title/title.h"

int Cursor = 1;
int RingFlag = 1;
int HoldUp;
int HoldDown;

namespace {

constexpr int kMenuItems = MENU_ITEMS;
constexpr int kRingItem = MENU_RING_ITEM;
constexpr int kExitItem = MENU_EXIT_ITEM;
// Held this many frames the key repeats; the counter then drops back so the
// next repeat comes 4 frames later.
constexpr int kRepeatAfter = 30;
constexpr int kRepeatRestart = 27;

static_assert(kJapaneseTexts[TEXT_TITLE].Length == 10,
              "title must be Shift-JIS");
static_assert(kJapaneseTexts[TEXT_SUBTITLE].Length == 16,
              "subtitle must be Shift-JIS");
static_assert(kJapaneseTexts[TEXT_TITLE_CONTROLS].Length == 52,
              "controls line must be Shift-JIS");
static_assert(kJapaneseTexts[TEXT_TITLE_CREDIT].Length <= 16,
              "credit line is one short line");

// The menu keys stay where I, J, K and L are on a US keyboard (under the
// right hand); the controls line names them as the layout in force types
// them.
constexpr char kCrossKeysText[] = "[I, J, K, L]";
constexpr int kCrossKeyCodes[4] = {0x17, 0x24, 0x25, 0x26};

struct ControlsLine {
  char Text[128];
  int Length;
};

ControlsLine TitleControlsLine() {
  ControlsLine line{};
  const char* text = GameText(TEXT_TITLE_CONTROLS);
  const int length = GameTextLength(TEXT_TITLE_CONTROLS);
  if (length <= 0 || length >= static_cast<int>(sizeof line.Text)) return line;
  for (int i = 0; i < length; ++i) line.Text[i] = text[i];
  line.Length = length;
  if (LettersAreUs()) return line;
  const int span = static_cast<int>(sizeof kCrossKeysText) - 1;
  for (int i = 0; i + span <= length;) {
    bool match = true;
    for (int k = 0; k < span && match; ++k)
      match = text[i + k] == kCrossKeysText[k];
    if (match) {
      for (int k = 0; k < 4; ++k) {
        const char32_t label = KeyLabel(kCrossKeyCodes[k]);
        // A label Shift-JIS cannot spell keeps the US name of the position.
        if (label > 0x20 && label < 0x7F) {
          line.Text[i + 1 + 3 * k] = static_cast<char>(label);
        }
      }
      break;
    }
    // Whole characters only: a Shift-JIS trail byte can look like a letter.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    i += ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
  }
  return line;
}

// The arrow keys move and Enter chooses too, on every layout; a key held
// while its twin goes down counts as going down.
int MenuKey(int key, int twin) {
  return KeysNow[key] > KeysNow[twin] ? KeysNow[key] : KeysNow[twin];
}

// A stage item's help names the keys it trains; the others have a text.
constexpr int kKeysLine = -1;
constexpr int kHelpTexts[kMenuItems] = {
    TEXT_HELP_RING,        kKeysLine,      kKeysLine, kKeysLine,
    TEXT_HELP_ALL_LETTERS, TEXT_HELP_EXIT,
};

const char* const kLabels[kMenuItems] = {
    nullptr, "STAGE01", "STAGE02", "STAGE03", "STAGE04", "EXIT",
};

int CentredX(int width) { return (SCREEN_WIDTH - width) >> 1; }

void DrawCentredLine(int y, const char* text, int length, int colour) {
  DrawText(CentredX(MeasureText(text, length, 0)), y, text, colour, NearBlack);
}

// Counts the frames a key has been down. Saturates rather than overflow when
// the key is held together with its opposite, which never resets it.
int CountHeld(int held, int state) {
  if (state == 0) return 0;
  return held < INT_MAX ? held + 1 : held;
}

}  // namespace

void DrawMenuItems(int x) {
  for (int index = 0; index < kMenuItems; ++index) {
    const char* label = kLabels[index];
    if (index == kRingItem) label = RingFlag == 1 ? "RING ON" : "RING OFF";
    const int colour = index == Cursor ? Orange : White;
    DrawTextWithFont(x, 270 + 25 * index, label, colour, SmallFont, 0, 0);
  }
}

namespace {

// Once per visit: every stage start clears the flag, so coming back from a
// stage brings the title music back.
void StartTitleMusicOnce() {
  if (TitleMusicStarted) return;
  PlayMusicFile(SceneTune(SCENE_TITLE, 0), 3);
  SetDefaultFontType(1);
  TitleMusicStarted = true;
}

// D, wherever the layout in force has it, turns the drill on and off; the
// original screens have no drill.
void ToggleDrill() {
  if (ClassicScreens != 0) return;
  for (const Letter& letter : Letters) {
    if (letter.Text[0] != 'D' || KeysNow[letter.Code] != 2) continue;
    DrillOn = DrillOn != 0 ? 0 : 1;
    PlaySoundHandle(SwitchSound, 1, 1);
  }
}

}  // namespace

void MoveMenuCursor() {
  const int up = MenuKey(KEY_I, KEY_UP);
  const int down = MenuKey(KEY_K, KEY_DOWN);
  HoldUp = CountHeld(HoldUp, up);
  HoldDown = CountHeld(HoldDown, down);
  if ((up == 2 || HoldUp > kRepeatAfter) && down == 0) {
    if (HoldUp > kRepeatAfter) HoldUp = kRepeatRestart;
    Cursor -= 1;
    PlaySoundHandle(SwitchSound, 1, 1);
    if (Cursor < 0) Cursor = kMenuItems - 1;
  }
  if ((down == 2 || HoldDown > kRepeatAfter) && up == 0) {
    if (HoldDown > kRepeatAfter) HoldDown = kRepeatRestart;
    Cursor += 1;
    PlaySoundHandle(SwitchSound, 1, 1);
    if (Cursor > kMenuItems - 1) Cursor = 0;
  }
}

void UpdateTitleScene() {
  // The records screen takes the whole frame: the menu, the ring and their
  // timers wait behind it.
  if (RunRecordsScreen()) {
    DrawDrillRecords();
    StartTitleMusicOnce();
    return;
  }
  DrawImage(0, 0, TitleImage, 0);

  RotateCarousel();
  SortCarousel();
  ProjectCarousel();
  DrawCarousel();

  StartTitleMusicOnce();

  const char* title = GameText(TEXT_TITLE);
  int w = MeasureTextWithFont(title, GameTextLength(TEXT_TITLE), SmallFont, 0);
  DrawTextWithFont(CentredX(w), 40, title, MakeColor(255, 255, 255), SmallFont,
                   0, 0);
  const char* subtitle = GameText(TEXT_SUBTITLE);
  w = MeasureTextWithFont(subtitle, GameTextLength(TEXT_SUBTITLE), BigFont, 0);
  DrawTextWithFont(CentredX(w), 100, subtitle, MakeColor(255, 255, 125),
                   BigFont, 0, 0);

  // The cursor never leaves 0-5, but a stray value must not read past the
  // table.
  if (Cursor >= 0 && Cursor < kMenuItems) {
    const int text = kHelpTexts[Cursor];
    if (text == kKeysLine) {
      // The letter table is the layout's: the line is made as it is drawn.
      const LetterKeysLine keys =
          MakeLetterKeysLine(StageLetters[Cursor - MENU_FIRST_STAGE_ITEM]);
      DrawCentredLine(420, keys.Text, keys.Length, White);
    } else {
      DrawCentredLine(420, GameText(text), GameTextLength(text), White);
    }
  }
  const ControlsLine controls = TitleControlsLine();
  DrawCentredLine(440, controls.Text, controls.Length, White);
  DrawCentredLine(460, GameText(TEXT_TITLE_CREDIT),
                  GameTextLength(TEXT_TITLE_CREDIT), Green);
  if (ClassicScreens == 0) {
    DrawText(544, 460, GameText(TEXT_TITLE_RECORDS_HINT), White, NearBlack);
    DrawText(8, 460, GameText(TEXT_TITLE_DRILL_HINT), DrillOn ? Orange : White,
             NearBlack);
    DrawDrillMark();
  }

  DrawMenuItems(CentredX(MeasureTextWithFont("RING OFF", 8, SmallFont, 0)));
  MoveMenuCursor();
  ToggleDrill();

  if (KeysNow[KEY_SPACE] == 2 || KeysNow[KEY_RETURN] == 2) {
    if (Cursor == kRingItem) {
      PlaySoundHandle(SlashSound, 1, 1);
      RingFlag = RingFlag == 1 ? 0 : 1;
    } else if (Cursor >= MENU_FIRST_STAGE_ITEM &&
               Cursor <= MENU_LAST_STAGE_ITEM) {
      StartStage(Cursor);
    } else if (Cursor == kExitItem) {
      PlaySoundHandle(HitVoice, 1, 1);
      ChangeScene(SCENE_EXIT, MUSIC_KEEP);
    }
  }
}

void ResetTitleState() {
  Cursor = 1;
  RingFlag = 1;
  HoldUp = 0;
  HoldDown = 0;
  ResetCarouselState();
}

void WriteTitleState(JsonWriter& json) {
  json.Int("Cursor", Cursor);
  json.Int("RingFlag", RingFlag);
  json.Int("HoldUp", HoldUp);
  json.Int("HoldDown", HoldDown);
}
