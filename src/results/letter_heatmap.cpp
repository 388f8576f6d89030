#include "results/letter_heatmap.h"

#include "core/letters.h"
#include "core/palette.h"
#include "platform/platform.h"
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
  if (percent >= 98) return MakeColor(56, 168, 72);
  if (percent >= 90) return MakeColor(196, 184, 48);
  if (percent >= 80) return MakeColor(220, 124, 40);
  return MakeColor(200, 48, 48);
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
      const int textColour = lit[k] ? White : MakeColor(150, 150, 160);
      if (percent >= 0) {
        DrawTextFormat(left + 2, top + 6, textColour, "%c%3d", letter, percent);
      } else if (lit[k]) {
        DrawTextFormat(left + 2, top + 6, textColour, "%c  -", letter);
      } else {
        DrawTextFormat(left + 2, top + 6, textColour, "%c", letter);
      }
    }
  }
}
