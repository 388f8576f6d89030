// SPDX-License-Identifier: GPL-3.0-or-later
// Sound effects: each decoded at load into takes a little faster and
// slower, played in a fixed number of voices of its own, turned down a
// little when played again soon. Without an audio device they still load
// and play, silently.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_audio_mixer.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/testing/platform_testing.h"

namespace sorvelin_sdl {
namespace {

constexpr int kMaxVoices = 32;

// The effects and voices last a second or less; the takes made of a sound
// at load hold three copies of it at the device's rate.
constexpr int kMaxSoundSeconds = 30;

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

std::uint32_t gPlaySerial = 0;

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

Sound* SoundAt(int handle) {
  Backend& b = State();
  if (handle < 1 || handle > static_cast<int>(b.sounds.size())) return nullptr;
  return &b.sounds[handle - 1];
}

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

using namespace sorvelin_sdl;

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

int SoundPlaying(int handle) {
  const Backend& b = State();
  Sound* sound = SoundAt(handle);
  if (!sound) return -1;
  if (!b.audioOpen || sound->takes.empty()) return 0;
  for (int i = 0; i < sound->voices; ++i) {
    if (VoiceBusy(gMixer, sound->firstVoice + i)) return 1;
  }
  return 0;
}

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
