// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/letters.h"

// A US keyboard's until a layout is applied.
Letter Letters[26] = {
    UsLetters[0],  UsLetters[1],  UsLetters[2],  UsLetters[3],  UsLetters[4],
    UsLetters[5],  UsLetters[6],  UsLetters[7],  UsLetters[8],  UsLetters[9],
    UsLetters[10], UsLetters[11], UsLetters[12], UsLetters[13], UsLetters[14],
    UsLetters[15], UsLetters[16], UsLetters[17], UsLetters[18], UsLetters[19],
    UsLetters[20], UsLetters[21], UsLetters[22], UsLetters[23], UsLetters[24],
    UsLetters[25]};

void UseLayoutLetters(const char labels[26], const int codes[26]) {
  for (int i = 0; i < 26; ++i) {
    Letters[i].Text[0] = labels[i];
    // Text is drawn as a C string, so the terminator is written along with the label.
    Letters[i].Text[1] = '\0';
    Letters[i].Code = codes[i];
  }
}

// Label and key must both match. The built-in "uk" layout passes, since only its punctuation
// differs; "fr" fails at entry 0, where 0x10 is labelled A instead of Q.
bool LettersAreUs() {
  for (int i = 0; i < 26; ++i) {
    if (Letters[i].Text[0] != UsLetters[i].Text[0] ||
        Letters[i].Code != UsLetters[i].Code) {
      return false;
    }
  }
  return true;
}
