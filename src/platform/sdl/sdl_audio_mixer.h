// SPDX-License-Identifier: GPL-3.0-or-later
// The effects' voices, mixed on the mixing thread over the music SDL_mixer
// has decoded, with the fades that keep every change free of clicks: a tune
// that stops fades out and the next fades in, effects still sounding at a
// scene change fade out, and a sound started again fades out its last play
// (it takes that play's place rather than piling up on it).
//
// The game's thread only sends commands through a fixed queue; the mixing
// thread owns the voices. Nothing here allocates once started.
#ifndef SORVELIN_PLATFORM_SDL_AUDIO_MIXER_H_
#define SORVELIN_PLATFORM_SDL_AUDIO_MIXER_H_

#include <atomic>
#include <cstdint>

namespace sorvelin_sdl {

struct MixCommand {
  enum Kind : std::uint8_t {
    kPlay,      // start `samples` on `voice` at `gain`
    kFade,      // fade `voice` out
    kFadeAll,   // fade out every voice that has begun to sound (a scene change)
    kMusicOut,  // fade the music out and hold it silent
    kMusicIn,   // the next music to play fades in from its first sample
  };
  Kind kind = kPlay;
  int voice = 0;
  const float* samples = nullptr;  // interleaved frames of the device
  int frames = 0;
  float gain = 1;
  std::uint32_t serial = 0;  // of a play: which one ended, for VoiceBusy
};

// What the mixing thread noted, with the frame of the output it happened at
// (frames since the device opened): for the audio report.
struct MixEvent {
  enum Kind : std::uint8_t { kMusicOutBegins, kMusicSilent, kMusicInBegins };
  Kind kind = kMusicOutBegins;
  std::uint64_t frame = 0;
};

struct EffectMixer {
  static constexpr int kVoices = 128;
  static constexpr int kQueue = 512;
  static constexpr int kEvents = 1024;
  // Fade lengths in seconds.
  static constexpr double kMusicOutSeconds = 0.040;
  static constexpr double kMusicInSeconds = 0.030;
  static constexpr double kEffectOutSeconds = 0.008;

  struct Voice {
    const float* samples = nullptr;
    int frames = 0, at = 0;
    float gain = 0, step = 0;  // step < 0 while fading out
    std::uint32_t serial = 0;
    bool on = false;
  };

  // The game's thread.
  MixCommand queue[kQueue];
  std::atomic<std::uint32_t> head{0};  // next slot the game writes
  std::atomic<std::uint32_t> tail{0};  // next slot the mixing thread reads
  std::atomic<std::uint32_t> requested[kVoices] = {};
  std::atomic<std::uint32_t> ended[kVoices] = {};
  std::atomic<float> effectsGain{1.0f};
  std::atomic<bool> musicSilent{false};
  std::atomic<std::uint64_t> framesMixed{0};

  // The mixing thread's own.
  Voice voices[kVoices];
  int channels = 2;
  float musicIn = 0;  // the music's fade position, 0 silent .. 1 full
  float musicInStep = 0, musicOutStep = 0, effectOutFrames = 1;
  enum MusicState : std::uint8_t {
    kMusicOn,
    kMusicFadingOut,
    kMusicHeld,
    kMusicWaiting,
    kMusicFadingIn
  };
  MusicState music = kMusicOn;

  MixEvent events[kEvents];
  std::atomic<int> eventCount{0};
};

// Everything silent and idle, fades set for the device's rate.
void ResetMixer(EffectMixer& mixer, int rate, int channels);
// The game's thread: false (and nothing sent) when the queue is full.
bool SendToMixer(EffectMixer& mixer, const MixCommand& command);
// A play on `voice` that has not ended yet (sent, sounding or fading).
bool VoiceBusy(const EffectMixer& mixer, int voice);
// The mixing thread: `stream` holds `frames` frames of the music alone; the
// music's fades are applied and the voices added. `musicPlaying` says
// whether SDL_mixer is playing a tune in this buffer.
void RunMixer(EffectMixer& mixer, float* stream, int frames, bool musicPlaying);

}  // namespace sorvelin_sdl

#endif  // SORVELIN_PLATFORM_SDL_AUDIO_MIXER_H_
