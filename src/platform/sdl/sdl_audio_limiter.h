// SPDX-License-Identifier: GPL-3.0-or-later
// The last stage of the sound before the device: a look-ahead limiter that
// keeps music and any number of overlapping effects under its ceiling, also
// between the samples, where a converter's reconstruction overshoots them,
// and the short fade that starts a fresh tune from silence without a click.
#ifndef SORVELIN_PLATFORM_SDL_AUDIO_LIMITER_H_
#define SORVELIN_PLATFORM_SDL_AUDIO_LIMITER_H_

#include <atomic>

namespace sorvelin_sdl {

struct Limiter {
  // 2.9 ms at 44.1 kHz: how long a frame takes through the limiter.
  static constexpr int kLookahead = 128;
  static constexpr int kChannels = 2;
  // The peaks between samples are found by interpolating the input at three
  // points between each pair of frames, from this many frames on each side.
  static constexpr int kReach = 16;
  static constexpr int kPhases = 3;
  // What is left of the delay once the interpolation has its frames: the
  // gain is lowered over this long before a peak arrives, so a transient is
  // turned down smoothly instead of squared off.
  static constexpr int kWindow = kLookahead - kReach;

  // The input not yet limited, each side apart and written twice, at i and
  // i + 2 * kReach, so that the last 2 * kReach frames always lie in a row
  // from recentAt + 1.
  float recent[kChannels][4 * kReach] = {};
  int recentAt = 0;
  float kernel[kPhases][2 * kReach] = {};
  // Under this sample magnitude no interpolated point can reach the knee,
  // and frames stay this long near a louder one (they share its taps).
  float interpolateAbove = 0;
  int interpolateFor = 0;
  float lastBetween = 0;  // the peak between the previous two frames

  float delayed[kWindow][kChannels] = {};
  float needed[kWindow] = {};  // gain each delayed frame may have at most
  float held[kWindow] = {};    // gain after the release, before smoothing
  int at = 0;
  // Running figures over the whole window, kept so that a frame costs a few
  // operations rather than two passes over the look-ahead (the mixing thread
  // runs this for every frame the device plays, minimised or not).
  float lowestNeeded = 1.0f;  // the least of needed[]
  double heldSum = kWindow;   // the sum of held[]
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
// -1.2 dBFS: a little under -1 dB, since where a pile-up drives the gain
// down to the ceiling the samples themselves come close to it.
constexpr float kLimiterCeiling = 0.870964f;
constexpr float kLimiterKnee = 0.707946f;  // -3 dBFS
// Four points a sample find the peak between samples to within 0.2 dB:
// what they find is taken as this much higher, so that the reconstruction
// stays under the ceiling wherever its peak falls.
constexpr float kBetweenMargin = 1.02f;

}  // namespace sorvelin_sdl

#endif  // SORVELIN_PLATFORM_SDL_AUDIO_LIMITER_H_
