// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/keys.h"

unsigned char KeysNow[256];
unsigned char KeysPrev[256];

void MarkKeyEdges() {
  for (int i = 0; i < 256; ++i) {
    if (KeysPrev[i] == 0 && KeysNow[i] == 1) KeysNow[i] = 2;
    // Stores the marked 2 as well, so a held key's next 1 stays 1.
    KeysPrev[i] = KeysNow[i];
  }
}
