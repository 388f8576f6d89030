// SPDX-License-Identifier: GPL-3.0-or-later
// The six colours every screen draws with, made once the library is up.
#pragma once

extern int White, Orange, Yellow, Green, Blue, NearBlack;

void InitPalette();
