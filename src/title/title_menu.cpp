#include <climits>

#include "assets/assets.h"
#include "battle/battle.h"
#include "core/keys.h"
#include "core/letters.h"
#include "core/palette.h"
#include "core/rules.h"
#include "core/scene.h"
#include "core/texts.h"
#include "platform/platform.h"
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

// The stages' help lines name their keys from the letter table.
constexpr LetterKeysLine kStageKeys[3] = {
    MakeLetterKeysLine(StageLetters[0]),
    MakeLetterKeysLine(StageLetters[1]),
    MakeLetterKeysLine(StageLetters[2]),
};

// A stage item's help names the keys it trains; the others have a text.
constexpr int kKeysLine = -1;
constexpr int kHelpTexts[kMenuItems] = {
    TEXT_HELP_RING,        kKeysLine,      kKeysLine, kKeysLine,
    TEXT_HELP_ALL_LETTERS, TEXT_HELP_EXIT,
};

const char* const kLabels[kMenuItems] = {
    nullptr, "STAGE01", "STAGE02", "STAGE03", "STAGE04", "EXIT",
};

int CentredX(int width) { return (640 - width) >> 1; }

void DrawCentredLine(int y, const char* text, int length, int colour) {
  DrawText(CentredX(MeasureText(text, length, 0)), y, text, colour, NearBlack);
}

// Counts the frames a key has been down. Saturates rather than overflow when
// the key is held together with its opposite, which never resets it.
int CountHeld(int held, int key) {
  if (KeysNow[key] == 0) return 0;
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

void MoveMenuCursor() {
  HoldUp = CountHeld(HoldUp, KEY_I);
  HoldDown = CountHeld(HoldDown, KEY_K);
  if ((KeysNow[KEY_I] == 2 || HoldUp > kRepeatAfter) && KeysNow[KEY_K] == 0) {
    if (HoldUp > kRepeatAfter) HoldUp = kRepeatRestart;
    Cursor -= 1;
    PlaySoundHandle(SwitchSound, 1, 1);
    if (Cursor < 0) Cursor = kMenuItems - 1;
  }
  if ((KeysNow[KEY_K] == 2 || HoldDown > kRepeatAfter) && KeysNow[KEY_I] == 0) {
    if (HoldDown > kRepeatAfter) HoldDown = kRepeatRestart;
    Cursor += 1;
    PlaySoundHandle(SwitchSound, 1, 1);
    if (Cursor > kMenuItems - 1) Cursor = 0;
  }
}

void UpdateTitleScene() {
  DrawImage(0, 0, TitleImage, 0);

  RotateCarousel();
  SortCarousel();
  ProjectCarousel();
  DrawCarousel();

  // Once per visit: every stage start clears the flag, so coming back from a
  // stage brings the title music back.
  if (!TitleMusicStarted) {
    PlayMusicFile(SceneTune(SCENE_TITLE, 0), 3);
    SetDefaultFontType(1);
    TitleMusicStarted = true;
  }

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
      const LetterKeysLine& keys = kStageKeys[Cursor - MENU_FIRST_STAGE_ITEM];
      DrawCentredLine(420, keys.Text, keys.Length, White);
    } else {
      DrawCentredLine(420, GameText(text), GameTextLength(text), White);
    }
  }
  DrawCentredLine(440, GameText(TEXT_TITLE_CONTROLS),
                  GameTextLength(TEXT_TITLE_CONTROLS), White);
  DrawCentredLine(460, GameText(TEXT_TITLE_CREDIT),
                  GameTextLength(TEXT_TITLE_CREDIT), Green);

  DrawMenuItems(CentredX(MeasureTextWithFont("RING OFF", 8, SmallFont, 0)));
  MoveMenuCursor();

  if (KeysNow[KEY_SPACE] == 2) {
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
