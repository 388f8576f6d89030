// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard as a heatmap of accuracy, shared by the panel and the records
// screen: the keys in the layout's own rows (the table the stage's keyboard
// picture draws from), labelled with the layout's letters.
#pragma once

// The colour steps of the heatmap, darkest (least accurate) first: a
// colour-blind-safe ramp (cividis), light enough apart that neighbours stay
// apart under every common colour-vision deficiency, and every key carries
// its figure too. A step holds the shares from its floor (in percent) up to
// the next step's.
constexpr int HEAT_STEPS = 6;
extern const int kHeatFloors[HEAT_STEPS];
// The step of a shown percentage (0-100).
int HeatStep(int percent);
// Red, green and blue of a step.
void HeatRgb(int step, int rgb[3]);

// The share of right presses as the panel shows it: rounded to the nearest
// at `decimals` places, as the headline's accuracy is, but never shown as
// 100 while any press was wrong.
double ShownPercent(long long right, long long presses, int decimals);

// Keys of the letter rows at (x, y): each lit letter tinted by the share of
// its presses that were right and carrying that share in percent, letters
// never tried show "-", unlit ones are dim; then the steps' legend.
void DrawLetterHeatmap(int x, int y, const long long* correct,
                       const long long* missed, const bool* lit);

// Width and height the heatmap covers, its legend included, and where the
// legend's swatches are (from the heatmap's corner): step i's swatch spans
// x HEAT_LEGEND_X + i * HEAT_LEGEND_PITCH to HEAT_LEGEND_SWATCH more, y
// HEAT_LEGEND_Y to HEAT_LEGEND_Y + HEAT_LEGEND_HEIGHT.
constexpr int HEATMAP_WIDTH = 388;
constexpr int HEAT_LEGEND_Y = 98;
constexpr int HEAT_LEGEND_HEIGHT = 14;
constexpr int HEAT_LEGEND_X = 4;
constexpr int HEAT_LEGEND_PITCH = 64;
constexpr int HEAT_LEGEND_SWATCH = 18;
constexpr int HEATMAP_HEIGHT = HEAT_LEGEND_Y + HEAT_LEGEND_HEIGHT;
