// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/finger_figures.h"

#include <cstdio>

#include "assets/assets.h"
#include "core/palette.h"
#include "platform/platform.h"
#include "results/letter_heatmap.h"
#include "results/panel_text.h"

// Turns a finger's press counts and median frames into short strings, "--" where there is no data,
// and draws them beside a swatch of the finger's key-cap colour.
void FormatShare(long long right, long long wrong, char* out, int size) {
  if (right + wrong <= 0) {
    std::snprintf(out, size, "--");
    return;
  }
  // With 199 right and 1 wrong the share is 99.5, which rounds to 100, but ShownPercent holds it
  // at 99 because a press missed.
  std::snprintf(out, size, "%d",
                static_cast<int>(ShownPercent(right, right + wrong, 0)));
}

void FormatSeconds(double frames, char* out, int size) {
  if (frames < 0.0) {
    std::snprintf(out, size, "--");
    return;
  }
  std::snprintf(out, size, "%.2f", frames / 60.0);
}

void DrawFingerSwatch(int x1, int y1, int x2, int y2, int finger) {
  DrawRect(x1, y1, x2, y2, MakeColor(10, 10, 10), 1);
  // Finger 0 takes entry 1, so entry 0 is never used here; a negative handle leaves only the dark
  // rectangle.
  const int cap = KeyCapImages[1 + finger];
  if (cap >= 0) DrawImageStretched(x1 + 1, y1 + 1, x2 - 1, y2 - 1, cap, 0);
}

void DrawFingerRow(int x, int y, const long long* right, const long long* wrong,
                   const double* median) {
  for (int f = 0; f < FINGER_COUNT; ++f) {
    const int left = x + f * FINGER_CELL_PITCH;
    DrawFingerSwatch(left, y + 2, left + 10, y + 30, f);
    char share[16];
    char seconds[16];
    FormatShare(right[f], wrong[f], share, sizeof share);
    FormatSeconds(median[f], seconds, sizeof seconds);
    DrawPiecesFormat(left + 13, y, White, "%s%%", share);
    DrawPieces(left + 13, y + 16, seconds, White);
  }
}
