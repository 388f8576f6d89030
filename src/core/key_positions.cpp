// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key_positions.h"

#include "core/letters.h"

const KeyPosition kKeyPositions[KEY_POSITION_COUNT] = {
    {0x10, 0, 0},  {0x11, 0, 1},  {0x12, 0, 2},  {0x13, 0, 3},  {0x14, 0, 4},
    {0x15, 0, 5},  {0x16, 0, 6},  {0x17, 0, 7},  {0x18, 0, 8},  {0x19, 0, 9},
    {0x1A, 0, 10}, {0x1B, 0, 11}, {0x0C, 0, 12}, {0x0D, 0, 13}, {0x29, 0, 14},
    {0x1E, 1, 0},  {0x1F, 1, 1},  {0x20, 1, 2},  {0x21, 1, 3},  {0x22, 1, 4},
    {0x23, 1, 5},  {0x24, 1, 6},  {0x25, 1, 7},  {0x26, 1, 8},  {0x27, 1, 9},
    {0x28, 1, 10}, {0x2B, 1, 11}, {0x56, 2, -1}, {0x2C, 2, 0},  {0x2D, 2, 1},
    {0x2E, 2, 2},  {0x2F, 2, 3},  {0x30, 2, 4},  {0x31, 2, 5},  {0x32, 2, 6},
    {0x33, 2, 7},  {0x34, 2, 8},  {0x35, 2, 9},
};

// A linear search: each code stands in the table once, so the first match is the only one.
const KeyPosition* FindKeyPosition(int code) {
  for (const KeyPosition& key : kKeyPositions) {
    if (key.Code == code) return &key;
  }
  return nullptr;
}

int FingerOfColumn(int column) {
  // Each index finger takes two columns: 3 and 4 go to finger 3, 5 and 6 to finger 4.
  constexpr int kFingers[10] = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7};
  // Column -1, the key left of Z, falls to the left little finger.
  if (column < 0) return 0;
  return column < 10 ? kFingers[column] : 7;
}

// Only the column counts, not the row: 0x30 sits at row 2, column 4, which gives finger 3.
int FingerOfCode(int code) {
  const KeyPosition* key = FindKeyPosition(code);
  return key != nullptr ? FingerOfColumn(key->Column) : -1;
}

bool KeyShown(int code) {
  // Letters is read on each call, so a newly applied layout shows at once.
  for (const Letter& letter : Letters) {
    if (letter.Code == code) return true;
  }
  const bool usLetter = (code >= 0x10 && code <= 0x19) ||
                        (code >= 0x1E && code <= 0x26) ||
                        (code >= 0x2C && code <= 0x32);
  return usLetter;
}
