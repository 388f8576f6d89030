#include "core/texts.h"

const char* GameText(int id) {
  if (id < 0 || id >= TEXT_COUNT) return "";
  return kJapaneseTexts[id].Bytes;
}

int GameTextLength(int id) {
  if (id < 0 || id >= TEXT_COUNT) return 0;
  return kJapaneseTexts[id].Length;
}
