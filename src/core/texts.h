// Every text the game shows, looked up by id. The texts themselves are in
// core/texts.txt, readable; the build makes their Shift-JIS bytes, which is
// what the platform draws and measures. A second language would be another
// column there and another table beside kJapaneseTexts.
#pragma once

#include "core/text_catalogue.h"

// The text's CP932 bytes, NUL-terminated, and their count (the length the
// platform's measuring calls take).
const char* GameText(int id);
int GameTextLength(int id);
