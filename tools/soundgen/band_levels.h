// SPDX-License-Identifier: GPL-3.0-or-later
// The long-term spectrum of a signal, in third-octave and octave bands:
// the generator balances every tune by it and the audio report checks the
// tunes and the game's output with the same yardstick.
#ifndef SORVELIN_TOOLS_SOUNDGEN_BAND_LEVELS_H_
#define SORVELIN_TOOLS_SOUNDGEN_BAND_LEVELS_H_

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "dsp.h"

namespace soundgen {

constexpr size_t kSpectrumFft = 8192;

inline void Fft(std::vector<std::complex<double>>* a) {
  const size_t n = a->size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap((*a)[i], (*a)[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double w = -2 * kPi / static_cast<double>(len);
    const std::complex<double> step(std::cos(w), std::sin(w));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> r(1, 0);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = (*a)[i + k];
        const std::complex<double> v = (*a)[i + k + len / 2] * r;
        (*a)[i + k] = u + v;
        (*a)[i + k + len / 2] = u - v;
        r *= step;
      }
    }
  }
}

// Mean power spectrum of samples [from, to) (8192-point Hann frames, half
// overlapping, both sides summed; `right` may be null).
inline std::vector<double> PowerSpectrum(const float* left, const float* right,
                                         size_t from, size_t to) {
  std::vector<double> spectrum(kSpectrumFft / 2 + 1, 0.0);
  std::vector<double> window(kSpectrumFft);
  for (size_t i = 0; i < kSpectrumFft; ++i) {
    window[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) /
                                     static_cast<double>(kSpectrumFft));
  }
  std::vector<std::complex<double>> a(kSpectrumFft);
  size_t frames = 0;
  for (size_t at = from; at + kSpectrumFft <= to; at += kSpectrumFft / 2) {
    for (const float* side : {left, right}) {
      if (!side) continue;
      for (size_t i = 0; i < kSpectrumFft; ++i) {
        a[i] = side[at + i] * window[i];
      }
      Fft(&a);
      for (size_t k = 0; k <= kSpectrumFft / 2; ++k) {
        spectrum[k] += std::norm(a[k]);
      }
    }
    ++frames;
  }
  if (frames) {
    for (double& v : spectrum) v /= static_cast<double>(frames);
  }
  return spectrum;
}

inline double BinHz(size_t k, double rate) {
  return static_cast<double>(k) * rate / static_cast<double>(kSpectrumFft);
}

// Third-octave centres from 31.5 Hz to 16 kHz.
inline std::vector<double> ThirdOctaveCentres() {
  std::vector<double> c;
  for (int k = -15; k <= 12; ++k) c.push_back(1000 * std::pow(2.0, k / 3.0));
  return c;
}

inline std::vector<double> ThirdOctaveBands(const std::vector<double>& spectrum,
                                            double rate) {
  const std::vector<double> centres = ThirdOctaveCentres();
  std::vector<double> bands(centres.size(), 0.0);
  for (size_t b = 0; b < centres.size(); ++b) {
    const double lo = centres[b] / std::pow(2.0, 1 / 6.0);
    const double hi = centres[b] * std::pow(2.0, 1 / 6.0);
    for (size_t k = 1; k < spectrum.size(); ++k) {
      const double hz = BinHz(k, rate);
      if (hz >= lo && hz < hi) bands[b] += spectrum[k];
    }
  }
  return bands;
}

// The octaves whose balance is checked: 63 Hz to 8 kHz.
constexpr int kOctaves = 8;
inline double OctaveCentre(int k) { return 62.5 * std::pow(2.0, k); }

// Power of each octave (its three third-octave bands), in dB.
inline std::vector<double> OctaveLevelsDb(const std::vector<double>& thirds) {
  const std::vector<double> centres = ThirdOctaveCentres();
  std::vector<double> levels;
  for (int o = 0; o < kOctaves; ++o) {
    double sum = 0;
    for (size_t b = 0; b < centres.size() && b < thirds.size(); ++b) {
      const double ratio = centres[b] / OctaveCentre(o);
      if (ratio > 0.7 && ratio < 1.4) sum += thirds[b];
    }
    levels.push_back(10 * std::log10(sum + 1e-30));
  }
  return levels;
}

// Pink noise falls 3 dB an octave in density, so it has the same power in
// every octave: the octave levels less their mean are a spectrum's
// departure from that slope.
inline std::vector<double> PinkDeparture(const std::vector<double>& octave_db) {
  double mean = 0;
  for (double v : octave_db) mean += v;
  mean /= static_cast<double>(octave_db.empty() ? 1 : octave_db.size());
  std::vector<double> d;
  for (double v : octave_db) d.push_back(v - mean);
  return d;
}

inline double RmsDb(const std::vector<double>& d) {
  double sum = 0;
  for (double v : d) sum += v * v;
  return d.empty() ? 0 : std::sqrt(sum / static_cast<double>(d.size()));
}

// The share of the power at or above `hz`, 0-1.
inline double ShareAbove(const std::vector<double>& spectrum, double hz,
                         double rate) {
  double total = 0, above = 0;
  for (size_t k = 1; k < spectrum.size(); ++k) {
    total += spectrum[k];
    if (BinHz(k, rate) >= hz) above += spectrum[k];
  }
  return total > 0 ? above / total : 0;
}

}  // namespace soundgen

#endif  // SORVELIN_TOOLS_SOUNDGEN_BAND_LEVELS_H_
