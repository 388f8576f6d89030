// SPDX-License-Identifier: GPL-3.0-or-later
// What the drill shows: after a drill stage, its focus, the keys it brought
// to mastery and how many are left; on the records screen, the keys
// mastered so far. Named in words as well as colours.
#include <cstring>

#include "core/letters.h"
#include "core/palette.h"
#include "core/texts.h"
#include "drill/drill.h"
#include "platform/platform.h"
#include "results/panel_text.h"

namespace {

// Left of the results panel, under the kill count and above the player.
constexpr int kLeft = 4;
constexpr int kTop = 60;
constexpr int kRight = 216;
constexpr int kLineHeight = 20;
constexpr int kBottom = kTop + 6 + 3 * kLineHeight;
constexpr int kTextX = kLeft + 8;

// "Q W E": the labels of the keys picked out, or the none text.
void KeyList(const int* keys, int count, char* out, int size) {
  int n = 0;
  for (int i = 0; i < count && n + 3 < size; ++i) {
    if (n > 0) out[n++] = ' ';
    out[n++] = Letters[keys[i]].Text[0];
  }
  out[n] = '\0';
  if (n == 0) {
    std::strncpy(out, GameText(TEXT_DRILL_NONE), size - 1);
    out[size - 1] = '\0';
  }
}

}  // namespace

void DrawDrillPanel(int stage) {
  if (DrillOn == 0 || ClassicScreens != 0 || stage < 0 || stage > 3) return;
  const LetterRange& range = StageLetters[stage];
  int group[LETTER_COUNT];
  const int count = DrillGroup(range.First, range.Last, group);
  const DrillModel& model = DrillModelNow();
  int mastered[LETTER_COUNT];
  int newly = 0;
  int left = 0;
  for (int i = 0; i < count; ++i) {
    const int key = group[i];
    if (DrillViewOf(model, key).Mastered == 0) {
      ++left;
    } else if (DrillMasteredAtStart[key] == 0) {
      mastered[newly++] = key;
    }
  }
  DrawRect(kLeft, kTop, kRight, kBottom, MakeColor(110, 110, 140), 1);
  DrawRect(kLeft + 1, kTop + 1, kRight - 1, kBottom - 1, MakeColor(14, 16, 28),
           1);
  int y = kTop + 6;
  char keys[3 * LETTER_COUNT + 1];
  const int focus[1] = {DrillFocusAtStart};
  KeyList(focus, DrillFocusAtStart == DRILL_NONE ? 0 : 1, keys, sizeof keys);
  DrawPiecesFormat(kTextX, y, Orange, GameText(TEXT_DRILL_FOCUS_FORMAT), keys);
  y += kLineHeight;
  DrawPiecesFormat(kTextX, y, White, GameText(TEXT_DRILL_LEFT_FORMAT), left,
                   count);
  y += kLineHeight;
  KeyList(mastered, newly, keys, sizeof keys);
  DrawPiecesFormat(kTextX, y, White, GameText(TEXT_DRILL_MASTERED_FORMAT),
                   keys);
}

void DrawDrillRecords() {
  const DrillModel& model = DrillModelNow();
  int mastered[LETTER_COUNT];
  int count = 0;
  for (int k = 0; k < LETTER_COUNT; ++k) {
    if (DrillViewOf(model, k).Mastered != 0) mastered[count++] = k;
  }
  int drills = 0;
  for (int n : AttemptsKeptApart) drills += n;
  if (DrillOn == 0 && drills == 0) return;
  char keys[3 * LETTER_COUNT + 1];
  KeyList(mastered, count, keys, sizeof keys);
  // Between the accuracy chart and the closing line.
  DrawPiecesFormat(8, 432, White, GameText(TEXT_DRILL_RECORDS_FORMAT), drills,
                   count, LETTER_COUNT, keys);
}
