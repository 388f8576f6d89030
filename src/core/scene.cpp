// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scene.h"

#include "platform/platform.h"

int Scene = SCENE_TITLE;
bool TitleMusicStarted;

namespace {

constexpr char kTitleTune[] = "./Material/BGM/maoudamashii-neorock02.mp3";

// The first stage marches to the title's tune.
const char* const kMarchTunes[4] = {
    kTitleTune,
    "./Material/BGM/maoudamashii-neorock12.mp3",
    "./Material/BGM/maoudamashii-neorock05.mp3",
    "./Material/BGM/maoudamashii-neorock14.mp3",
};

}  // namespace

const char* SceneTune(int scene, int stage) {
  switch (scene) {
    case SCENE_TITLE:
      return kTitleTune;
    case SCENE_MARCH:
      return stage >= 0 && stage < 4 ? kMarchTunes[stage] : nullptr;
    case SCENE_BOSS:
      return "./Material/BGM/maoudamashii-neorock09.mp3";
    case SCENE_ENDING:
      return "./Material/BGM/maoudamashii-piano05.mp3";
    default:
      return nullptr;
  }
}

void ChangeScene(int scene, int music, int stage) {
  // The title starts its tune again when it is next shown after a stage,
  // whichever way the stage was left.
  if (scene == SCENE_MARCH) TitleMusicStarted = false;
  Scene = scene;
  if (music == MUSIC_KEEP) return;
  StopMusicFile();
  const char* tune = SceneTune(scene, stage);
  if (music == MUSIC_START && tune != nullptr) PlayMusicFile(tune, 3);
}

void ReturnToTitle() { ChangeScene(SCENE_TITLE, MUSIC_START); }
