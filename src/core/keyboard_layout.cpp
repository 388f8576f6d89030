// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/keyboard_layout.h"

#include <cstring>
#include <iterator>

#include "core/letters.h"

const std::uint8_t kSpareLetterPositions[12] = {
    0x0C, 0x0D, 0x1A, 0x1B, 0x27, 0x28, 0x29, 0x2B, 0x33, 0x34, 0x35, 0x56};

KeyboardLayout LayoutInForce;
char LayoutNameInForce[16] = "us";

char32_t KeyLabel(int code) {
  if (code < 0 || code > 255) return 0;
  const char32_t c = LayoutInForce.Typed[code];
  if (c >= U'a' && c <= U'z') return c - U'a' + U'A';
  // Latin-1 lower case letters (a grave to thorn, not the division sign).
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  return c;
}

const char* const kKeyboardLayoutNames[6] = {"us",     "fr",      "de",
                                             "dvorak", "colemak", "uk"};

int KeyboardLayoutIndex(const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < static_cast<int>(std::size(kKeyboardLayoutNames)); ++i) {
    if (std::strcmp(name, kKeyboardLayoutNames[i]) == 0) return i;
  }
  return -1;
}

namespace {

// A layout as its four rows of unshifted characters, left to right:
// ` 1-0 - =  |  the Q row with [ ]  |  the A row with ; ' and the key left of
// Return  |  the ISO key beside left Shift, then the Z row with , . /
struct LayoutRows {
  const char32_t* digits;  // 13 keys
  const char32_t* top;     // 12 keys
  const char32_t* home;    // 12 keys
  const char32_t* bottom;  // 11 keys
};

// In the order of kKeyboardLayoutNames.
constexpr LayoutRows kLayouts[std::size(kKeyboardLayoutNames)] = {
    {U"`1234567890-=", U"qwertyuiop[]", U"asdfghjkl;'\\", U"<zxcvbnm,./"},
    {U"\u00b2&\u00e9\"'(-\u00e8_\u00e7\u00e0)=", U"azertyuiop^$",
     U"qsdfghjklm\u00f9*", U"<wxcvbn,;:!"},
    {U"^1234567890\u00df\u00b4", U"qwertzuiop\u00fc+",
     U"asdfghjkl\u00f6\u00e4#", U"<yxcvbnm,.-"},
    {U"`1234567890[]", U"',.pyfgcrl/=", U"aoeuidhtns-\\", U"<;qjkxbmwvz"},
    {U"`1234567890-=", U"qwfpgjluy;[]", U"arstdhneio'\\", U"<zxcvbkm,./"},
    {U"`1234567890-=", U"qwertyuiop[]", U"asdfghjkl;'#", U"\\zxcvbnm,./"},
};

void PlaceRow(KeyboardLayout& layout, const int* codes, int count,
              const char32_t* row) {
  for (int i = 0; i < count && row[i] != 0; ++i)
    layout.Typed[codes[i]] = row[i];
}

// 'A'..'Z' for a letter typed in either case, 0 for anything else.
char LetterOf(char32_t c) {
  if (c >= U'a' && c <= U'z') return static_cast<char>('A' + (c - U'a'));
  if (c >= U'A' && c <= U'Z') return static_cast<char>(c);
  return 0;
}

}  // namespace

bool BuiltInKeyboardLayout(const char* name, KeyboardLayout& layout) {
  static constexpr int kDigits[13] = {0x29, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                      0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D};
  static constexpr int kTop[12] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15,
                                   0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B};
  static constexpr int kHome[12] = {0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23,
                                    0x24, 0x25, 0x26, 0x27, 0x28, 0x2B};
  static constexpr int kBottom[11] = {0x56, 0x2C, 0x2D, 0x2E, 0x2F, 0x30,
                                      0x31, 0x32, 0x33, 0x34, 0x35};
  const int index = KeyboardLayoutIndex(name);
  if (index < 0) return false;
  const LayoutRows& rows = kLayouts[index];
  for (char32_t& c : layout.Typed) c = 0;
  PlaceRow(layout, kDigits, 13, rows.digits);
  PlaceRow(layout, kTop, 12, rows.top);
  PlaceRow(layout, kHome, 12, rows.home);
  PlaceRow(layout, kBottom, 11, rows.bottom);
  layout.Typed[0x39] = U' ';
  return true;
}

bool LayoutLetters(const KeyboardLayout& layout, LayoutLetter out[26]) {
  LayoutLetter result[26];
  bool typed[26] = {};
  for (int i = 0; i < 26; ++i) {
    const int code = UsLetters[i].Code;
    char letter = LetterOf(layout.Typed[code]);
    // A letter typed on two of the positions labels only the first; the
    // second is left for a letter that moved.
    if (letter != 0 && typed[letter - 'A']) letter = 0;
    result[i] = {letter, code};
    if (letter != 0) typed[letter - 'A'] = true;
  }
  // Letters that moved off the 26 positions, in the order their keys come.
  int next = 0;
  for (std::uint8_t code : kSpareLetterPositions) {
    const char letter = LetterOf(layout.Typed[code]);
    if (letter == 0 || typed[letter - 'A']) continue;
    while (next < 26 && result[next].Label != 0) ++next;
    if (next == 26) break;
    typed[letter - 'A'] = true;
    result[next] = {letter, code};
  }
  for (int i = 0; i < 26; ++i) {
    if (!typed[i] || result[i].Label == 0) {
      for (int k = 0; k < 26; ++k)
        out[k] = {UsLetters[k].Text[0], UsLetters[k].Code};
      return false;
    }
  }
  for (int k = 0; k < 26; ++k) out[k] = result[k];
  return true;
}

void ApplyLayoutLetters(const LayoutLetter letters[26]) {
  char labels[26];
  int codes[26];
  for (int i = 0; i < 26; ++i) {
    labels[i] = letters[i].Label;
    codes[i] = letters[i].Code;
  }
  UseLayoutLetters(labels, codes);
}
