// SPDX-License-Identifier: GPL-3.0-or-later
// What the audio device's files share: the mixer of effects the device
// pulls from, the sound log, the WAV reader and the end of the music.
#pragma once

#include <string>
#include <vector>

#include "platform/sdl/sdl_audio_mixer.h"

namespace sorvelin_sdl {

// The effects' mixer, run on the device's thread after SDL_mixer's music
// (sdl_audio.cpp).
extern EffectMixer gMixer;
// A command for the mixing thread; false (and nothing sent) when its queue
// is full.
bool Send(const MixCommand& c);
// A line of the sound log, at the frame the device has mixed to.
void LogSound(const char* what, const char* file = nullptr);

// sdl_wave_file.cpp: the file's bytes, checked, into bytes; false with one
// line said when it is refused.
bool ReadWave(const std::string& file, const char* path,
              std::vector<unsigned char>& bytes);

// sdl_music.cpp: every tune stopped and freed at once, as the game ends.
void FreeMusic();

}  // namespace sorvelin_sdl
