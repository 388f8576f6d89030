// SPDX-License-Identifier: GPL-3.0-or-later
// Which scene runs, and the one procedure through which it changes, with the
// tune each scene plays.
#pragma once

constexpr int SCENE_EXIT = 0;
constexpr int SCENE_TITLE = 1;
constexpr int SCENE_MARCH = 2;
constexpr int SCENE_BOSS = 3;
constexpr int SCENE_ENDING = 4;

extern int Scene;
// Whether this visit to the title has started the title tune (and set the
// default font type); leaving for a stage clears it.
extern bool TitleMusicStarted;

// What a scene change does to the music.
constexpr int MUSIC_KEEP = 0;   // what plays goes on playing
constexpr int MUSIC_STOP = 1;   // silence; the next scene starts its own
constexpr int MUSIC_START = 2;  // stop, then play the new scene's tune

// The tune a scene plays; a stage's march has one per stage.
const char* SceneTune(int scene, int stage);

// Every scene change goes through here. stage picks the march's tune.
void ChangeScene(int scene, int music, int stage = 0);

// ESC from any scene: straight back to the title and its tune.
void ReturnToTitle();
