// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/letter_heatmap.h"

#include "core/letters.h"
#include "core/palette.h"
#include "platform/platform.h"
#include "results/panel_text.h"
#include "results/results.h"

namespace {

const char* const kRows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
// The rows stagger as on the stage's keyboard picture.
constexpr int kRowOffset[3] = {0, 11, 30};
constexpr int kKeyWidth = 36;
constexpr int kKeyHeight = 28;
constexpr int kPitchX = 39;
constexpr int kPitchY = 32;

int EntryOfLetter(char c) {
  for (int k = 0; k < LETTER_COUNT; ++k) {
    if (Letters[k].Text[0] == c) return k;
  }
  return -1;
}

// Red below 80 %, orange to 90 %, yellow to 98 %, green above.
int HeatColour(int percent) {
  // Deep enough that white text reads on every one.
  if (percent >= 98) return MakeColor(36, 128, 56);
  if (percent >= 90) return MakeColor(140, 128, 24);
  if (percent >= 80) return MakeColor(176, 92, 24);
  return MakeColor(168, 36, 36);
}

}  // namespace

void DrawLetterHeatmap(int x, int y, const long long* correct,
                       const long long* missed, const bool* lit) {
  const int dim = MakeColor(50, 52, 66);
  const int untried = MakeColor(96, 98, 116);
  const int frame = MakeColor(10, 10, 10);
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; kRows[row][i] != '\0'; ++i) {
      const char letter = kRows[row][i];
      const int k = EntryOfLetter(letter);
      if (k < 0) continue;
      const int left = x + kRowOffset[row] + i * kPitchX;
      const int top = y + row * kPitchY;
      const long long presses = correct[k] + missed[k];
      int fill = dim;
      int percent = -1;
      if (lit[k] && presses > 0) {
        // Floored, so 100 means every press was right.
        percent = static_cast<int>(correct[k] * 100 / presses);
        fill = HeatColour(percent);
      } else if (lit[k]) {
        fill = untried;
      }
      DrawRect(left, top, left + kKeyWidth, top + kKeyHeight, frame, 1);
      DrawRect(left + 1, top + 1, left + kKeyWidth - 1, top + kKeyHeight - 1,
               fill, 1);
      // The letter in its own colour, so "Q" and "91" never read as one.
      const char text[2] = {letter, '\0'};
      DrawText(left + 2, top + 6, text,
               lit[k] ? MakeColor(170, 225, 255) : MakeColor(150, 150, 160),
               NearBlack);
      if (percent >= 0) {
        DrawPiecesFormat(left + 10, top + 6, White, "%3d", percent);
      } else if (lit[k]) {
        DrawText(left + 26, top + 6, "-", White, NearBlack);
      }
    }
  }
}
