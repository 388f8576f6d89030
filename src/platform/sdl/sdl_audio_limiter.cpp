// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/sdl_audio_limiter.h"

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
constexpr double kPi = 3.14159265358979323846;

}  // namespace

float LimiterGainFor(float peak) {
  if (peak <= kLimiterKnee) return 1.0f;
  const float room = kLimiterCeiling - kLimiterKnee;
  const float limited =
      kLimiterKnee + room * std::tanh((peak - kLimiterKnee) / room);
  return limited / peak;
}

void ResetLimiter(Limiter& limiter, int rate) {
  constexpr int r = Limiter::kReach;
  for (int c = 0; c < Limiter::kChannels; ++c) {
    for (int i = 0; i < 4 * r; ++i) limiter.recent[c][i] = 0;
  }
  limiter.recentAt = 0;
  // Windowed sinc at a quarter, a half and three quarters of the way from
  // one frame to the next.
  double largestSum = 0;
  for (int p = 0; p < Limiter::kPhases; ++p) {
    const double frac = static_cast<double>(p + 1) / (Limiter::kPhases + 1);
    double sum = 0;
    for (int k = 0; k < 2 * r; ++k) {
      const double t = static_cast<double>(k - r + 1) - frac;
      const double sinc = std::sin(kPi * t) / (kPi * t);
      const double window = 0.5 + 0.5 * std::cos(kPi * t / (r + 1));
      limiter.kernel[p][k] = static_cast<float>(sinc * window);
      sum += std::fabs(sinc * window);
    }
    largestSum = std::max(largestSum, sum);
  }
  limiter.interpolateAbove =
      static_cast<float>(kLimiterKnee / (kBetweenMargin * largestSum));
  limiter.interpolateFor = 0;
  limiter.lastBetween = 0;
  for (int i = 0; i < Limiter::kWindow; ++i) {
    for (int c = 0; c < Limiter::kChannels; ++c) limiter.delayed[i][c] = 0;
    limiter.needed[i] = 1.0f;
    limiter.held[i] = 1.0f;
  }
  limiter.at = 0;
  limiter.lowestNeeded = 1.0f;
  limiter.heldSum = Limiter::kWindow;
  limiter.sinceExactSum = 0;
  limiter.release = 1.0f;
  limiter.releaseStep = 1.0 - std::exp(-1.0 / (kReleaseSeconds * rate));
  limiter.fadeLength = std::max(1, static_cast<int>(kFadeSeconds * rate));
  limiter.fadeFrames = 0;
}

namespace {

// The largest magnitude between the frame `kReach` back and the next one,
// on either side, from the frames kept in `recent`.
float PeakBetween(const Limiter& limiter) {
  constexpr int span = 2 * Limiter::kReach;
  float peak = 0;
  for (int c = 0; c < Limiter::kChannels; ++c) {
    const float* x = limiter.recent[c] + limiter.recentAt + 1;
    for (int p = 0; p < Limiter::kPhases; ++p) {
      const float* h = limiter.kernel[p];
      // Four sums side by side: the taps do not wait on one another.
      float y[4] = {};
      for (int k = 0; k < span; k += 4) {
        for (int j = 0; j < 4; ++j) y[j] += h[k + j] * x[k + j];
      }
      peak = std::max(peak, std::fabs((y[0] + y[1]) + (y[2] + y[3])));
    }
  }
  return peak;
}

}  // namespace

// Each frame's gain is the mean of the released gains over the window, and
// every one of those is at most the gain the frame needs (each window of the
// minimum covers it): so no frame leaves above the ceiling, and the gain
// changes over the whole window rather than at once. A frame enters the
// window once the frames after it that its reconstruction depends on have
// come in, so what it needs counts the peaks on its either side.
void RunLimiter(Limiter& limiter, float* samples, int frames, bool musicFresh) {
  constexpr int n = Limiter::kWindow;
  constexpr int span = 2 * Limiter::kReach;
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
    limiter.recentAt = (limiter.recentAt + 1) % span;
    float newest = 0;
    for (int c = 0; c < Limiter::kChannels; ++c) {
      // The newest frame ends the row that starts after it.
      limiter.recent[c][limiter.recentAt] = frame[c];
      limiter.recent[c][limiter.recentAt + span] = frame[c];
      newest = std::max(newest, std::fabs(frame[c]));
    }
    if (newest > limiter.interpolateAbove) limiter.interpolateFor = span;
    // The frame that enters the window now, and the peaks between it and
    // its neighbours.
    float in[Limiter::kChannels];
    float peak = 0;
    for (int c = 0; c < Limiter::kChannels; ++c) {
      in[c] = limiter.recent[c][limiter.recentAt + Limiter::kReach];
      peak = std::max(peak, std::fabs(in[c]));
    }
    float between = 0;
    if (limiter.interpolateFor > 0) {
      --limiter.interpolateFor;
      between = PeakBetween(limiter);
    }
    peak =
        std::max(peak, kBetweenMargin * std::max(between, limiter.lastBetween));
    limiter.lastBetween = between;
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
      limiter.delayed[slot][c] = in[c];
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
