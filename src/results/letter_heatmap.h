// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard as a heatmap of accuracy, shared by the panel and the records
// screen.
#pragma once

// Keys of the three letter rows at (x, y): each lit letter tinted by the
// share of its presses that were right and carrying that share in percent,
// so it reads without colour too; letters never tried show "-", unlit ones
// are dim.
void DrawLetterHeatmap(int x, int y, const long long* correct,
                       const long long* missed, const bool* lit);

// Width and height the heatmap covers.
constexpr int HEATMAP_WIDTH = 388;
constexpr int HEATMAP_HEIGHT = 92;
