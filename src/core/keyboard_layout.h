// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard layouts: which character each key position types, and how the
// 26 entries of the letter table are labelled and keyed on a layout.
//
// The game trains by finger position (each stage is a group of keys under
// one hand), so an entry keeps its index, its stage and its random draws on
// every layout; only the letter it shows and the key that strikes it follow
// what the player's keyboard types. Positions are DirectInput scan codes.
#pragma once

#include <cstdint>

// The character a position types without modifiers, as a Unicode code point
// (letters in lower case); 0 where the position types nothing printable.
struct KeyboardLayout {
  char32_t Typed[256];
};

struct LayoutLetter {
  char Label;  // 'A'..'Z'
  int Code;    // the position that types it
};

// The layouts a run can name (--layout), in order, for messages and help
// texts.
extern const char* const kKeyboardLayoutNames[6];
// A name's index there; -1 for any other name (or none).
int KeyboardLayoutIndex(const char* name);

// The built-in layout of that name. False, with the layout untouched, for
// any other name.
bool BuiltInKeyboardLayout(const char* name, KeyboardLayout& layout);

// Labels and keys of the 26 entries on `layout`:
//  1. an entry whose US position types a letter is labelled with it, keyed
//     on that position;
//  2. letters no one of those positions types are looked for, in scan-code
//     order, on the rest of the main block (the punctuation keys of the
//     letter rows and the ISO key beside left Shift), and handed in that
//     order to the entries whose position types no letter, in index order.
// Every layout is measured against UsLetters (core/letters.h). A layout
// that does not type all 26 letters there (Cyrillic, Greek, ...) leaves
// the US table in `out` and returns false.
bool LayoutLetters(const KeyboardLayout& layout, LayoutLetter out[26]);

// The letter table labelled and keyed as `letters` say (UseLayoutLetters).
void ApplyLayoutLetters(const LayoutLetter letters[26]);

// The positions rule 2 looks at, in scan-code order.
extern const std::uint8_t kSpareLetterPositions[12];

// What the keys type on the layout in force, for the labels the game draws
// beside the letter table's (the keyboard picture, the menu keys). All 0
// until a layout other than the letters of a US keyboard is applied.
extern KeyboardLayout LayoutInForce;
// Its name as the typing history records it: a built-in name, or "system"
// for a system layout whose letters are those of none of them; "us" until
// a layout is applied.
extern char LayoutNameInForce[16];

// The label a key shows on the layout in force: its letter in upper case,
// else what it types; 0 for a key that types nothing printable.
char32_t KeyLabel(int code);
