// SPDX-License-Identifier: GPL-3.0-or-later
// Sound effects with a fixed number of voices each, and streamed music.
// Without an audio device everything still succeeds, silently, so the game
// runs the same with or without sound.
//
// SORVELIN_SOUND_LOG=FILE (for the audio report) writes, when the game
// ends, where in the device's output each tune was asked for, began to fade
// out, fell silent and began: one line each, "what frame [file]".
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/file_output.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_audio_limiter.h"
#include "platform/sdl/sdl_audio_mixer.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/testing/platform_testing.h"

namespace sorvelin_sdl {
namespace {

constexpr int kMaxVoices = 32;
// A sound is held whole in memory; the game's longest is well under a
// megabyte, so a file past this is not one of its sounds.
constexpr long kMaxSoundBytes = 64L << 20;
// The effects and voices last a second or less; the takes made of a sound
// at load hold three copies of it at the device's rate.
constexpr int kMaxSoundSeconds = 30;
constexpr int kMaxChannels = 8;
constexpr std::uint32_t kMaxRate = 384000;
// Each sound's takes: the file as it is, a little faster and a little
// slower (about a semitone apart in all), played in turn.
constexpr double kTakeSpeeds[] = {1.0, 1.045, 0.957};
// A sound played again soon is turned down a little each time, and comes
// back to its full level as the plays thin out: a cry repeated ten times a
// second should not sound ten times as loud. The heat of a sound decays
// with this time constant (in frames, so the mix follows the game, not the
// clock); each play adds one.
constexpr double kDuckFrames = 20;
constexpr double kDuckPerPlayDb = 1.0;  // per unit of heat above one
constexpr double kDuckMostDb = 4;

std::uint32_t Little32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
         (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
void PutLittle32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Reads a WAV file whole and checks its RIFF chunks before a decoder sees
// them. SDL allocates what a chunk header claims before reading it, so a
// few bytes claiming gigabytes are refused here; a data chunk cut short
// (a truncated file) is shortened to what is there and played, with one
// line saying so. Anything but RIFF WAVE is refused: the mixer would
// otherwise try every music decoder it has on it, and a silent run, which
// decodes WAV only, would treat the same file differently.
bool ReadWave(const std::string& file, const char* path,
              std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    Log("%s: cannot load sound: %s", path, std::strerror(errno));
    return false;
  }
  struct stat info;
  if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(f);
    Log("%s: cannot load sound: %s", path,
        S_ISDIR(info.st_mode) ? "it is a folder, not a WAV file"
                              : "it is not a regular file");
    return false;
  }
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || size > kMaxSoundBytes || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    if (size > kMaxSoundBytes) {
      Log("%s: cannot load sound: it has %ld bytes, more than the %ld a "
          "sound may have",
          path, size, kMaxSoundBytes);
    } else {
      Log("%s: cannot load sound: cannot read the file", path);
    }
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  const bool read =
      size == 0 || std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  if (!read) {
    Log("%s: cannot load sound: cannot read the file", path);
    return false;
  }
  if (size < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    Log("%s: cannot load sound: not a WAV file (%s)", path,
        size == 0 ? "it is empty" : "it does not start with RIFF ... WAVE");
    return false;
  }
  const std::size_t total = bytes.size();
  bool haveData = false;
  int channels = -1;
  std::uint32_t rate = 0;
  std::size_t pos = 12;
  while (pos + 8 <= total) {
    unsigned char* chunk = bytes.data() + pos;
    const std::uint32_t length = Little32(chunk + 4);
    const std::size_t room = total - pos - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 8 && room >= 8) {
      channels = chunk[10] | (chunk[11] << 8);
      rate = Little32(chunk + 12);
    }
    if (std::memcmp(chunk, "data", 4) == 0) {
      haveData = true;
      if (length > room) {
        Log("%s: sound cut short: %zu of its %u bytes of samples are there; "
            "playing those",
            path, room, length);
        PutLittle32(chunk + 4, static_cast<std::uint32_t>(room));
        PutLittle32(bytes.data() + 4, static_cast<std::uint32_t>(total - 8));
      }
      break;
    }
    if (length > room) {
      char id[5] = {};
      for (int i = 0; i < 4; ++i) {
        id[i] = (chunk[i] >= 0x20 && chunk[i] < 0x7F) ? chunk[i] : '?';
      }
      Log("%s: cannot load sound: its '%s' chunk claims %u bytes, the file "
          "has %zu after it",
          path, id, length, room);
      return false;
    }
    pos += 8 + length + (length & 1u);
  }
  if (!haveData) {
    Log("%s: cannot load sound: no sound data in the file", path);
    return false;
  }
  // The mixer converts up to 8 channels and rates up to about 4 MHz and
  // refuses more; a silent run refuses them too, so that one file is one
  // rule.
  if (channels > kMaxChannels) {
    Log("%s: cannot load sound: it has %d channels, more than the %d a sound "
        "may have",
        path, channels, kMaxChannels);
    return false;
  }
  if (rate > kMaxRate) {
    Log("%s: cannot load sound: its rate of %u samples a second is above the "
        "%u a sound may have",
        path, rate, kMaxRate);
    return false;
  }
  return true;
}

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
EffectMixer gMixer;
bool gLimiterOn = false;
std::uint32_t gPlaySerial = 0;
std::string gSoundLogPath, gSoundLog;

