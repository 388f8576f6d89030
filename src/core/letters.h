// SPDX-License-Identifier: GPL-3.0-or-later
// The 26 letters the player types: what is shown, the key that strikes it,
// and which of them each stage trains. Everything that names a letter key
// (the scenes, the keys file, the title's help lines, the built-in player,
// `sorvelin --layout-table` for scripts) reads this one table.
#pragma once

struct Letter {
  char Text[2];
  int Code;  // DirectInput scan code
};

// The table on a US keyboard. Keys files name key positions by it, so a
// recording replays on any layout.
inline constexpr Letter UsLetters[26] = {
    {"Q", 0x10}, {"W", 0x11}, {"E", 0x12}, {"A", 0x1E}, {"S", 0x1F},
    {"D", 0x20}, {"Z", 0x2C}, {"X", 0x2D}, {"C", 0x2E}, {"U", 0x16},
    {"I", 0x17}, {"O", 0x18}, {"P", 0x19}, {"J", 0x24}, {"K", 0x25},
    {"L", 0x26}, {"M", 0x32}, {"R", 0x13}, {"T", 0x14}, {"Y", 0x15},
    {"F", 0x21}, {"G", 0x22}, {"H", 0x23}, {"V", 0x2F}, {"B", 0x30},
    {"N", 0x31},
};

// In the order the stages take them: each stage trains a run of the table.
// The labels and keys are the keyboard layout's (UseLayoutLetters); at start
// they are a US keyboard's.
extern Letter Letters[26];

// Labels and keys of the 26 entries for the layout in force; indexes, stage
// ranges and draws stay. Takes effect from the next read of the table.
void UseLayoutLetters(const char labels[26], const int codes[26]);

// True while the table is a US keyboard's, entry for entry.
bool LettersAreUs();

// An inclusive range of table indices.
struct LetterRange {
  int First;
  int Last;
};

inline constexpr LetterRange StageLetters[4] = {
    {0, 8}, {9, 16}, {17, 25}, {0, 25}};

// The position of letter 'A'..'Z' (either case) on a US keyboard, as keys
// files name it, or -1.
constexpr int LetterCode(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Letter& letter : UsLetters) {
    if (letter.Text[0] == c) return letter.Code;
  }
  return -1;
}

// The letter a US keyboard has at this position ('A'..'Z'), or 0.
constexpr char LetterOfCode(int code) {
  for (const Letter& letter : UsLetters) {
    if (letter.Code == code) return letter.Text[0];
  }
  return 0;
}

// "[Q][W][E]...": the keys of a stage, as the title's help line shows them.
struct LetterKeysLine {
  char Text[3 * 26 + 1];
  int Length;
};

inline LetterKeysLine MakeLetterKeysLine(const LetterRange& range) {
  LetterKeysLine line{};
  for (int i = range.First; i <= range.Last; ++i) {
    line.Text[line.Length++] = '[';
    line.Text[line.Length++] = Letters[i].Text[0];
    line.Text[line.Length++] = ']';
  }
  line.Text[line.Length] = '\0';
  return line;
}
