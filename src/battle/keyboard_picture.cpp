// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard under the stage: the letter rows with the stage's keys lit in
// the colour of the finger that types them. On a US keyboard it is the
// stage's ready-made picture; on any other layout the game puts it together
// from a plate and caps without letters and labels every key as the layout
// types it, so what the player reads is what their key says.
#include "assets/assets.h"
#include "battle/battle.h"
#include "core/key_positions.h"
#include "core/keyboard_layout.h"
#include "core/letters.h"
#include "platform/platform.h"

namespace {

constexpr int kPictureX = 227;
constexpr int kPictureY = 320;
constexpr int kPlateWidth = 300;
constexpr int kKeyWidth = 26;
constexpr int kPitchY = 33;

bool Lit(int code, int stage) {
  const LetterRange& range = StageLetters[stage];
  for (int i = range.First; i <= range.Last; ++i) {
    if (Letters[i].Code == code) return true;
  }
  return false;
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
    for (const KeyPosition& key : kKeyPositions) {
      if (!KeyShown(key.Code)) continue;
      const int x = KEY_ROW_STAGGER[key.Row] + key.Column * pitch;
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
  for (const KeyPosition& key : kKeyPositions) {
    if (!KeyShown(key.Code)) continue;
    const bool on = Lit(key.Code, stage);
    const int x =
        kPictureX + left + KEY_ROW_STAGGER[key.Row] + key.Column * pitch;
    const int y = kPictureY + 7 + key.Row * kPitchY;
    DrawImage(x, y, KeyCapImages[on ? 1 + FingerOfColumn(key.Column) : 0], 1);
    const char32_t label = KeyLabel(key.Code);
    if (label == 0 || label == U' ') continue;
    const int width = MeasureCharacterWithFont(label, KeyLabelFont);
    DrawCharacterWithFont(x + (kKeyWidth - (width > 0 ? width : 0)) / 2, y + 4,
                          label, on ? litInk : dimInk, KeyLabelFont, 0);
  }
}
