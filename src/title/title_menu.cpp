#include <climits>

#include "assets/assets.h"
#include "battle/battle.h"
#include "platform/platform.h"
#include "results/results.h"
#include "shell/shell.h"
#include "title/title.h"

int Cursor = 1;
int RingFlag = 1;
int HoldUp;
int HoldDown;
bool TitleMusicStarted;

namespace {

constexpr int kMenuItems = 6;
constexpr int kRingItem = 0;
constexpr int kExitItem = 5;
// Held this many frames the key repeats; the counter then drops back so the
// next repeat comes 4 frames later.
constexpr int kRepeatAfter = 30;
constexpr int kRepeatRestart = 27;

constexpr char kTitleMusic[] = "./Material/BGM/maoudamashii-neorock02.mp3";

// Byte lengths are those of the Shift-JIS text the compiler emits.
constexpr char kTitle[] = "SorvelinⅢ";
constexpr char kSubtitle[] = "ソールヴェリン斬";
constexpr char kControls[] =
    "決定：[SPACE] 十字キー：[I, J, K, L] 強制終了：[F12]";
constexpr char kCredit[] = "(C)2026 SORVELIN";
static_assert(sizeof kTitle - 1 == 10, "title must be Shift-JIS");
static_assert(sizeof kSubtitle - 1 == 16, "subtitle must be Shift-JIS");
static_assert(sizeof kControls - 1 == 52, "controls line must be Shift-JIS");
static_assert(sizeof kCredit - 1 <= 16, "credit line is one short line");

constexpr char kHelpRing[] = "リングアルファベットのON or OFF（未実装）";
constexpr char kHelpStage1[] = "[Q][W][E][A][S][D][Z][X][C]";
constexpr char kHelpStage2[] = "[U][I][O][P][J][K][L][M]";
constexpr char kHelpStage3[] = "[R][T][Y][F][G][H][V][B][N]";
constexpr char kHelpStage4[] = "アルファベット全部";
constexpr char kHelpExit[] = "ゲーム終了";

struct HelpLine {
  const char* Text;
  int Length;
};

constexpr HelpLine kHelpLines[kMenuItems] = {
    {kHelpRing, sizeof kHelpRing - 1},
    {kHelpStage1, sizeof kHelpStage1 - 1},
    {kHelpStage2, sizeof kHelpStage2 - 1},
    {kHelpStage3, sizeof kHelpStage3 - 1},
    {kHelpStage4, sizeof kHelpStage4 - 1},
    {kHelpExit, sizeof kHelpExit - 1},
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

// Once per visit: every stage start clears the flag, so coming back from a
// stage brings the title music back.
void StartTitleMusicOnce() {
  if (TitleMusicStarted) return;
  PlayMusicFile(kTitleMusic, 3);
  SetDefaultFontType(1);
  TitleMusicStarted = true;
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
  // The records screen takes the whole frame: the menu, the ring and their
  // timers wait behind it.
  if (RunRecordsScreen()) {
    StartTitleMusicOnce();
    return;
  }
  DrawImage(0, 0, TitleImage, 0);

  RotateCarousel();
  SortCarousel();
  ProjectCarousel();
  DrawCarousel();

  StartTitleMusicOnce();

  int w = MeasureTextWithFont(kTitle, sizeof kTitle - 1, SmallFont, 0);
  DrawTextWithFont(CentredX(w), 40, kTitle, MakeColor(255, 255, 255), SmallFont,
                   0, 0);
  w = MeasureTextWithFont(kSubtitle, sizeof kSubtitle - 1, BigFont, 0);
  DrawTextWithFont(CentredX(w), 100, kSubtitle, MakeColor(255, 255, 125),
                   BigFont, 0, 0);

  // The cursor never leaves 0-5, but a stray value must not read past the
  // table.
  if (Cursor >= 0 && Cursor < kMenuItems) {
    const HelpLine& help = kHelpLines[Cursor];
    DrawCentredLine(420, help.Text, help.Length, White);
  }
  DrawCentredLine(440, kControls, sizeof kControls - 1, White);
  DrawCentredLine(460, kCredit, sizeof kCredit - 1, Green);
  if (ClassicScreens == 0) {
    DrawText(544, 460, "記録：[TAB]", White, NearBlack);
  }

  DrawMenuItems(CentredX(MeasureTextWithFont("RING OFF", 8, SmallFont, 0)));
  MoveMenuCursor();

  if (KeysNow[KEY_SPACE] == 2) {
    if (Cursor == kRingItem) {
      PlaySoundHandle(SlashSound, 1, 1);
      RingFlag = RingFlag == 1 ? 0 : 1;
    } else if (Cursor >= 1 && Cursor <= 4) {
      StartStage(Cursor);
    } else if (Cursor == kExitItem) {
      PlaySoundHandle(HitVoice, 1, 1);
      Scene = SCENE_EXIT;
    }
  }
}
