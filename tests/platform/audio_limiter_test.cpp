// SPDX-License-Identifier: GPL-3.0-or-later
// The limiter after the mix: transparent under its knee, never at full
// scale however much is summed into it, nor over its ceiling between the
// samples, smooth when it acts, and the fade that starts a fresh tune.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/sdl/sdl_audio_limiter.h"

namespace {

using sorvelin_sdl::Limiter;

constexpr int kRate = 44100;
constexpr int kBuffer = 1024;  // frames per mixer callback, as in the game
constexpr double kPi = 3.14159265358979323846;

// Runs interleaved stereo through a fresh limiter, buffer by buffer.
std::vector<float> Limit(std::vector<float> x, bool freshAtStart = false) {
  auto limiter = std::make_unique<Limiter>();
  sorvelin_sdl::ResetLimiter(*limiter, kRate);
  const int frames = static_cast<int>(x.size() / 2);
  for (int at = 0; at < frames; at += kBuffer) {
    sorvelin_sdl::RunLimiter(*limiter, x.data() + 2 * at,
                             std::min(kBuffer, frames - at),
                             freshAtStart && at == 0);
  }
  return x;
}

// A chord of sines, the same on both sides, `seconds` long.
std::vector<float> Tones(double seconds, double amplitude,
                         std::vector<double> hz = {220, 331, 447}) {
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<float> x(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    double v = 0;
    for (double f : hz) v += std::sin(2 * kPi * f * i / kRate);
    x[2 * i] = x[2 * i + 1] = static_cast<float>(amplitude * v / hz.size());
  }
  return x;
}

double PeakOf(const std::vector<float>& x, size_t from = 0) {
  double p = 0;
  for (size_t i = from; i < x.size(); ++i)
    p = std::max(p, double(std::fabs(x[i])));
  return p;
}

// A tone the same on both sides, starting `phase` into its cycle.
std::vector<float> Tone(double seconds, double amplitude, double hz,
                        double phase) {
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<float> x(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    x[2 * i] = x[2 * i + 1] = static_cast<float>(
        amplitude * std::sin(2 * kPi * hz * i / kRate + phase));
  }
  return x;
}

// A square wave the same on both sides: full steps from one sample to the
// next, as a hard-clipped effect has.
std::vector<float> Square(double seconds, double amplitude, int period) {
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<float> x(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    x[2 * i] = x[2 * i + 1] =
        static_cast<float>(i % period < period / 2 ? amplitude : -amplitude);
  }
  return x;
}

// The largest magnitude a converter reconstructs from one side of `x`
// (interleaved stereo), from `from` on: eight points a sample, each from
// 64 frames on either side through a Blackman-windowed sinc.
double ReconstructedPeak(const std::vector<float>& x, size_t from) {
  constexpr int kSide = 64, kSteps = 8;
  const int frames = static_cast<int>(x.size() / 2);
  double peak = 0;
  for (int i = static_cast<int>(from / 2) + kSide; i + kSide < frames; ++i) {
    for (int s = 0; s < kSteps; ++s) {
      const double at = i + static_cast<double>(s) / kSteps;
      double y = 0;
      for (int j = i - kSide + 1; j <= i + kSide; ++j) {
        const double t = at - j;
        const double sinc = t == 0 ? 1 : std::sin(kPi * t) / (kPi * t);
        const double u = (t + kSide) / (2 * kSide);
        const double w =
            0.42 - 0.5 * std::cos(2 * kPi * u) + 0.08 * std::cos(4 * kPi * u);
        y += x[2 * static_cast<size_t>(j)] * sinc * w;
      }
      peak = std::max(peak, std::fabs(y));
    }
  }
  return peak;
}

TEST(AudioLimiter, MusicUnderTheKneePassesUntouchedOnlyDelayed) {
  // Music peaking at -3.5 dBFS, as the tunes do: no gain change at all,
  // so the limiter cannot pump on the music alone. The quarter-rate tone
  // peaks there only between its samples, which sit 3 dB lower.
  struct Case {
    const char* what;
    std::vector<float> in;
  };
  const double level = std::pow(10.0, -3.5 / 20);
  const Case cases[] = {
      {"a chord", Tones(0.5, level)},
      {"a quarter-rate tone", Tone(0.5, level, kRate / 4.0, kPi / 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> out = Limit(c.in);
    const size_t delay = 2 * Limiter::kLookahead;
    for (size_t i = delay; i < c.in.size(); ++i) {
      ASSERT_EQ(out[i], c.in[i - delay]) << "at sample " << i;
    }
    for (size_t i = 0; i < delay; ++i) ASSERT_EQ(out[i], 0.0f);
  }
}

TEST(AudioLimiter, NoPeakBetweenSamplesGoesOverTheCeiling) {
  // Every sample of these sits under the ceiling, or near it, while the
  // wave they stand for swings past it between them.
  struct Case {
    const char* what;
    std::vector<float> in;
  };
  const Case cases[] = {
      {"a quarter-rate tone caught between its crests",
       Tone(0.2, 1.15, kRate / 4.0, kPi / 4)},
      {"a square wave just under the ceiling", Square(0.2, 0.86, 32)},
      {"a chord of high partials", Tones(0.2, 2.0, {7000, 9500, 12500})},
      {"a fast square far over full scale", Square(0.2, 4.0, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> out = Limit(c.in);
    EXPECT_LE(ReconstructedPeak(out, 0), sorvelin_sdl::kLimiterCeiling);
  }
}

TEST(AudioLimiter, NoSampleReachesFullScaleHoweverMuchIsSummed) {
  struct Case {
    const char* what;
    double amplitude;  // of the summed signal, 1 = full scale
    std::vector<double> hz;
  };
  const Case cases[] = {
      {"just over the ceiling", 0.95, {220}},
      {"two effects on the music", 2.0, {110, 1750, 4100}},
      {"a pile-up of every voice", 12.0, {60, 233, 1200, 3900, 9000}},
      {"a square-ish low thump", 6.0, {45, 135, 225}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> out = Limit(Tones(0.4, c.amplitude, c.hz));
    EXPECT_LE(PeakOf(out), sorvelin_sdl::kLimiterCeiling);
    EXPECT_LT(PeakOf(out), 32767.0 / 32768.0);
  }
}

TEST(AudioLimiter, ASuddenPeakIsTurnedDownAheadAndSmoothly) {
  // Quiet music, then an effect three times full scale arrives at once.
  std::vector<float> in = Tones(0.3, 0.2);
  const size_t hit = 2 * (kRate / 10);
  for (size_t i = hit; i < hit + 2 * 2000; ++i) in[i] = (i % 2 ? 3.0f : -3.0f);
  const std::vector<float> out = Limit(in);
  EXPECT_LE(PeakOf(out), sorvelin_sdl::kLimiterCeiling);
  // The gain, seen on the quiet tone before the hit, falls over the whole
  // window, never by more than one window's share per frame.
  const size_t delay = 2 * Limiter::kLookahead;
  double previous = 1;
  size_t previousAt = hit - delay;
  bool fell = false;
  for (size_t i = hit - delay; i < hit + delay; i += 2) {
    if (std::fabs(in[i - delay]) < 0.05f) continue;
    const double gain = out[i] / in[i - delay];
    const double frames = static_cast<double>(i - previousAt) / 2;
    EXPECT_LE(previous - gain, frames / Limiter::kWindow + 1e-4)
        << "gain step at frame " << i / 2;
    fell |= gain < 0.5;
    previous = gain;
    previousAt = i;
  }
  EXPECT_TRUE(fell) << "the gain was down before the peak arrived";
  // Half a second later the music is back to its own level.
  std::vector<float> longer = in;
  const std::vector<float> tail = Tones(0.6, 0.2);
  longer.insert(longer.end(), tail.begin(), tail.end());
  const std::vector<float> after = Limit(longer);
  EXPECT_GT(PeakOf(after, after.size() - 2 * 4410), 0.2 * 0.89);
}

TEST(AudioLimiter, AFreshTuneRisesFromSilence) {
  // A tune whose first sample is far from zero: without the fade it would
  // step there from silence.
  const std::vector<float> in(2 * 4096, 0.5f);
  const std::vector<float> faded = Limit(in, true);
  const std::vector<float> plain = Limit(in, false);
  const size_t start = 2 * Limiter::kLookahead;
  EXPECT_EQ(plain[start], 0.5f);
  EXPECT_LT(faded[start], 0.001f);
  // Rising all the way, and complete within 10-20 ms.
  for (size_t i = start + 2; i < faded.size(); i += 2) {
    ASSERT_GE(faded[i], faded[i - 2]) << "at frame " << i / 2;
  }
  EXPECT_LT(faded[start + 2 * (kRate / 100)], 0.5f);
  EXPECT_EQ(faded[start + 2 * (kRate / 50)], 0.5f);
}

}  // namespace
