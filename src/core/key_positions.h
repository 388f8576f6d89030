// SPDX-License-Identifier: GPL-3.0-or-later
// Where the keys of the letter rows sit on the keyboard, and which finger
// types each: the one table the stage's keyboard picture and the results'
// heatmaps draw from, so both show a layout's letters in its own rows.
#pragma once

struct KeyPosition {
  int Code;    // DirectInput scan code
  int Row;     // 0 the Q row, 1 the A row, 2 the Z row
  int Column;  // on the US rows, the Q, A and Z keys at column 0
};

// The letter rows and the keys around them where a letter can move, left to
// right. The keys of the number row that could carry a letter (- = `) are
// at the end of the top row: neither picture has a number row.
constexpr int KEY_POSITION_COUNT = 38;
extern const KeyPosition kKeyPositions[KEY_POSITION_COUNT];

// How far each row starts right of the Q row, in pixels at the stage
// picture's key pitch of 29.
constexpr int KEY_ROW_STAGGER[3] = {0, 8, 22};
constexpr int KEY_PICTURE_PITCH = 29;

// Whether the letter rows show this key on the layout in force: the 26 US
// letter positions always, another key only when a letter has moved onto it.
bool KeyShown(int code);

// The position of a scan code in the table, or null.
const KeyPosition* FindKeyPosition(int code);

// Fingers, left little finger 0 to right little finger 7; 0-3 are the left
// hand's.
constexpr int FINGER_COUNT = 8;
constexpr int FIRST_RIGHT_FINGER = 4;
int FingerOfColumn(int column);
// The finger of a key on the letter rows, -1 for any other key.
int FingerOfCode(int code);
