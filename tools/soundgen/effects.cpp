// SPDX-License-Identifier: GPL-3.0-or-later
#include "effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp.h"
#include "score.h"
#include "speech.h"

namespace soundgen {

namespace {

constexpr double kRate = kSampleRate;

class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t state_;
};

std::vector<float> Samples(double seconds) {
  return std::vector<float>(static_cast<size_t>(seconds * kRate + 0.5), 0.f);
}

// Scales to the effect's peak and fades the last milliseconds to silence.
void Finish(std::vector<float>* x, double peak_db, size_t fade_samples = 220) {
  const size_t fade = std::min<size_t>(x->size(), fade_samples);
  for (size_t i = 0; i < fade; ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(fade);
    (*x)[x->size() - 1 - i] *= static_cast<float>(u * u);
  }
  const double peak = Peak(*x);
  if (peak <= 0) return;
  const double g = DbToGain(peak_db) / peak;
  for (float& v : *x) v = static_cast<float>(v * g);
}

// Noise through a band-pass whose centre follows `centre(t)`: the air torn
// by a moving blade.
void AddSweep(std::vector<float>* x, size_t start, double seconds,
              uint32_t seed, double q, double (*centre)(double),
              double (*envelope)(double), double level) {
  Noise noise(seed);
  Biquad bp, bp2;
  const size_t n = static_cast<size_t>(seconds * kRate);
  for (size_t i = 0; i < n && start + i < x->size(); ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(n);
    if (i % 32 == 0) {
      const Biquad f = Biquad::BandPass(kRate, centre(u), q);
      bp.b0 = bp2.b0 = f.b0;
      bp.b1 = bp2.b1 = f.b1;
      bp.b2 = bp2.b2 = f.b2;
      bp.a1 = bp2.a1 = f.a1;
      bp.a2 = bp2.a2 = f.a2;
    }
    (*x)[start + i] +=
        static_cast<float>(level * envelope(u) * bp2.Run(bp.Run(noise.Next())));
  }
}

// Inharmonic partials of a struck blade, decaying at their own rates.
void AddRing(std::vector<float>* x, size_t start, const double* hz, int count,
             double tau, double level) {
  for (size_t i = start; i < x->size(); ++i) {
    const double t = static_cast<double>(i - start) / kRate;
    double s = 0;
    for (int k = 0; k < count; ++k) {
      s += std::sin(2 * kPi * hz[k] * t) *
           std::exp(-t / (tau / (1 + 0.4 * k))) / (1 + k);
    }
    const double attack = std::min(1.0, t / 0.004);
    (*x)[i] += static_cast<float>(level * attack * s);
  }
}

}  // namespace

std::vector<float> CursorTick() {
  std::vector<float> x = Samples(0.06);
  Noise noise(7);
  Biquad click = Biquad::BandPass(kRate, 5000, 1.2);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double attack = std::min(1.0, t / 0.0008);
    const double body = std::exp(-t / 0.010);
    double s =
        std::sin(2 * kPi * 1950 * t) + 0.35 * std::sin(2 * kPi * 3900 * t);
    s *= attack * body;
    s += 1.6 * click.Run(noise.Next()) * std::exp(-t / 0.0015);
    x[i] = static_cast<float>(s);
  }
  Finish(&x, kTickPeakDb);
  return x;
}

// The blade is at its fastest, and the whoosh at its loudest, within a
// couple of frames of the key: the sound lands with the press.
std::vector<float> BladeWhoosh() {
  std::vector<float> x = Samples(0.2);
  // The air torn between 1 and 5 kHz: higher, it would only hiss over the
  // music, which has little up there.
  AddSweep(
      &x, 0, 0.19, 11, 2.2,
      [](double u) {
        return 1100 + 3900 * std::sin(kPi * std::min(1.0, 0.35 + u * 1.2));
      },
      [](double u) {
        return u < 0.09 ? std::pow(u / 0.09, 1.5)
                        : std::exp(-(u - 0.09) * 9.0) * (1 - u) / 0.91;
      },
      1.0);
  const double shing[] = {3170, 4740, 6310};
  AddRing(&x, static_cast<size_t>(0.012 * kRate), shing, 3, 0.05, 0.08);
  Biquad top1 = Biquad::LowPass(kRate, 6000, 0.7);
  Biquad top2 = Biquad::LowPass(kRate, 6000, 0.7);
  for (float& v : x) v = static_cast<float>(top2.Run(top1.Run(v)));
  Finish(&x, kWhooshPeakDb, 441);
  return x;
}

