// SPDX-License-Identifier: GPL-3.0-or-later
// Music: one tune at a time, streamed by SDL_mixer; the tune playing fades
// out when another is asked for, which follows once it is silent. A tune
// that cannot be played is reported once and the game goes on without it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_audio_mixer.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/testing/platform_testing.h"

namespace sorvelin_sdl {
namespace {

// Music is tried again each time a scene plays it; a file that cannot be
// played is reported the first time only.
bool FirstFailure(const char* path) {
  std::vector<std::string>& failed = State().failedMusic;
  for (const std::string& p : failed) {
    if (p == path) return false;
  }
  failed.emplace_back(path);
  return true;
}

bool ReadableMusic(const std::string& file, const char* path) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    if (FirstFailure(path)) {
      Log("%s: cannot load music: %s", file.c_str(), std::strerror(errno));
    }
    return false;
  }
  std::fclose(f);
  return true;
}

// Music decoders print notes of their own on junk; a file that does not
// start like any music format is refused here with one line instead.
bool LooksLikeMusic(const std::string& file) {
  unsigned char head[4] = {};
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (n < 4) return false;
  if (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0) return true;  // MPEG frame
  for (const char* magic : {"ID3", "RIFF", "OggS", "fLaC", "MThd"}) {
    if (std::memcmp(head, magic, std::strlen(magic)) == 0) return true;
  }
  return false;
}

void StartMusicNow(Mix_Music* music, int loops, const char* path) {
  Backend& b = State();
  Send(MixCommand{MixCommand::kMusicIn});
  if (Mix_PlayMusic(music, loops) != 0) {
    if (FirstFailure(path)) {
      Log("%s: cannot play music: %s", path, Mix_GetError());
    }
    Mix_FreeMusic(music);
    b.music = nullptr;
  }
}

// The tune playing fades out (a tune still waiting to start is dropped).
void FadeMusicOut() {
  Backend& b = State();
  if (!b.music) return;
  if (b.musicWaiting || b.musicStopping) {
    // Never started: nothing to hear, nothing to fade.
    Mix_FreeMusic(b.music);
  } else {
    gMixer.musicSilent.store(false, std::memory_order_release);
    if (Send(MixCommand{MixCommand::kMusicOut})) {
      b.musicStopping = b.music;
    } else {
      Mix_HaltMusic();
      Mix_FreeMusic(b.music);
    }
  }
  b.music = nullptr;
  b.musicWaiting = false;
}
}  // namespace

// At once, as the game ends.
void FreeMusic() {
  Backend& b = State();
  if (b.music || b.musicStopping) Mix_HaltMusic();
  if (b.music) Mix_FreeMusic(b.music);
  if (b.musicStopping) Mix_FreeMusic(b.musicStopping);
  b.music = nullptr;
  b.musicStopping = nullptr;
  b.musicWaiting = false;
}

void ServiceAudio() {
  Backend& b = State();
  if (!b.audioOpen || !b.musicStopping ||
      !gMixer.musicSilent.load(std::memory_order_acquire)) {
    return;
  }
  Mix_HaltMusic();
  Mix_FreeMusic(b.musicStopping);
  b.musicStopping = nullptr;
  if (b.music && b.musicWaiting) {
    b.musicWaiting = false;
    StartMusicNow(b.music, b.musicLoops, "the next tune");
  }
}
}  // namespace sorvelin_sdl

using namespace sorvelin_sdl;

int PlayMusicFile(const char* path, int playType) {
  Backend& b = State();
  if (!b.initialised || !path) return -1;
  FadeMusicOut();
  ForgetWaitingTune();
  const std::string file = ResolvePath(path);
  if (TuneComingLater(path, file, playType)) return 0;
  if (!ReadableMusic(file, path)) return -1;
  if (!LooksLikeMusic(file)) {
    if (FirstFailure(path)) {
      Log("%s: cannot load music: not an MP3 file", file.c_str());
    }
    return -1;
  }
  if (!b.audioOpen) return 0;
  b.music = Mix_LoadMUS(file.c_str());
  if (!b.music) {
    if (FirstFailure(path)) {
      Log("%s: cannot load music: %s", file.c_str(), Mix_GetError());
    }
    return -1;
  }
  LogSound("tune", path);
  const int loops = playType == 3 ? -1 : 1;
  if (b.musicStopping) {
    // The last tune is still fading out: this one follows once it is
    // silent.
    b.musicWaiting = true;
    b.musicLoops = loops;
    return 0;
  }
  StartMusicNow(b.music, loops, file.c_str());
  return b.music ? 0 : -1;
}

int StopMusicFile() {
  Backend& b = State();
  if (!b.initialised) return -1;
  ForgetWaitingTune();
  if (!b.audioOpen) return 0;
  LogSound("stop");
  // A scene change: the tune and every effect still sounding fade out.
  FadeMusicOut();
  Send(MixCommand{MixCommand::kFadeAll});
  return 0;
}

bool MusicPlayingForTesting() {
  ServiceAudio();
  const Backend& b = State();
  return b.audioOpen && b.music && (b.musicWaiting || Mix_PlayingMusic());
}