void LimitMix(void*, Uint8* stream, int bytes) {
  float* samples = reinterpret_cast<float*>(stream);
  const int frames =
      bytes / static_cast<int>(sizeof(float)) / std::max(1, gMixer.channels);
  RunMixer(gMixer, samples, frames, Mix_PlayingMusic() != 0);
  if (gLimiterOn) RunLimiter(gLimiter, samples, frames, false);
}

void LogSound(const char* what, const char* file = nullptr) {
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

bool Send(const MixCommand& c) { return SendToMixer(gMixer, c); }

// The takes of a sound from its samples in the device's format: copies read
// faster or slower, by cubic interpolation.
std::vector<std::vector<float>> MakeTakes(const float* samples, int frames,
                                          int channels) {
  std::vector<std::vector<float>> takes;
  for (double speed : kTakeSpeeds) {
    const int out = static_cast<int>(frames / speed);
    std::vector<float> take(static_cast<std::size_t>(out) * channels);
    auto at = [&](long i, int c) {
      i = std::clamp<long>(i, 0, frames - 1);
      return samples[i * channels + c];
    };
    for (int f = 0; f < out; ++f) {
      const double pos = f * speed;
      const long k = static_cast<long>(pos);
      const float t = static_cast<float>(pos - static_cast<double>(k));
      for (int c = 0; c < channels; ++c) {
        const float y0 = at(k - 1, c), y1 = at(k, c), y2 = at(k + 1, c),
                    y3 = at(k + 2, c);
        take[static_cast<std::size_t>(f) * channels + c] =
            y1 + 0.5f * t *
                     (y2 - y0 +
                      t * (2 * y0 - 5 * y1 + 4 * y2 - y3 +
                           t * (3 * (y1 - y2) + y3 - y0)));
      }
    }
    takes.push_back(std::move(take));
  }
  return takes;
}

float DuckGain(double heat) {
  const double db =
      std::min(kDuckMostDb, kDuckPerPlayDb * std::max(0.0, heat - 1));
  return static_cast<float>(std::pow(10.0, -db / 20));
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

Sound* SoundAt(int handle) {
  Backend& b = State();
  if (handle < 1 || handle > static_cast<int>(b.sounds.size())) return nullptr;
  return &b.sounds[handle - 1];
}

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

bool VolumeKey(const SDL_KeyboardEvent& event) {
  Backend& b = State();
  int* level = nullptr;
  int step = 0;
  switch (event.keysym.scancode) {
    case SDL_SCANCODE_F5:
      level = &b.musicVolume, step = -1;
      break;
    case SDL_SCANCODE_F6:
      level = &b.musicVolume, step = 1;
      break;
    case SDL_SCANCODE_F7:
      level = &b.effectsVolume, step = -1;
      break;
    case SDL_SCANCODE_F8:
      level = &b.effectsVolume, step = 1;
      break;
    case SDL_SCANCODE_F9:
      break;
    default:
      return false;
  }
  if (event.type == SDL_KEYDOWN) {
    if (level) {
      *level = std::clamp(*level + step, 0, 10);
      b.muted = false;  // turning a volume is wanting to hear it
    } else if (!event.repeat) {
      b.muted = !b.muted;
    }
    ApplyVolumes();
    b.volumeShownUntil = b.presented + 60;
  }
  return true;
}

namespace {

struct LevelMark {
  SDL_Rect rect;  // in the game's 640x480
  SDL_Color colour;
};

// The level display: a dimmed panel, then two rows of ten steps in the top
// right corner, music above, effects below; a muted game shows its rows
// dark red. The panel comes first and is drawn half see-through.
constexpr int kLevelMarks = 21;
void VolumeLevelMarks(LevelMark (&marks)[kLevelMarks]) {
  const Backend& b = State();
  const SDL_Rect panel{kScreenWidth - 118, 6, 112, 36};
  marks[0] = LevelMark{panel, SDL_Color{0, 0, 0, 160}};
  const int levels[2] = {b.musicVolume, b.effectsVolume};
  for (int row = 0; row < 2; ++row) {
    for (int step = 0; step < 10; ++step) {
      const bool lit = step < levels[row];
      SDL_Color colour{70, 70, 70, 255};
      if (b.muted) {
        colour = SDL_Color{120, 30, 30, 255};
      } else if (lit) {
        colour = SDL_Color{Uint8(row == 0 ? 255 : 125), 255,
                           Uint8(row == 0 ? 125 : 255), 255};
      }
      const int height = 4 + step;
      marks[1 + row * 10 + step] =
          LevelMark{SDL_Rect{panel.x + 6 + step * 10,
                             panel.y + 4 + row * 16 + (13 - height), 7, height},
                    colour};
    }
  }
}

}  // namespace

bool VolumeLevelsShown() {
  const Backend& b = State();
  return b.presented < b.volumeShownUntil;
}

void DrawVolumeLevels() {
  Backend& b = State();
  if (!VolumeLevelsShown() || !b.windowRenderer) return;
  LevelMark marks[kLevelMarks];
  VolumeLevelMarks(marks);
  SDL_SetRenderDrawBlendMode(b.windowRenderer, SDL_BLENDMODE_BLEND);
  for (const LevelMark& m : marks) {
    SDL_SetRenderDrawColor(b.windowRenderer, m.colour.r, m.colour.g, m.colour.b,
                           m.colour.a);
    SDL_RenderFillRect(b.windowRenderer, &m.rect);
  }
  SDL_SetRenderDrawBlendMode(b.windowRenderer, SDL_BLENDMODE_NONE);
}

void DrawVolumeLevelsOnSurface(SDL_Surface* s, const SDL_Rect& shown) {
  if (!VolumeLevelsShown() || !s) return;
  LevelMark marks[kLevelMarks];
  VolumeLevelMarks(marks);
  const bool ours = s->format->BytesPerPixel == 4;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  for (const LevelMark& m : marks) {
    // Into the frame's placement, edges scaled as the frame's are.
    const int x0 = shown.x + m.rect.x * shown.w / kScreenWidth;
    const int x1 = shown.x + (m.rect.x + m.rect.w) * shown.w / kScreenWidth;
    const int y0 = shown.y + m.rect.y * shown.h / kScreenHeight;
    const int y1 = shown.y + (m.rect.y + m.rect.h) * shown.h / kScreenHeight;
    SDL_Rect to{x0, y0, x1 - x0, y1 - y0};
    if (m.colour.a == 255 || !ours) {
      if (m.colour.a != 255) continue;  // no dimming in a format not ours
      if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
      SDL_FillRect(s, &to,
                   SDL_MapRGB(s->format, m.colour.r, m.colour.g, m.colour.b));
      if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
      continue;
    }
    // The panel dims what is under it, as the blended rectangle does.
    const Uint32 keep = 255u - m.colour.a;
    const Uint32 alpha = s->format->Amask;
    for (int y = std::max(0, y0); y < std::min(s->h, y1); ++y) {
      Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                              y * s->pitch);
      for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x) {
        // Every byte scaled, whatever the channel order; alpha kept.
        const Uint32 p = row[x];
        Uint32 dim = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          dim |= (((p >> shift) & 0xFFu) * keep / 255u) << shift;
        }
        row[x] = (dim & ~alpha) | (p & alpha);
      }
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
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

namespace sorvelin_sdl {
namespace {

// The file's takes into sound (none while silent, when it must still
// decode, so a broken file fails the same way with and without sound).
bool DecodeSound(const std::string& file, Sound& sound) {
  Backend& b = State();
  std::vector<unsigned char> bytes;
  if (!ReadWave(file, file.c_str(), bytes)) return false;
  // Decoded as it stands first, with or without sound: one that would last
  // too long at the device's rate (a few bytes can claim a rate of 1 Hz) is
  // refused before the mixer converts it.
  SDL_AudioSpec format;
  Uint8* data = nullptr;
  Uint32 size = 0;
  if (!SDL_LoadWAV_RW(
          SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1,
          &format, &data, &size)) {
    Log("%s: cannot load sound: %s", file.c_str(), SDL_GetError());
    return false;
  }
  SDL_FreeWAV(data);
  const double frameBytes = std::max(1, SDL_AUDIO_BITSIZE(format.format) / 8 *
                                            std::max<int>(1, format.channels));
  const double seconds =
      static_cast<double>(size) / frameBytes / std::max(1, format.freq);
  if (seconds > kMaxSoundSeconds) {
    Log("%s: cannot load sound: it lasts %.0f s, more than the %d s a sound "
        "may last",
        file.c_str(), seconds, kMaxSoundSeconds);
    return false;
  }
  if (b.audioOpen) {
    // The mixer decodes it into the device's format; the takes are made
    // from that and the chunk let go.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(
        SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!chunk) {
      Log("%s: cannot load sound: %s", file.c_str(), Mix_GetError());
      return false;
    }
    const int channels = std::max(1, gMixer.channels);
    const int frames = static_cast<int>(chunk->alen / sizeof(float)) / channels;
    if (b.effectsMixed && frames > 0) {
      sound.takes = MakeTakes(reinterpret_cast<const float*>(chunk->abuf),
                              frames, channels);
    }
    Mix_FreeChunk(chunk);
  }
  return true;
}

// Sounds a web page fetches after the start: silent until they arrive.
struct LaterSound {
  int handle = 0;
  std::string file;
  bool voiced = false;  // it has voices of the mixer to play in
};
std::vector<LaterSound> gLaterSounds;

}  // namespace

void TakeArrivedSounds() {
  for (std::size_t i = 0; i < gLaterSounds.size();) {
    const LaterSound later = gLaterSounds[i];
    Sound* sound = SoundAt(later.handle);
    struct stat seen {};
    if (sound && stat(later.file.c_str(), &seen) != 0) {
      ++i;
      continue;
    }
    gLaterSounds.erase(gLaterSounds.begin() + static_cast<long>(i));
    Sound arrived;
    // One that does not load stays silent; the loader has said why.
    if (sound && DecodeSound(later.file, arrived) && later.voiced) {
      sound->takes = std::move(arrived.takes);
    }
  }
}

}  // namespace sorvelin_sdl

int LoadSoundHandle(const char* path, int voices, int) {
  Backend& b = State();
  if (!b.initialised || !path) return -1;
  const std::string file = ResolvePath(path);
  Sound sound;
  sound.voices = voices < 1 ? 1 : (voices > kMaxVoices ? kMaxVoices : voices);
  const bool later = ComesLater(file);
  if (!later && !DecodeSound(file, sound)) return -1;
  bool voiced = false;
  if (b.audioOpen) {
    sound.voices =
        std::min(sound.voices, EffectMixer::kVoices - b.voicesAllocated);
    voiced = sound.voices >= 1;
    if (!voiced) {
      Log("%s: no voice left for it; it plays silently", file.c_str());
      sound.voices = 1;
      sound.takes.clear();
    }
    sound.firstVoice = b.voicesAllocated;
    b.voicesAllocated += sound.voices;
  }
  sound.startedAt.assign(sound.voices, 0);
  sound.serials.assign(sound.voices, 0);
  b.sounds.push_back(std::move(sound));
  const int handle = static_cast<int>(b.sounds.size());
  if (later) gLaterSounds.push_back(LaterSound{handle, file, voiced});
  return handle;
}

int PlaySoundHandle(int handle, int playType, int) {
  Backend& b = State();
  Sound* sound = SoundAt(handle);
  if (!sound) return -1;
  // A free voice if there is one, else the one that started longest ago.
  int voice = 0;
  for (int i = 0; i < sound->voices; ++i) {
    const bool busy = b.audioOpen && !sound->takes.empty()
                          ? VoiceBusy(gMixer, sound->firstVoice + i)
                          : sound->startedAt[i] != 0;
    if (!busy) {
      voice = i;
      break;
    }
    if (sound->startedAt[i] < sound->startedAt[voice]) voice = i;
  }
  sound->startedAt[voice] = ++b.playSerial;
  if (!b.audioOpen || sound->takes.empty()) return 0;
  (void)playType;  // the game's effects all play once
  // Ducked by how often it has played lately.
  const std::uint32_t now = b.presented;
  sound->heat =
      sound->heat *
          std::exp(-static_cast<double>(now - sound->lastPlayedFrame) /
                   kDuckFrames) +
      1;
  sound->lastPlayedFrame = now;
  // It takes the place of its last play: whatever of it still sounds fades
  // out as the new one starts.
  for (int i = 0; i < sound->voices; ++i) {
    if (i != voice && VoiceBusy(gMixer, sound->firstVoice + i)) {
      Send(MixCommand{MixCommand::kFade, sound->firstVoice + i});
    }
  }
  const std::vector<float>& take =
      sound->takes[static_cast<std::size_t>(sound->nextTake)];
  sound->nextTake =
      (sound->nextTake + 1) % static_cast<int>(sound->takes.size());
  const int v = sound->firstVoice + voice;
  MixCommand play{MixCommand::kPlay, v};
  play.samples = take.data();
  play.frames = static_cast<int>(take.size()) / std::max(1, gMixer.channels);
  play.gain = DuckGain(sound->heat);
  play.serial = ++gPlaySerial;
  const std::uint32_t before = gMixer.requested[v].load();
  gMixer.requested[v].store(play.serial, std::memory_order_release);
  if (!Send(play)) {
    gMixer.requested[v].store(before);
    return -1;
  }
  return 0;
}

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
    playing += VoiceBusy(gMixer, sound->firstVoice + i);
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
  ServiceAudio();
  const Backend& b = State();
  return b.audioOpen && b.music && (b.musicWaiting || Mix_PlayingMusic());
}

PlatformVolumes CurrentVolumes() {
  const Backend& b = State();
  return {b.musicVolume, b.effectsVolume, b.muted};
}
