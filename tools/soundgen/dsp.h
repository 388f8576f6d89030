// SPDX-License-Identifier: GPL-3.0-or-later
// Small signal-processing pieces shared by the effects and the music mix.
#ifndef SORVELIN_TOOLS_SOUNDGEN_DSP_H_
#define SORVELIN_TOOLS_SOUNDGEN_DSP_H_

#include <cmath>
#include <vector>

namespace soundgen {

// Filters audio one sample at a time and measures or limits its level. A factory such as LowPass
// turns a frequency into coefficients, and Run then pushes the signal through them in order. The
// filter's memory lives in the Biquad itself, so each continuous signal needs an object of its
// own. The level functions keep no state and treat an amplitude of 1.0 as 0 dB.
constexpr double kPi = 3.14159265358979323846;

// Biquad filters after Robert Bristow-Johnson's cookbook.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  // The last two inputs and outputs. A caller can replace the coefficients alone, as AddSweep
  // does, and the sound carries on without a restart.
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  double Run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value moves first; the other way round, both would hold the newest sample.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
  void Set(double nb0, double nb1, double nb2, double a0, double na1,
           double na2) {
    // Dividing by a0 here, which must not be zero, spares Run a division on each sample.
    b0 = nb0 / a0;
    b1 = nb1 / a0;
    b2 = nb2 / a0;
    a1 = na1 / a0;
    a2 = na2 / a0;
  }
  static Biquad LowPass(double rate, double hz, double q) {
    Biquad f;
    const double w = 2 * kPi * hz / rate, c = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    f.Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    return f;
  }
  static Biquad HighPass(double rate, double hz, double q) {
    Biquad f;
    const double w = 2 * kPi * hz / rate, c = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    f.Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    return f;
  }
  static Biquad BandPass(double rate, double hz, double q) {
    Biquad f;
    const double w = 2 * kPi * hz / rate, c = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    // At the centre the gain is alpha / alpha = 1, so q changes the width but not the height.
    f.Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
    return f;
  }
  static Biquad Peak(double rate, double hz, double q, double db) {
    Biquad f;
    // Dividing by 40 makes a the square root of the gain, since the numerator and denominator each
    // contribute one factor: 4 dB gives a = 1.259 and a * a = 1.585 at the centre.
    const double a = std::pow(10.0, db / 40), w = 2 * kPi * hz / rate;
    const double c = std::cos(w), alpha = std::sin(w) / (2 * q);
    f.Set(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c,
          1 - alpha / a);
    return f;
  }
  static Biquad LowShelf(double rate, double hz, double db) {
    Biquad f;
    const double a = std::pow(10.0, db / 40), w = 2 * kPi * hz / rate;
    const double c = std::cos(w), s = std::sin(w);
    const double alpha = s / 2 * std::sqrt(2.0);
    const double sq = 2 * std::sqrt(a) * alpha;
    f.Set(a * ((a + 1) - (a - 1) * c + sq), 2 * a * ((a - 1) - (a + 1) * c),
          a * ((a + 1) - (a - 1) * c - sq), (a + 1) + (a - 1) * c + sq,
          -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - sq);
    return f;
  }
  static Biquad HighShelf(double rate, double hz, double db) {
    Biquad f;
    const double a = std::pow(10.0, db / 40), w = 2 * kPi * hz / rate;
    const double c = std::cos(w), s = std::sin(w);
    const double alpha = s / 2 * std::sqrt(2.0);
    const double sq = 2 * std::sqrt(a) * alpha;
    f.Set(a * ((a + 1) + (a - 1) * c + sq), -2 * a * ((a - 1) + (a + 1) * c),
          a * ((a + 1) + (a - 1) * c - sq), (a + 1) - (a - 1) * c + sq,
          2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - sq);
    return f;
  }
};

inline double Rms(const std::vector<float>& x) {
  double sum = 0;
  for (float v : x) sum += static_cast<double>(v) * v;
  // An empty buffer counts as silence, which avoids dividing by zero.
  return x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
}

inline double Peak(const std::vector<float>& x) {
  double p = 0;
  for (float v : x) p = std::max(p, static_cast<double>(std::fabs(v)));
  return p;
}

inline double DbToGain(double db) { return std::pow(10.0, db / 20); }
inline double GainToDb(double g) { return 20 * std::log10(g); }

// Memoryless soft knee: transparent below `knee`, approaching `ceiling`
// smoothly above it. Being memoryless it keeps a seamless loop seamless.
inline double SoftClip(double x, double knee, double ceiling) {
  const double a = std::fabs(x);
  if (a <= knee) return x;
  const double room = ceiling - knee;
  // The slope is 1 at the knee, so the curve joins without a corner. With knee 0.5 and ceiling 1,
  // an input of 1 gives 0.5 + 0.5 * tanh(1) = 0.88.
  const double y = knee + room * std::tanh((a - knee) / room);
  return x < 0 ? -y : y;
}

}  // namespace soundgen

#endif  // SORVELIN_TOOLS_SOUNDGEN_DSP_H_
