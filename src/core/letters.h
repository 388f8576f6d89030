// The 26 letters the player types: what is shown, the key that strikes it,
// and which of them each stage trains. Everything that names a letter key
// (the scenes, the keys file, the title's help lines, the built-in player,
// `sorvelin --letters` for scripts) reads this one table.
#pragma once

struct Letter {
  char Text[2];
  int Code;  // DirectInput scan code
};

// In the order the stages take them: each stage trains a run of the table.
inline constexpr Letter Letters[26] = {
    {"Q", 0x10}, {"W", 0x11}, {"E", 0x12}, {"A", 0x1E}, {"S", 0x1F},
    {"D", 0x20}, {"Z", 0x2C}, {"X", 0x2D}, {"C", 0x2E}, {"U", 0x16},
    {"I", 0x17}, {"O", 0x18}, {"P", 0x19}, {"J", 0x24}, {"K", 0x25},
    {"L", 0x26}, {"M", 0x32}, {"R", 0x13}, {"T", 0x14}, {"Y", 0x15},
    {"F", 0x21}, {"G", 0x22}, {"H", 0x23}, {"V", 0x2F}, {"B", 0x30},
    {"N", 0x31},
};

// An inclusive range of table indices.
struct LetterRange {
  int First;
  int Last;
};

inline constexpr LetterRange StageLetters[4] = {
    {0, 8}, {9, 16}, {17, 25}, {0, 25}};

// The scan code of letter 'A'..'Z' (either case), or -1.
constexpr int LetterCode(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Letter& letter : Letters) {
    if (letter.Text[0] == c) return letter.Code;
  }
  return -1;
}

// The letter whose key has this scan code ('A'..'Z'), or 0.
constexpr char LetterOfCode(int code) {
  for (const Letter& letter : Letters) {
    if (letter.Code == code) return letter.Text[0];
  }
  return 0;
}

// "[Q][W][E]...": the keys of a stage, as the title's help line shows them.
struct LetterKeysLine {
  char Text[3 * 26 + 1];
  int Length;
};

constexpr LetterKeysLine MakeLetterKeysLine(const LetterRange& range) {
  LetterKeysLine line{};
  for (int i = range.First; i <= range.Last; ++i) {
    line.Text[line.Length++] = '[';
    line.Text[line.Length++] = Letters[i].Text[0];
    line.Text[line.Length++] = ']';
  }
  line.Text[line.Length] = '\0';
  return line;
}
