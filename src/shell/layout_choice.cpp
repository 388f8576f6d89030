// SPDX-License-Identifier: GPL-3.0-or-later
// Which keyboard layout labels the letters: one named on the command line
// (or in the settings file), else the system's when the game has a window,
// else a US keyboard's, so headless runs and replays never depend on the
// machine they run on.
#include <cstdio>
#include <cstring>

#include "core/keyboard_layout.h"
#include "core/letters.h"
#include "platform/platform.h"
#include "replay/keys_script.h"
#include "replay/replay.h"
#include "shell/shell.h"

namespace {

const char* gNamedLayout = nullptr;  // one of kKeyboardLayoutNames, or null
bool gAskSystem = false;
unsigned gChangesSeen = 0;
bool gToldNotLatin = false;
char gInForce[80];

// The built-in layout with the same letter table, for the record's note.
const char* BuiltInWithLetters(const LayoutLetter letters[26]) {
  for (const char* name : kKeyboardLayoutNames) {
    KeyboardLayout layout;
    LayoutLetter built[26];
    BuiltInKeyboardLayout(name, layout);
    LayoutLetters(layout, built);
    bool same = true;
    for (int i = 0; i < 26 && same; ++i) {
      same = built[i].Label == letters[i].Label &&
             built[i].Code == letters[i].Code;
    }
    if (same) return name;
  }
  return nullptr;
}

}  // namespace

bool ChooseKeyboardLayout(const char* name, bool askSystem) {
  gNamedLayout = nullptr;
  gAskSystem = askSystem;
  if (name == nullptr) return true;
  const int index = KeyboardLayoutIndex(name);
  if (index >= 0) gNamedLayout = kKeyboardLayoutNames[index];
  return gNamedLayout != nullptr;
}

void ApplyKeyboardLayout() {
  KeyboardLayout layout;
  bool fromSystem = false;
  if (gNamedLayout != nullptr) {
    BuiltInKeyboardLayout(gNamedLayout, layout);
  } else if (gAskSystem && ReadKeyboardLayout(layout.Typed)) {
    fromSystem = true;
  } else {
    BuiltInKeyboardLayout("us", layout);
  }
  LayoutLetter letters[26];
  if (!LayoutLetters(layout, letters)) {
    if (!gToldNotLatin) {
      std::fputs(
          "sorvelin: the keyboard layout does not type the 26 Latin letters; "
          "the letters are those of a US keyboard\n",
          stderr);
      gToldNotLatin = true;
    }
    BuiltInKeyboardLayout("us", layout);
  }
  LayoutInForce = layout;
  ApplyLayoutLetters(letters);

  // A keys file names positions: a run replays alike only with the same
  // letter table, so the recording says which one was in force.
  const char* same = BuiltInWithLetters(letters);
  // The history files each attempt under the layout it was typed on.
  std::snprintf(LayoutNameInForce, sizeof LayoutNameInForce, "%s",
                !fromSystem       ? (gNamedLayout ? gNamedLayout : "us")
                : same != nullptr ? same
                                  : "system");
  char note[80];
  if (!fromSystem) {
    std::snprintf(note, sizeof note, "layout %s",
                  gNamedLayout ? gNamedLayout : "us");
  } else if (same != nullptr) {
    std::snprintf(note, sizeof note,
                  "layout from the system, letters as --layout %s", same);
  } else {
    char labels[27] = {};
    for (int i = 0; i < 26; ++i) labels[i] = letters[i].Label;
    std::snprintf(note, sizeof note, "layout from the system: %s", labels);
  }
  if (std::strcmp(note, gInForce) != 0) {
    NoteInRecord(note);
    std::snprintf(gInForce, sizeof gInForce, "%s", note);
  }
}

void FollowKeyboardLayout() {
  if (gNamedLayout != nullptr || !gAskSystem) return;
  const unsigned changes = KeyboardLayoutChanges();
  if (changes == gChangesSeen) return;
  gChangesSeen = changes;
  ApplyKeyboardLayout();
}

void PrintLayoutTable(std::FILE* out) {
  for (int i = 0; i < 26; ++i) {
    char name[8];
    KeyScriptName(static_cast<unsigned char>(Letters[i].Code), name);
    std::fprintf(out, "%d %s %s\n", i, Letters[i].Text, name);
  }
}

void ResetLayoutChoice() {
  gNamedLayout = nullptr;
  gAskSystem = false;
  gChangesSeen = 0;
  gToldNotLatin = false;
  gInForce[0] = '\0';
  KeyboardLayout us;
  BuiltInKeyboardLayout("us", us);
  LayoutLetter letters[26];
  LayoutLetters(us, letters);
  ApplyLayoutLetters(letters);
  LayoutInForce = KeyboardLayout{};
  std::snprintf(LayoutNameInForce, sizeof LayoutNameInForce, "us");
}
