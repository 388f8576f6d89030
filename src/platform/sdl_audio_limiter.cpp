// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl_audio_limiter.h"

#include <algorithm>
#include <cmath>

namespace sorvelin_sdl {

namespace {

// After a peak the gain comes back with this time constant: slow enough
// not to flutter on a drum roll, quick enough that the music is not left
// ducked after an effect.
constexpr double kReleaseSeconds = 0.12;
// A fresh tune rises from silence over this long.
constexpr double kFadeSeconds = 0.015;

}  // namespace

float LimiterGainFor(float peak) {
  if (peak <= kLimiterKnee) return 1.0f;
  const float room = kLimiterCeiling - kLimiterKnee;
  const float limited =
      kLimiterKnee + room * std::tanh((peak - kLimiterKnee) / room);
  return limited / peak;
}

void ResetLimiter(Limiter& limiter, int rate) {
  for (int i = 0; i < Limiter::kLookahead; ++i) {
    for (int c = 0; c < Limiter::kChannels; ++c) limiter.delayed[i][c] = 0;
    limiter.needed[i] = 1.0f;
    limiter.held[i] = 1.0f;
  }
  limiter.at = 0;
  limiter.lowestNeeded = 1.0f;
  limiter.heldSum = Limiter::kLookahead;
  limiter.sinceExactSum = 0;
  limiter.release = 1.0f;
  limiter.releaseStep = 1.0 - std::exp(-1.0 / (kReleaseSeconds * rate));
  limiter.fadeLength = std::max(1, static_cast<int>(kFadeSeconds * rate));
  limiter.fadeFrames = 0;
}

// Each frame's gain is the mean of the released gains over the look-ahead,
// and every one of those is at most the gain the frame needs (each window
// of the minimum covers it): so no frame leaves above the ceiling, and the
// gain changes over the whole look-ahead rather than at once.
void RunLimiter(Limiter& limiter, float* samples, int frames, bool musicFresh) {
  constexpr int n = Limiter::kLookahead;
  if (musicFresh) limiter.fadeFrames = limiter.fadeLength;
  for (int f = 0; f < frames; ++f) {
    float* frame = samples + f * Limiter::kChannels;
    if (limiter.fadeFrames > 0) {
      const float u = 1.0f - static_cast<float>(limiter.fadeFrames) /
                                 static_cast<float>(limiter.fadeLength);
      const float g = 0.5f - 0.5f * std::cos(3.14159265f * u);
      for (int c = 0; c < Limiter::kChannels; ++c) frame[c] *= g;
      --limiter.fadeFrames;
    }
    float peak = 0;
    for (int c = 0; c < Limiter::kChannels; ++c) {
      peak = std::max(peak, std::fabs(frame[c]));
    }
    // The slot holds the oldest frame, which goes out now; this frame takes
    // its place. The window of needed gains covers that oldest frame and
    // every frame after it.
    const int slot = limiter.at;
    limiter.release =
        std::min(limiter.lowestNeeded,
                 static_cast<float>(limiter.release + (1.0 - limiter.release) *
                                                          limiter.releaseStep));
    limiter.heldSum += limiter.release - limiter.held[slot];
    limiter.held[slot] = limiter.release;
    // The running sum is made exact again once a window, so rounding never
    // builds up over a long game.
    if (++limiter.sinceExactSum == n) {
      limiter.sinceExactSum = 0;
      double sum = 0;
      for (int i = 0; i < n; ++i) sum += limiter.held[i];
      limiter.heldSum = sum;
    }
    const float gain = static_cast<float>(limiter.heldSum / n);
    for (int c = 0; c < Limiter::kChannels; ++c) {
      const float y = limiter.delayed[slot][c] * gain;
      limiter.delayed[slot][c] = frame[c];
      frame[c] = std::clamp(y, -kLimiterCeiling, kLimiterCeiling);
    }
    // The least needed gain changes only when a lower one comes in or the
    // least one leaves; with every gain at unity (the music under the knee)
    // nothing has to be looked at again.
    const float leaving = limiter.needed[slot];
    const float coming = LimiterGainFor(peak);
    limiter.needed[slot] = coming;
    if (coming < limiter.lowestNeeded) {
      limiter.lowestNeeded = coming;
    } else if (leaving == limiter.lowestNeeded && leaving < 1.0f) {
      float lowest = 1.0f;
      for (int i = 0; i < n; ++i) lowest = std::min(lowest, limiter.needed[i]);
      limiter.lowestNeeded = lowest;
    }
    limiter.at = (slot + 1) % n;
  }
}

}  // namespace sorvelin_sdl
