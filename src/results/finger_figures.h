// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of the eight fingers and two hands, drawn in the colours the
// stage's keyboard gives each finger: shared by the panel and the records.
#pragma once

#include "results/results.h"

// "96" (rounded as the heatmap's keys) or "--" with no presses; "0.38" or
// "--" for frames (-1: none).
void FormatShare(long long right, long long wrong, char* out, int size);
void FormatSeconds(double frames, char* out, int size);

// A row of eight cells from (x, y), FINGER_CELL_PITCH apart: the finger's
// colour, its accuracy in percent and its median time in reach in seconds
// on the line below.
constexpr int FINGER_CELL_PITCH = 48;
void DrawFingerRow(int x, int y, const long long* right, const long long* wrong,
                   const double* median);

// The colour swatch of a finger, as its key caps are on the stage keyboard.
void DrawFingerSwatch(int x1, int y1, int x2, int y2, int finger);
