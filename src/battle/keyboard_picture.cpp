// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard under the stage: the letter rows with the stage's keys lit in
// the colour of the finger that types them. On a US keyboard it is the
// stage's ready-made picture; on any other layout the game puts it together
// from a plate and caps without letters and labels every key as the layout
// types it, so what the player reads is what their key says.
#include "assets/assets.h"
#include "battle/battle.h"
#include "core/keyboard_layout.h"
#include "core/letters.h"
#include "platform/platform.h"

namespace {

constexpr int kPictureX = 227;
constexpr int kPictureY = 320;
constexpr int kPlateWidth = 300;
constexpr int kKeyWidth = 26;
constexpr int kPitchY = 33;
constexpr int kRowOffset[3] = {0, 8, 22};

struct PictureKey {
  int code;
  int row;
  int column;  // on the US rows, the Q, A and Z keys at column 0
};

// The letter rows and the keys around them where a letter can move, left to
// right. The keys of the number row that could carry a letter (- = `) are
// shown at the end of the top row: the picture has no number row.
constexpr PictureKey kKeys[] = {
    {0x10, 0, 0},  {0x11, 0, 1},  {0x12, 0, 2},  {0x13, 0, 3},  {0x14, 0, 4},
    {0x15, 0, 5},  {0x16, 0, 6},  {0x17, 0, 7},  {0x18, 0, 8},  {0x19, 0, 9},
    {0x1A, 0, 10}, {0x1B, 0, 11}, {0x0C, 0, 12}, {0x0D, 0, 13}, {0x29, 0, 14},
    {0x1E, 1, 0},  {0x1F, 1, 1},  {0x20, 1, 2},  {0x21, 1, 3},  {0x22, 1, 4},
    {0x23, 1, 5},  {0x24, 1, 6},  {0x25, 1, 7},  {0x26, 1, 8},  {0x27, 1, 9},
    {0x28, 1, 10}, {0x2B, 1, 11}, {0x56, 2, -1}, {0x2C, 2, 0},  {0x2D, 2, 1},
    {0x2E, 2, 2},  {0x2F, 2, 3},  {0x30, 2, 4},  {0x31, 2, 5},  {0x32, 2, 6},
    {0x33, 2, 7},  {0x34, 2, 8},  {0x35, 2, 9},
};

// A key outside the 26 US letter positions is shown only when a letter has
// moved onto it.
bool Shown(int code) {
  for (const Letter& letter : Letters) {
    if (letter.Code == code) return true;
  }
  const bool usLetter = (code >= 0x10 && code <= 0x19) ||
                        (code >= 0x1E && code <= 0x26) ||
                        (code >= 0x2C && code <= 0x32);
  return usLetter;
}

bool Lit(int code, int stage) {
  const LetterRange& range = StageLetters[stage];
  for (int i = range.First; i <= range.Last; ++i) {
    if (Letters[i].Code == code) return true;
  }
  return false;
}

// Fingers by column, left little finger 0 to right little finger 7.
int Finger(int column) {
  constexpr int kFingers[10] = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7};
  if (column < 0) return 0;
  return column < 10 ? kFingers[column] : 7;
}

}  // namespace

void DrawKeyboardPicture(int stage) {
  if (stage < 0 || stage > 3) return;
  if (LettersAreUs() || KeyboardPlate == -1) {
    DrawImage(kPictureX, kPictureY, KeyboardImages[stage], 1);
    return;
  }
  // Where the US picture puts its keys, unless extra keys would run off the
  // plate; then centred, and closer together if need be.
  int pitch = 29;
  int left = 6;
  for (; pitch > 20; --pitch) {
    int low = 1 << 20;
    int high = -(1 << 20);
    for (const PictureKey& key : kKeys) {
      if (!Shown(key.code)) continue;
      const int x = kRowOffset[key.row] + key.column * pitch;
      if (x < low) low = x;
      if (x + kKeyWidth > high) high = x + kKeyWidth;
    }
    if (pitch == 29 && low == 0 && high <= 288) break;
    left = (kPlateWidth - (high - low)) / 2 - low;
    if (high - low <= kPlateWidth - 4) break;
  }
  DrawImage(kPictureX, kPictureY, KeyboardPlate, 1);
  const int litInk = MakeColor(26, 22, 34);
  const int dimInk = MakeColor(120, 122, 140);
  for (const PictureKey& key : kKeys) {
    if (!Shown(key.code)) continue;
    const bool on = Lit(key.code, stage);
    const int x = kPictureX + left + kRowOffset[key.row] + key.column * pitch;
    const int y = kPictureY + 7 + key.row * kPitchY;
    DrawImage(x, y, KeyCapImages[on ? 1 + Finger(key.column) : 0], 1);
    const char32_t label = KeyLabel(key.code);
    if (label == 0 || label == U' ') continue;
    const int width = MeasureCharacterWithFont(label, KeyLabelFont);
    DrawCharacterWithFont(x + (kKeyWidth - (width > 0 ? width : 0)) / 2, y + 4,
                          label, on ? litInk : dimInk, KeyLabelFont, 0);
  }
}