// A short, heavy swing straight into the strike: the impact is the loudest
// moment and comes within a few frames of the key. It is the biggest hit
// of the game, so it is set louder than the plain slash, and its weight is
// not only in a thump a laptop cannot play: the thump is driven into
// overtones, and the crunch of the strike sits at 300-900 Hz, where every
// speaker gives something and the band leaves room.
std::vector<float> HeavySlash() {
  std::vector<float> x = Samples(0.4);
  const double swing = 0.028;
  AddSweep(
      &x, 0, swing + 0.01, 23, 1.6, [](double u) { return 700 + 2800 * u; },
      [](double u) { return u < 0.8 ? std::pow(u / 0.8, 1.5) : 1.0; }, 1.6);
  // The impact: a falling thump, the crunch, a burst of grit and the blade
  // ringing.
  const size_t hit = static_cast<size_t>(swing * kRate);
  Noise noise(31);
  Biquad lp = Biquad::LowPass(kRate, 4200, 0.8);
  Biquad crack = Biquad::BandPass(kRate, 1800, 1.1);
  Biquad crunch1 = Biquad::BandPass(kRate, 520, 0.8);
  Biquad crunch2 = Biquad::BandPass(kRate, 520, 0.8);
  double phase = 0;
  for (size_t i = hit; i < x.size(); ++i) {
    const double t = static_cast<double>(i - hit) / kRate;
    const double hz = 90 + 90 * std::exp(-t / 0.02);
    phase += 2 * kPi * hz / kRate;
    const double attack = std::min(1.0, t / 0.002);
    const double thump = std::sin(phase) * std::exp(-t / 0.035);
    const double n = noise.Next();
    const double grit = lp.Run(n) * std::exp(-t / 0.035);
    const double snap = crack.Run(n) * std::exp(-t / 0.012);
    const double crunch = crunch2.Run(crunch1.Run(n)) * std::exp(-t / 0.06);
    x[i] +=
        static_cast<float>(attack * (std::tanh(3.5 * thump) * 0.55 +
                                     crunch * 14.0 + grit * 1.0 + snap * 3.0));
  }
  const double ring[] = {1870, 2950, 4410, 5690};
  AddRing(&x, hit, ring, 4, 0.09, 0.12);
  for (size_t i = x.size() * 3 / 4; i < x.size(); ++i) {
    const double u =
        static_cast<double>(x.size() - i) / static_cast<double>(x.size() / 4);
    x[i] *= static_cast<float>(u);
  }
  // Set 2 dB hotter than its peak allows, the crack of the impact
  // rounded off under the peak by a soft knee: the hit weighs more than
  // its one loudest sample.
  Finish(&x, kHeavySlashPeakDb + 2.0);
  const double knee = DbToGain(kHeavySlashPeakDb - 4);
  const double ceiling = DbToGain(kHeavySlashPeakDb);
  for (float& v : x) v = static_cast<float>(SoftClip(v, knee, ceiling));
  return x;
}

bool BattleShout(std::vector<float>* out, std::string* error) {
  // A lower male variant when the data has it. A long open vowel, spoken
  // slowly and nearly on one pitch: the climb of the cry is made below, and
  // a speaking voice's own falling tune would fight it (a falling pitch
  // sounds calm, not like a cry).
  const SpeechVoice voice = {"en+m3", "en", 160, 95, 10};
  std::vector<Speech> spoken;
  if (!Speak(voice, {"hyaah"}, false, &spoken, error)) return false;
  const Speech& speech = spoken[0];
  const size_t first = speech.first, last = speech.last;
  // Up to 44.1 kHz by cubic interpolation, read ever faster so that the
  // voice climbs through the word, about a third higher at its end (some
  // 180 to 230 Hz over 0.3 s), with a little grit and chest.
  const double ratio = static_cast<double>(speech.rate) / kRate;
  const double span = static_cast<double>(last - first);
  Biquad chest = Biquad::Peak(kRate, 220, 1.0, 4);
  Biquad air = Biquad::LowPass(kRate, 9000, 0.7);
  out->clear();
  for (double pos = static_cast<double>(first);
       pos < static_cast<double>(last);) {
    const double v = SpeechAt(speech, pos);
    out->push_back(static_cast<float>(air.Run(chest.Run(std::tanh(2.5 * v)))));
    const double u = (pos - static_cast<double>(first)) / span;
    pos += ratio * (1.0 + 0.7 * u);
  }
  const size_t n = out->size();
  const size_t fade = std::min<size_t>(n, 220);
  for (size_t i = 0; i < fade; ++i) (*out)[i] *= static_cast<float>(i) / fade;
  // The cry dies away rather than stopping where the speech was trimmed.
  Finish(out, kShoutPeakDb, std::min<size_t>(n / 3, 3500));
  return true;
}

}  // namespace soundgen
