// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "band_levels.h"
#include "dsp.h"

namespace audioreport {

namespace {

// The largest 16-bit sample as a float. It is an exact binary fraction, so 32767 read back as
// 32767 / 32768 meets the >= test below instead of missing it by rounding.
constexpr double kFullScale = 32767.0 / 32768.0;
}  // namespace

// Both sides share one 441-frame window, so a window clipped left and right counts once, while the
// sample count takes each side by itself. The last window may be shorter: 1000 frames make windows
// at 0, 441 and 882. An empty range returns the defaults, which also keeps the divisions below
// from a zero count.
Clipping MeasureClipping(const Stereo& x, size_t from, size_t to) {
  Clipping c;
  to = std::min(to, x.size());
  if (from >= to) return c;
  const size_t window = static_cast<size_t>(kRate / 100);
  size_t clipped = 0, windows = 0, clipped_windows = 0;
  double peak = 0;
  for (size_t at = from; at < to; at += window) {
    bool any = false;
    for (size_t i = at; i < std::min(to, at + window); ++i) {
      for (const std::vector<float>* side : {&x.left, &x.right}) {
        if (side->empty()) continue;
        const double v = std::fabs((*side)[i]);
        peak = std::max(peak, v);
        if (v >= kFullScale) {
          ++clipped;
          any = true;
        }
      }
    }
    ++windows;
    clipped_windows += any;
  }
  const size_t sides = x.right.empty() ? 1 : 2;
  c.sample_share =
      static_cast<double>(clipped) / static_cast<double>((to - from) * sides);
  c.window_share =
      static_cast<double>(clipped_windows) / static_cast<double>(windows);
  c.peak_db = peak > 0 ? 20 * std::log10(peak) : -200;
  return c;
}

// Entry b here names band b of BandsOf(); RangeDb and SpectralDistance pair the two by index.
std::vector<double> BandCentres() { return soundgen::ThirdOctaveCentres(); }

// A null right pointer marks a mono signal. Clamping `to` is what lets the default of size_t(-1)
// mean the end.
std::vector<double> PowerSpectrum(const Stereo& x, size_t from, size_t to) {
  return soundgen::PowerSpectrum(x.left.data(),
                                 x.right.empty() ? nullptr : x.right.data(),
                                 from, std::min(to, x.size()));
}

std::vector<double> BandsOf(const std::vector<double>& spectrum) {
  return soundgen::ThirdOctaveBands(spectrum, kRate);
}

std::vector<double> BandPowers(const Stereo& x) {
  return BandsOf(PowerSpectrum(x));
}

double ShareAbove(const std::vector<double>& spectrum, double hz) {
  return soundgen::ShareAbove(spectrum, hz, kRate);
}

std::vector<double> OctaveCentres() {
  std::vector<double> c;
  for (int k = 0; k < soundgen::kOctaves; ++k) {
    c.push_back(soundgen::OctaveCentre(k));
  }
  return c;
}

std::vector<double> OctaveLevelsDb(const std::vector<double>& bands) {
  return soundgen::OctaveLevelsDb(bands);
}

double PinkDeviationDb(const std::vector<double>& octave_db) {
  return soundgen::RmsDb(soundgen::PinkDeparture(octave_db));
}

double TruePeakDb(const Stereo& x, size_t from, size_t to) {
  to = std::min(to, x.size());
  // Windowed-sinc interpolation at the three points between samples.
  constexpr int kTaps = 16;  // on each side
  constexpr int kPhases = 4;
  double kernel[kPhases][2 * kTaps];
  for (int p = 1; p < kPhases; ++p) {
    const double frac = static_cast<double>(p) / kPhases;
    for (int k = 0; k < 2 * kTaps; ++k) {
      // The taps run from 15 samples before i to 16 after. frac is 0.25, 0.5 or 0.75, so t is
      // never zero and the sinc needs no special case; phase 0 is the sample itself and its kernel
      // row stays unset and unread.
      const double t = static_cast<double>(k - kTaps + 1) - frac;
      const double sinc = std::sin(soundgen::kPi * t) / (soundgen::kPi * t);
      const double w = 0.5 + 0.5 * std::cos(soundgen::kPi * t / (kTaps + 1));
      kernel[p][k] = sinc * w;
    }
  }
  double peak = 0;
  for (const std::vector<float>* side : {&x.left, &x.right}) {
    if (side->empty()) continue;
    const std::vector<float>& v = *side;
    for (size_t i = from; i < to; ++i) {
      peak = std::max(peak, static_cast<double>(std::fabs(v[i])));
      // Near the ends of the signal the kernel would reach outside it, so there the samples alone
      // count. The limit is the whole signal, not from..to: taps may read frames outside the
      // range.
      if (i < kTaps || i + kTaps >= v.size()) continue;
      for (int p = 1; p < kPhases; ++p) {
        double y = 0;
        for (int k = 0; k < 2 * kTaps; ++k) {
          y += kernel[p][k] * v[i + static_cast<size_t>(k) - kTaps + 1];
        }
        peak = std::max(peak, std::fabs(y));
      }
    }
  }
  return peak > 0 ? 20 * std::log10(peak) : -200;
}

// Starts at frame 1 at the earliest because each step looks back one sample; with from = 100 the
// step from 99 to 100 is included. A jump of 0.01 gives -40 dB.
double LargestStepDb(const Stereo& x, size_t from, size_t to) {
  to = std::min(to, x.size());
  double step = 0;
  for (const std::vector<float>* side : {&x.left, &x.right}) {
    if (side->empty()) continue;
    for (size_t i = std::max<size_t>(from, 1); i < to; ++i) {
      step = std::max(
          step, static_cast<double>(std::fabs((*side)[i] - (*side)[i - 1])));
    }
  }
  return step > 0 ? 20 * std::log10(step) : -200;
}

double RangeDb(const std::vector<double>& bands, double lo, double hi) {
  const std::vector<double> centres = BandCentres();
  double sum = 0;
  for (size_t b = 0; b < bands.size(); ++b) {
    // The 5 % margin lets a centre slightly off its nominal figure still match, yet stays well
    // inside the 26 % between neighbouring bands: 80 to 125 accepts 76 to 131.25, so neither 63
    // nor 160 comes in.
    if (centres[b] >= lo * 0.95 && centres[b] <= hi * 1.05) sum += bands[b];
  }
  return sum > 0 ? 10 * std::log10(sum) : -200;
}

// Subtracting each spectrum's mean in dB removes a plain gain: if b is four times a, every band
// and the mean differ by 6.02 dB and the distance is 0. Both inputs are indexed by centre, so each
// needs a value for every band.
double SpectralDistance(const std::vector<double>& a,
                        const std::vector<double>& b) {
  const std::vector<double> centres = BandCentres();
  std::vector<double> da, db;
  for (size_t i = 0; i < centres.size(); ++i) {
    if (centres[i] < 49) continue;
    // The tiny addend turns an empty band into -200 dB instead of minus infinity, which would
    // spoil the mean.
    da.push_back(10 * std::log10(a[i] + 1e-20));
    db.push_back(10 * std::log10(b[i] + 1e-20));
  }
  double ma = 0, mb = 0;
  for (size_t i = 0; i < da.size(); ++i) {
    ma += da[i];
    mb += db[i];
  }
  ma /= static_cast<double>(da.size());
  mb /= static_cast<double>(db.size());
  double sum = 0;
  for (size_t i = 0; i < da.size(); ++i) {
    const double d = (da[i] - ma) - (db[i] - mb);
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(da.size()));
}

// The spans truncate to 220 and 44 samples. Windows that would run past the end are left out, so a
// signal under 220 samples gives an empty envelope, which the callers test for.
std::vector<double> Envelope(const std::vector<float>& x) {
  const size_t span = static_cast<size_t>(0.005 * kRate);
  const size_t hop = static_cast<size_t>(0.001 * kRate);
  std::vector<double> env;
  for (size_t at = 0; at + span <= x.size(); at += hop) {
    double sum = 0;
    for (size_t i = at; i < at + span; ++i) sum += double(x[i]) * x[i];
    env.push_back(std::sqrt(sum / static_cast<double>(span)));
  }
  return env;
}

// Takes one envelope step as one millisecond. Of equal peaks the earliest wins.
double PeakTimeMs(const std::vector<float>& x) {
  const std::vector<double> env = Envelope(x);
  if (env.empty()) return 0;
  // The window's centre, 2.5 ms in.
  return static_cast<double>(std::max_element(env.begin(), env.end()) -
                             env.begin()) +
         2.5;
}

// Two filters in series cut more steeply than one. They are made anew for each call and must be
// fed from the first sample on, since each output depends on the samples before it.
double LowBandPeakTimeMs(const std::vector<float>& x, double hz) {
  soundgen::Biquad a = soundgen::Biquad::LowPass(kRate, hz, 0.707);
  soundgen::Biquad b = soundgen::Biquad::LowPass(kRate, hz, 0.707);
  std::vector<float> low(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    low[i] = static_cast<float>(b.Run(a.Run(x[i])));
  }
  return PeakTimeMs(low);
}

// The end is the last full window, which can stop up to 43 samples short: with 300 samples it
// covers 44 to 263.
double EndLevelDb(const std::vector<float>& x) {
  const std::vector<double> env = Envelope(x);
  if (env.empty()) return -200;
  const double peak = *std::max_element(env.begin(), env.end());
  const double end = env.back();
  return end > 0 && peak > 0 ? 20 * std::log10(end / peak) : -200;
}

// Windows of 1764 samples every 1102 are compared with copies of themselves 73 to 630 samples
// later, hence the max_lag kept free at the end. Each window adds one entry, 0 when unvoiced, so
// an entry's index still tells its time.
std::vector<double> PitchContour(const std::vector<float>& x) {
  const size_t span = static_cast<size_t>(0.04 * kRate);
  const size_t hop = static_cast<size_t>(0.025 * kRate);
  const size_t min_lag = static_cast<size_t>(kRate / 600);
  const size_t max_lag = static_cast<size_t>(kRate / 70);
  double peak = 0;
  for (float v : x) peak = std::max(peak, double(std::fabs(v)));
  std::vector<double> contour;
  for (size_t at = 0; at + span + max_lag <= x.size(); at += hop) {
    double energy = 0;
    for (size_t i = at; i < at + span; ++i) energy += double(x[i]) * x[i];
    const double rms = std::sqrt(energy / static_cast<double>(span));
    // Quieter than 5 % of the signal's peak, about -26 dB, counts as a pause.
    if (rms < 0.05 * peak) {
      contour.push_back(0);
      continue;
    }
    // Normalised autocorrelation; the first lag within 10 % of the best
    // avoids picking an octave below.
    std::vector<double> r(max_lag + 1, 0.0);
    double best = 0;
    for (size_t lag = min_lag; lag <= max_lag; ++lag) {
      double s = 0, e1 = 0, e2 = 0;
      for (size_t i = at; i < at + span; ++i) {
        s += double(x[i]) * x[i + lag];
        e1 += double(x[i]) * x[i];
        e2 += double(x[i + lag]) * x[i + lag];
      }
      // Dividing by the energy of both stretches keeps a fading voice near 1 although its later
      // copy is weaker. The small term avoids 0 / 0 in silence, which then ends as unvoiced
      // through the 0.5 test.
      r[lag] = s / std::sqrt(e1 * e2 + 1e-30);
      best = std::max(best, r[lag]);
    }
    if (best < 0.5) {
      contour.push_back(0);
      continue;
    }
    size_t pick = 0;
    // A period of 200 samples also matches at 400 and 600; taking the first local peak gives 44100
    // / 200 = 220.5 Hz. The end lags serve only as neighbours, and with no such peak pick stays 0
    // and the window counts as unvoiced.
    for (size_t lag = min_lag + 1; lag < max_lag; ++lag) {
      if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] &&
          r[lag] >= r[lag + 1]) {
        pick = lag;
        break;
      }
    }
    contour.push_back(pick ? kRate / static_cast<double>(pick) : 0);
  }
  return contour;
}

}  // namespace audioreport
