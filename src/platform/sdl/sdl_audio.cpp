// SPDX-License-Identifier: GPL-3.0-or-later
// The audio device: music and effects mixed in floats through the limiter,
// and the player's volumes put into the mix. Without a device everything
// still succeeds, silently, so the game runs the same with or without sound.
//
// SORVELIN_SOUND_LOG=FILE (for the audio report) writes, when the game
// ends, where in the device's output each tune was asked for, began to fade
// out, fell silent and began: one line each, "what frame [file]".
#include "platform/sdl/sdl_audio.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/files/file_output.h"
#include "platform/sdl/sdl_audio_limiter.h"
#include "platform/sdl/sdl_audio_mixer.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/testing/platform_testing.h"

namespace sorvelin_sdl {

EffectMixer gMixer;

namespace {

// ALSA reports a missing sound card in eight lines of its own before SDL
// gives up; its messages are muted while the device is opened so that the
// player sees our one line. ALSA is loaded by SDL at run time, so it is
// looked up the same way rather than linked.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int,
                                  const char*, ...);

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void* gAlsa = nullptr;

void MuteAlsa(bool mute) {
#ifdef __EMSCRIPTEN__
  // Web Audio, no ALSA.
  (void)mute;
  return;
#endif
  using SetHandler = int (*)(AlsaErrorHandler);
  if (mute && !gAlsa) gAlsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!gAlsa) return;
  auto set =
      reinterpret_cast<SetHandler>(dlsym(gAlsa, "snd_lib_error_set_handler"));
  if (set) set(mute ? &QuietAlsa : nullptr);
  if (!mute) {
    dlclose(gAlsa);
    gAlsa = nullptr;
  }
}

// Mixed in floats, so that music and effects add up past full scale
// without harm until the limiter brings the sum back under it. SDL_mixer
// decodes the music; the effects are our own voices, mixed after it.
Limiter gLimiter;

bool gLimiterOn = false;

std::string gSoundLogPath, gSoundLog;

void LimitMix(void*, Uint8* stream, int bytes) {
  float* samples = reinterpret_cast<float*>(stream);
  const int frames =
      bytes / static_cast<int>(sizeof(float)) / std::max(1, gMixer.channels);
  RunMixer(gMixer, samples, frames, Mix_PlayingMusic() != 0);
  if (gLimiterOn) RunLimiter(gLimiter, samples, frames, false);
}

void WriteSoundLog() {
  if (gSoundLogPath.empty()) return;
  std::string text = gSoundLog;
  const int n = gMixer.eventCount.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i) {
    static const char* const kNames[] = {"music-out", "music-silent",
                                         "music-in"};
    text += kNames[gMixer.events[i].kind];
    text += ' ';
    text += std::to_string(gMixer.events[i].frame);
    text += '\n';
  }
  WriteWholeFile(gSoundLogPath, text, "the sound log");
  gSoundLogPath.clear();
  gSoundLog.clear();
}
}  // namespace

bool Send(const MixCommand& c) { return SendToMixer(gMixer, c); }

void LogSound(const char* what, const char* file) {
  if (gSoundLogPath.empty()) return;
  gSoundLog += what;
  gSoundLog += ' ';
  gSoundLog += std::to_string(gMixer.framesMixed.load());
  if (file) {
    gSoundLog += ' ';
    gSoundLog += file;
  }
  gSoundLog += '\n';
}

void StartAudio() {
  Backend& b = State();
  b.audioOpen = false;
  b.voicesAllocated = 0;
  b.playSerial = 0;
  if (b.options.headless && !b.forceAudioWhenHeadless) return;
  MuteAlsa(true);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log("no audio device (%s); playing silently", SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_MP3);
  b.mixInitUp = true;
  if (Mix_OpenAudio(44100, AUDIO_F32SYS, Limiter::kChannels, 1024) != 0) {
    Log("no audio device (%s); playing silently", Mix_GetError());
    return;
  }
  b.audioOpen = true;
  b.voicesAllocated = 0;
  Mix_AllocateChannels(0);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  b.effectsMixed = false;
  if (Mix_QuerySpec(&rate, &format, &channels) && format == AUDIO_F32SYS &&
      channels >= 1) {
    ResetMixer(gMixer, rate, channels);
    gLimiterOn = channels == Limiter::kChannels;
    if (gLimiterOn) ResetLimiter(gLimiter, rate);
    b.effectsMixed = true;
    Mix_SetPostMix(LimitMix, nullptr);
  } else {
    Log("the audio device does not take float samples; no sound effects");
  }
  const char* log = std::getenv("SORVELIN_SOUND_LOG");
  gSoundLogPath = log && *log ? log : "";
  gSoundLog.clear();
  ApplyVolumes();
}

void ApplyVolumes() {
  Backend& b = State();
  if (!b.audioOpen) return;
  const int music = b.muted ? 0 : b.musicVolume * MIX_MAX_VOLUME / 10;
  const int effects = b.muted ? 0 : b.effectsVolume * MIX_MAX_VOLUME / 10;
  Mix_VolumeMusic(music);
  gMixer.effectsGain.store(static_cast<float>(effects) / MIX_MAX_VOLUME);
}

void EndAudio() {
  Backend& b = State();
  FreeMusic();
  if (b.audioOpen) {
    // The mixing thread lets go of the sounds before they are freed.
    Mix_SetPostMix(nullptr, nullptr);
    WriteSoundLog();
  }
  b.sounds.clear();
  b.sounds.shrink_to_fit();
  if (b.audioOpen) {
    Mix_AllocateChannels(0);
    Mix_CloseAudio();
  }
  b.audioOpen = false;
  if (b.mixInitUp) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  b.mixInitUp = false;
  MuteAlsa(false);
}
}  // namespace sorvelin_sdl

using namespace sorvelin_sdl;

void UseAudioWhenHeadlessForTesting(bool on) {
  State().forceAudioWhenHeadless = on;
}

bool AudioOpenForTesting() { return State().audioOpen; }
