// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/letter_heatmap.h"

#include <cmath>
#include <cstdio>

#include "core/key_positions.h"
#include "core/letters.h"
#include "core/palette.h"
#include "platform/platform.h"
#include "results/panel_text.h"
#include "results/results.h"

namespace {

constexpr int kPitchX = 39;
constexpr int kGap = 3;
constexpr int kKeyHeight = 28;
constexpr int kPitchY = 32;

// Cividis at six even steps from its dark blue to its yellow.
constexpr int kRamp[HEAT_STEPS][3] = {
    {0, 32, 77},     {49, 68, 107},   {102, 105, 112},
    {149, 143, 120}, {201, 186, 104}, {255, 233, 69},
};

int EntryAt(int code) {
  for (int k = 0; k < LETTER_COUNT; ++k) {
    if (Letters[k].Code == code) return k;
  }
  return -1;
}

}  // namespace

const int kHeatFloors[HEAT_STEPS] = {0, 80, 90, 95, 98, 100};

int HeatStep(int percent) {
  int step = 0;
  while (step + 1 < HEAT_STEPS && percent >= kHeatFloors[step + 1]) ++step;
  return step;
}

void HeatRgb(int step, int rgb[3]) {
  if (step < 0) step = 0;
  if (step >= HEAT_STEPS) step = HEAT_STEPS - 1;
  for (int i = 0; i < 3; ++i) rgb[i] = kRamp[step][i];
}

double ShownPercent(long long right, long long presses, int decimals) {
  if (presses <= 0) return 100.0;
  const double scale = std::pow(10.0, decimals);
  double shown = std::floor(100.0 * scale * right / presses + 0.5) / scale;
  // One step short of 100 rather than a 100 that hides a miss.
  if (right < presses && shown >= 100.0) shown = 100.0 - 1.0 / scale;
  return shown;
}

void DrawLetterHeatmap(int x, int y, const long long* correct,
                       const long long* missed, const bool* lit) {
  // At the stage picture's spacing scaled up, unless the layout's letters
  // reach further than a US keyboard's; then closer together.
  int pitch = kPitchX;
  int low = 0;
  for (; pitch > 24; --pitch) {
    int high = -(1 << 20);
    low = 1 << 20;
    for (const KeyPosition& key : kKeyPositions) {
      if (!KeyShown(key.Code)) continue;
      const int left = KEY_ROW_STAGGER[key.Row] * pitch / KEY_PICTURE_PITCH +
                       key.Column * pitch;
      if (left < low) low = left;
      if (left + pitch - kGap > high) high = left + pitch - kGap;
    }
    if (high - low <= HEATMAP_WIDTH) break;
  }
  const int keyWidth = pitch - kGap;
  const int dim = MakeColor(50, 52, 66);
  const int untried = MakeColor(96, 98, 116);
  const int frame = MakeColor(10, 10, 10);
  const int tab = MakeColor(36, 40, 58);
  const int darkInk = MakeColor(16, 16, 22);
  for (const KeyPosition& key : kKeyPositions) {
    if (!KeyShown(key.Code)) continue;
    const int k = EntryAt(key.Code);
    const int left = x - low +
                     KEY_ROW_STAGGER[key.Row] * pitch / KEY_PICTURE_PITCH +
                     key.Column * pitch;
    const int top = y + key.Row * kPitchY;
    const bool on = k >= 0 && lit[k];
    const long long presses = k >= 0 ? correct[k] + missed[k] : 0;
    int fill = dim;
    int ink = White;
    int percent = -1;
    if (on && presses > 0) {
      percent = static_cast<int>(ShownPercent(correct[k], presses, 0));
      int rgb[3];
      HeatRgb(HeatStep(percent), rgb);
      fill = MakeColor(rgb[0], rgb[1], rgb[2]);
      // Dark figures on the light half of the ramp.
      if (HeatStep(percent) >= HEAT_STEPS / 2) ink = darkInk;
    } else if (on) {
      fill = untried;
    }
    DrawRect(left, top, left + keyWidth, top + kKeyHeight, frame, 1);
    DrawRect(left + 1, top + 1, left + keyWidth - 1, top + kKeyHeight - 1, fill,
             1);
    if (k < 0) continue;  // a key no entry is typed on: its shape only
    // The letter on a dark tab of its own, so "Q" and "91" never read as
    // one whatever the fill.
    if (on)
      DrawRect(left + 1, top + 1, left + 12, top + kKeyHeight - 1, tab, 1);
    DrawText(left + 2, top + 6, Letters[k].Text,
             on ? MakeColor(170, 225, 255) : MakeColor(150, 150, 160),
             NearBlack);
    if (percent >= 0) {
      char figure[16];
      std::snprintf(figure, sizeof figure, "%d", percent);
      int width = 0;
      for (const char* p = figure; *p != '\0'; ++p)
        width += MeasureText(p, 1, 0);
      DrawPieces(left + keyWidth - 2 - width, top + 6, figure, ink);
    } else if (on) {
      DrawText(left + keyWidth - 10, top + 6, "-", White, NearBlack);
    }
  }
  // The legend: each step's swatch and the share it starts at.
  const int legendTop = y + HEAT_LEGEND_Y;
  for (int step = 0; step < HEAT_STEPS; ++step) {
    int rgb[3];
    HeatRgb(step, rgb);
    const int left = x + HEAT_LEGEND_X + step * HEAT_LEGEND_PITCH;
    DrawRect(left, legendTop, left + HEAT_LEGEND_SWATCH,
             legendTop + HEAT_LEGEND_HEIGHT, frame, 1);
    DrawRect(left + 1, legendTop + 1, left + HEAT_LEGEND_SWATCH - 1,
             legendTop + HEAT_LEGEND_HEIGHT - 1,
             MakeColor(rgb[0], rgb[1], rgb[2]), 1);
    char floor[16];
    if (step + 1 < HEAT_STEPS) {
      std::snprintf(floor, sizeof floor, "%d-%d", kHeatFloors[step],
                    kHeatFloors[step + 1] - 1);
    } else {
      std::snprintf(floor, sizeof floor, "%d", kHeatFloors[step]);
    }
    DrawPieces(left + HEAT_LEGEND_SWATCH + 3, legendTop - 1, floor, White);
  }
}
