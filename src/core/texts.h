// SPDX-License-Identifier: GPL-3.0-or-later
// Every text the game shows, looked up by id, in the language chosen at
// start. The texts themselves are in core/texts.txt, readable; the build
// makes their Shift-JIS bytes, which is what the platform draws and measures.
#pragma once

#include "core/text_catalogue.h"

enum TextLanguage { LANGUAGE_JAPANESE, LANGUAGE_ENGLISH };

// Chosen once before the game starts; Japanese unless told otherwise.
void SetTextLanguage(TextLanguage language);
TextLanguage CurrentTextLanguage();

// The text's CP932 bytes, NUL-terminated, and their count (the length the
// platform's measuring calls take).
const char* GameText(int id);
int GameTextLength(int id);

// The same in a named language, for what must show both (the tests).
const TextBytes& TextIn(TextLanguage language, int id);
