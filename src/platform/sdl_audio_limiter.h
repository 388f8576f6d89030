// SPDX-License-Identifier: GPL-3.0-or-later
// The last stage of the sound before the device: a look-ahead limiter that
// keeps music and any number of overlapping effects under full scale, and
// the short fade that starts a fresh tune from silence without a click.
#ifndef SORVELIN_PLATFORM_SDL_AUDIO_LIMITER_H_
#define SORVELIN_PLATFORM_SDL_AUDIO_LIMITER_H_

#include <atomic>

namespace sorvelin_sdl {

struct Limiter {
  // 2.9 ms at 44.1 kHz: the gain is lowered over this long before a peak
  // arrives, so a transient is turned down smoothly instead of squared off.
  static constexpr int kLookahead = 128;
  static constexpr int kChannels = 2;
  float delayed[kLookahead][kChannels] = {};
  float needed[kLookahead] = {};  // gain each delayed frame may have at most
  float held[kLookahead] = {};    // gain after the release, before smoothing
  int at = 0;
  // Running figures over the whole window, kept so that a frame costs a few
  // operations rather than two passes over the look-ahead (the mixing thread
  // runs this for every frame the device plays, minimised or not).
  float lowestNeeded = 1.0f;    // the least of needed[]
  double heldSum = kLookahead;  // the sum of held[]
  int sinceExactSum = 0;
  float release = 1.0f;
  double releaseStep = 0;  // per frame, set for the device's rate
  int fadeFrames = 0, fadeLength = 0;
  // Set by the game's thread when a tune starts; taken by the mixing thread
  // at the first buffer that holds the new tune.
  std::atomic<bool> fadeWanted{false};
};

// The limiter starts transparent: unity gain, nothing delayed.
void ResetLimiter(Limiter& limiter, int rate);
// Limits `frames` frames of interleaved float stereo in place. `musicFresh`
// says the buffer begins with a tune started since the previous buffer.
void RunLimiter(Limiter& limiter, float* samples, int frames, bool musicFresh);

// The gain the limiter allows a frame whose louder side has magnitude
// `peak`: unity up to the knee, then curving smoothly to the ceiling.
float LimiterGainFor(float peak);
constexpr float kLimiterCeiling = 0.891251f;  // -1 dBFS
constexpr float kLimiterKnee = 0.707946f;     // -3 dBFS

}  // namespace sorvelin_sdl

#endif  // SORVELIN_PLATFORM_SDL_AUDIO_LIMITER_H_
