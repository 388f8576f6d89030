// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/core_state.h"

#include <cstring>

#include "core/frame_count.h"
#include "core/keys.h"
#include "core/palette.h"
#include "core/scene.h"

std::uint32_t FrameCount;

void ResetCoreState() {
  std::memset(KeysNow, 0, sizeof KeysNow);
  // Cleared with KeysNow, so a key already down at the next read counts as newly pressed.
  std::memset(KeysPrev, 0, sizeof KeysPrev);
  FrameCount = 0;
  Scene = SCENE_TITLE;
  TitleMusicStarted = false;
  // Colour values come from MakeColor, so InitPalette has to run after this before these are drawn
  // with.
  White = Orange = Yellow = Green = Blue = NearBlack = 0;
}

void WriteFrameAndScene(JsonWriter& json) {
  json.Int("FrameCount", FrameCount);
  json.Int("Scene", Scene);
}

void WriteTitleMusicFlag(JsonWriter& json) {
  json.Bool("TitleMusicStarted", TitleMusicStarted);
}
