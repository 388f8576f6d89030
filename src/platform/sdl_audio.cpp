// Sound effects with a fixed number of voices each, and streamed music.
// Without an audio device everything still succeeds, silently, so the game
// runs the same with or without sound.
#include <dlfcn.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/sdl_backend.h"

namespace sorvelin_sdl {
namespace {

constexpr int kMaxVoices = 32;

bool Readable(const std::string& file, const char* path, const char* what) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    Log("%s: cannot load %s: %s", path, what, std::strerror(errno));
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

// ALSA reports a missing sound card in eight lines of its own before SDL
// gives up; its messages are muted while the device is opened so that the
// player sees our one line. ALSA is loaded by SDL at run time, so it is
// looked up the same way rather than linked.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int,
                                  const char*, ...);
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void* gAlsa = nullptr;

void MuteAlsa(bool mute) {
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

Sound* SoundAt(int handle) {
  Backend& b = State();
  if (handle < 1 || handle > static_cast<int>(b.sounds.size())) return nullptr;
  return &b.sounds[handle - 1];
}

void FreeMusic() {
  Backend& b = State();
  if (b.music) {
    Mix_HaltMusic();
    Mix_FreeMusic(b.music);
  }
  b.music = nullptr;
}

}  // namespace

void StartAudio() {
  Backend& b = State();
  b.audioOpen = false;
  b.channelsAllocated = 0;
  b.playSerial = 0;
  if (b.options.headless && !b.forceAudioWhenHeadless) return;
  MuteAlsa(true);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log("no audio device (%s); playing silently", SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_MP3);
  b.mixInitUp = true;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log("no audio device (%s); playing silently", Mix_GetError());
    return;
  }
  b.audioOpen = true;
  Mix_AllocateChannels(0);
}

void EndAudio() {
  Backend& b = State();
  FreeMusic();
  if (b.audioOpen) Mix_HaltChannel(-1);
  for (Sound& s : b.sounds) {
    if (s.chunk) Mix_FreeChunk(s.chunk);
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

int LoadSoundHandle(const char* path, int voices, int) {
  Backend& b = State();
  if (!b.initialised || !path) return -1;
  const std::string file = ResolvePath(path);
  Sound sound;
  sound.voices = voices < 1 ? 1 : (voices > kMaxVoices ? kMaxVoices : voices);
  if (!Readable(file, path, "sound")) return -1;
  if (b.audioOpen) {
    sound.chunk = Mix_LoadWAV(file.c_str());
    if (!sound.chunk) {
      Log("%s: cannot load sound: %s", path, Mix_GetError());
      return -1;
    }
    sound.firstChannel = b.channelsAllocated;
    b.channelsAllocated += sound.voices;
    Mix_AllocateChannels(b.channelsAllocated);
  } else {
    // Silent: the file must still decode, so a broken file fails the same
    // way with and without sound.
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 size = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &data, &size)) {
      Log("%s: cannot load sound: %s", path, SDL_GetError());
      return -1;
    }
    SDL_FreeWAV(data);
  }
  sound.startedAt.assign(sound.voices, 0);
  b.sounds.push_back(sound);
  return static_cast<int>(b.sounds.size());
}

int PlaySoundHandle(int handle, int playType, int) {
  Backend& b = State();
  Sound* sound = SoundAt(handle);
  if (!sound) return -1;
  // A free voice if there is one, else the one that started longest ago.
  int voice = 0;
  for (int i = 0; i < sound->voices; ++i) {
    const bool busy = b.audioOpen ? Mix_Playing(sound->firstChannel + i) != 0
                                  : sound->startedAt[i] != 0;
    if (!busy) {
      voice = i;
      break;
    }
    if (sound->startedAt[i] < sound->startedAt[voice]) voice = i;
  }
  sound->startedAt[voice] = ++b.playSerial;
  if (!b.audioOpen) return 0;
  const int channel = sound->firstChannel + voice;
  Mix_HaltChannel(channel);
  return Mix_PlayChannel(channel, sound->chunk, playType == 3 ? -1 : 0) < 0 ? -1
                                                                            : 0;
}

int PlayMusicFile(const char* path, int playType) {
  Backend& b = State();
  if (!b.initialised || !path) return -1;
  FreeMusic();
  const std::string file = ResolvePath(path);
  if (!Readable(file, path, "music")) return -1;
  if (!LooksLikeMusic(file)) {
    Log("%s: cannot load music: not an MP3 file", path);
    return -1;
  }
  if (!b.audioOpen) return 0;
  b.music = Mix_LoadMUS(file.c_str());
  if (!b.music) {
    Log("%s: cannot load music: %s", path, Mix_GetError());
    return -1;
  }
  if (Mix_PlayMusic(b.music, playType == 3 ? -1 : 1) != 0) {
    Log("%s: cannot play music: %s", path, Mix_GetError());
    FreeMusic();
    return -1;
  }
  return 0;
}

int StopMusicFile() {
  Backend& b = State();
  if (!b.initialised) return -1;
  FreeMusic();
  return 0;
}

void UseAudioWhenHeadlessForTesting(bool on) {
  State().forceAudioWhenHeadless = on;
}

bool AudioOpenForTesting() { return State().audioOpen; }

int SoundVoicesPlayingForTesting(int handle) {
  Backend& b = State();
  Sound* sound = SoundAt(handle);
  if (!sound || !b.audioOpen) return -1;
  int playing = 0;
  for (int i = 0; i < sound->voices; ++i) {
    playing += Mix_Playing(sound->firstChannel + i) != 0;
  }
  return playing;
}

int SoundLastVoiceForTesting(int handle) {
  Sound* sound = SoundAt(handle);
  if (!sound) return -1;
  int last = -1;
  std::uint64_t newest = 0;
  for (int i = 0; i < sound->voices; ++i) {
    if (sound->startedAt[i] > newest) {
      newest = sound->startedAt[i];
      last = i;
    }
  }
  return last;
}

bool MusicPlayingForTesting() {
  return State().audioOpen && State().music && Mix_PlayingMusic();
}
