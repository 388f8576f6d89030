// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/texts.h"

namespace {

TextLanguage Language = LANGUAGE_JAPANESE;

// TextIn returns a reference to this, so it needs static storage.
constexpr TextBytes kNoText = {"", 0};

}  // namespace

void SetTextLanguage(TextLanguage language) {
  // Any value but LANGUAGE_ENGLISH is stored as Japanese.
  Language =
      language == LANGUAGE_ENGLISH ? LANGUAGE_ENGLISH : LANGUAGE_JAPANESE;
}

TextLanguage CurrentTextLanguage() { return Language; }

const TextBytes& TextIn(TextLanguage language, int id) {
  // TEXT_COUNT itself is already one past the last id; without this check the tables would be read
  // out of bounds.
  if (id < 0 || id >= TEXT_COUNT) return kNoText;
  return language == LANGUAGE_ENGLISH ? kEnglishTexts[id] : kJapaneseTexts[id];
}

const char* GameText(int id) { return TextIn(Language, id).Bytes; }

int GameTextLength(int id) { return TextIn(Language, id).Length; }
