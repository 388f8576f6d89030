// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/battle.h"
#include "platform/platform.h"

// Chooses plain or faded drawing from ReduceMotion at each call, so a change shows with the next
// effect drawn.
void DrawEffect(int x, int y, int image) {
  if (ReduceMotion == 0) {
    DrawImage(x, y, image, 1);
    return;
  }
  DrawImageFaded(x, y, image, SOFT_EFFECT_OPACITY);
}
