// SPDX-License-Identifier: GPL-3.0-or-later
// The letter table on each keyboard layout: labels follow what the keys
// type, positions (and so stages and draws) stay.
#include "core/keyboard_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/letters.h"

namespace {

struct MovedKey {
  int entry;
  int code;
};

// The labels of the table as it stands on a US keyboard.
std::string UsLabels() {
  std::string labels;
  for (const Letter& letter : UsLetters) labels += letter.Text[0];
  return labels;
}

struct LayoutCase {
  const char* layout;
  std::string labels;           // the 26 labels in the table's index order
  std::vector<MovedKey> moved;  // entries keyed off their US position
};

// Shown by its name: printed as bytes, the case's pointers would make the
// test's name differ in every build.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.layout; }

class BuiltInLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BuiltInLayouts, LabelEveryEntryAsTheKeyboardTypesIt) {
  const LayoutCase& c = GetParam();
  KeyboardLayout layout;
  ASSERT_TRUE(BuiltInKeyboardLayout(c.layout, layout));
  LayoutLetter letters[26];
  ASSERT_TRUE(LayoutLetters(layout, letters));
  std::string labels;
  for (const LayoutLetter& l : letters) labels += l.Label;
  EXPECT_EQ(labels, c.labels);
  for (int i = 0; i < 26; ++i) {
    int expected = UsLetters[i].Code;
    for (const MovedKey& m : c.moved) {
      if (m.entry == i) expected = m.code;
    }
    EXPECT_EQ(letters[i].Code, expected) << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BuiltInLayouts,
    ::testing::Values(
        LayoutCase{"us", UsLabels(), {}}, LayoutCase{"uk", UsLabels(), {}},
        // A<->Q and Z<->W swap labels; M has left the bottom row for the
        // key right of L.
        LayoutCase{"fr", "AZEQSDWXCUIOPJKLMRTYFGHVBN", {{16, 0x27}}},
        LayoutCase{"de", "QWEASDYXCUIOPJKLMRTZFGHVBN", {}},
        // The four positions typing ' , . ; take S W V Z from ; , . /
        LayoutCase{"dvorak",
                   "SWVAOEZQJGCRLHTNMPYFUIDKXB",
                   {{0, 0x27}, {1, 0x33}, {2, 0x34}, {6, 0x35}}},
        LayoutCase{"colemak", "QWFARSZXCLUYONEIMPGJTDHVBK", {{12, 0x27}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
      return std::string(info.param.layout);
    });

TEST(KeyboardLayouts, OnlyTheSixNamesAreBuiltIn) {
  KeyboardLayout layout;
  int index = 0;
  for (const char* name : kKeyboardLayoutNames) {
    EXPECT_TRUE(BuiltInKeyboardLayout(name, layout)) << name;
    EXPECT_EQ(KeyboardLayoutIndex(name), index++) << name;
  }
  layout.Typed[0x10] = U'?';
  for (const char* name : {"", "US", "azerty", "ru", "us "}) {
    EXPECT_FALSE(BuiltInKeyboardLayout(name, layout)) << name;
    EXPECT_EQ(KeyboardLayoutIndex(name), -1) << name;
  }
  EXPECT_FALSE(BuiltInKeyboardLayout(nullptr, layout));
  EXPECT_EQ(KeyboardLayoutIndex(nullptr), -1);
  EXPECT_EQ(layout.Typed[0x10], U'?');
}

// Made-up layouts: US with changes at a few positions.
KeyboardLayout UsWith(std::vector<std::pair<int, char32_t>> changes) {
  KeyboardLayout layout;
  BuiltInKeyboardLayout("us", layout);
  for (auto [code, c] : changes) layout.Typed[code] = c;
  return layout;
}

TEST(KeyboardLayouts, ALayoutWithoutAllLatinLettersKeepsTheUsTable) {
  // Russian: every letter position types a Cyrillic letter.
  const char32_t cyrillic[] = U"йцукенгшщзфывапролдячсмить";
  KeyboardLayout russian = UsWith({});
  for (int i = 0; i < 26; ++i) russian.Typed[UsLetters[i].Code] = cyrillic[i];
  KeyboardLayout noM = UsWith({{0x32, U'-'}});

  for (KeyboardLayout* layout : std::vector<KeyboardLayout*>{&russian, &noM}) {
    LayoutLetter letters[26];
    EXPECT_FALSE(LayoutLetters(*layout, letters));
    for (int i = 0; i < 26; ++i) {
      EXPECT_EQ(letters[i].Label, UsLetters[i].Text[0]);
      EXPECT_EQ(letters[i].Code, UsLetters[i].Code);
    }
  }
}

TEST(KeyboardLayouts, AMovedLetterIsTakenFromTheFirstSparePositionOnly) {
  // M typed by both the - key (0x0C) and the ; key (0x27): the lower scan
  // code wins and the other is left alone; upper case counts as a letter.
  const KeyboardLayout layout =
      UsWith({{0x32, U','}, {0x0C, U'M'}, {0x27, U'm'}});
  LayoutLetter letters[26];
  ASSERT_TRUE(LayoutLetters(layout, letters));
  EXPECT_EQ(letters[16].Label, 'M');
  EXPECT_EQ(letters[16].Code, 0x0C);
}

TEST(KeyboardLayouts, ALetterOnASparePositionThatIsAlsoTypedStaysUnused) {
  // Q also on the [ key: nothing moves, nothing is labelled twice.
  const KeyboardLayout layout = UsWith({{0x1A, U'q'}});
  LayoutLetter letters[26];
  ASSERT_TRUE(LayoutLetters(layout, letters));
  for (int i = 0; i < 26; ++i) EXPECT_EQ(letters[i].Code, UsLetters[i].Code);
}

}  // namespace

namespace {

TEST(KeyboardLayouts, ALetterTypedTwiceLabelsOnlyItsFirstPosition) {
  // The W position types q too: W found on [ goes to entry 1.
  LayoutLetter letters[26];
  ASSERT_TRUE(LayoutLetters(UsWith({{0x11, U'q'}, {0x1A, U'w'}}), letters));
  EXPECT_EQ(letters[0].Label, 'Q');
  EXPECT_EQ(letters[0].Code, 0x10);
  EXPECT_EQ(letters[1].Label, 'W');
  EXPECT_EQ(letters[1].Code, 0x1A);
  // With W nowhere, two entries would share Q: the US table instead.
  EXPECT_FALSE(LayoutLetters(UsWith({{0x11, U'q'}}), letters));
  EXPECT_EQ(letters[1].Label, 'W');
  EXPECT_EQ(letters[1].Code, 0x11);
}

}  // namespace
