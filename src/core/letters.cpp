// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/letters.h"

Letter Letters[26] = {
    {"Q", 0x10}, {"W", 0x11}, {"E", 0x12}, {"A", 0x1E}, {"S", 0x1F},
    {"D", 0x20}, {"Z", 0x2C}, {"X", 0x2D}, {"C", 0x2E}, {"U", 0x16},
    {"I", 0x17}, {"O", 0x18}, {"P", 0x19}, {"J", 0x24}, {"K", 0x25},
    {"L", 0x26}, {"M", 0x32}, {"R", 0x13}, {"T", 0x14}, {"Y", 0x15},
    {"F", 0x21}, {"G", 0x22}, {"H", 0x23}, {"V", 0x2F}, {"B", 0x30},
    {"N", 0x31},
};

void UseLayoutLetters(const char labels[26], const int codes[26]) {
  for (int i = 0; i < 26; ++i) {
    Letters[i].Text[0] = labels[i];
    Letters[i].Text[1] = '\0';
    Letters[i].Code = codes[i];
  }
}

bool LettersAreUs() {
  for (int i = 0; i < 26; ++i) {
    if (Letters[i].Text[0] != UsLetters[i].Text[0] ||
        Letters[i].Code != UsLetters[i].Code) {
      return false;
    }
  }
  return true;
}
