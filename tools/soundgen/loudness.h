// SPDX-License-Identifier: GPL-3.0-or-later
// Loudness as a listener hears it (K-weighted, gated, in LUFS), shared by
// the generator, which levels every tune by it, and the audio report, which
// checks the game's output with the same yardstick.
#ifndef SORVELIN_TOOLS_SOUNDGEN_LOUDNESS_H_
#define SORVELIN_TOOLS_SOUNDGEN_LOUDNESS_H_

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "dsp.h"

namespace soundgen {

// The K-weighting curve: a shelf for the head's boost above 1.5 kHz and a
// high-pass for the ear's loss of bass, designed for any sample rate.
inline void KWeighting(double rate, Biquad* shelf, Biquad* high_pass) {
  {
    const double db = 3.999843853973347, f0 = 1681.974450955533;
    const double q = 0.7071752369554196;
    const double a = std::pow(10.0, db / 40), w = 2 * kPi * f0 / rate;
    const double c = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double sq = 2 * std::sqrt(a) * alpha;
    shelf->Set(a * ((a + 1) + (a - 1) * c + sq),
               -2 * a * ((a - 1) + (a + 1) * c),
               a * ((a + 1) + (a - 1) * c - sq), (a + 1) - (a - 1) * c + sq,
               2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - sq);
  }
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double w = 2 * kPi * f0 / rate, c = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    high_pass->Set(1, -2, 1, 1 + alpha, -2 * c, 1 - alpha);
  }
}

// Mean K-weighted power, both channels summed, of consecutive blocks of
// `block` samples every `hop` samples. `right` may be null for mono.
inline std::vector<double> BlockPowers(const float* left, const float* right,
                                       size_t n, double rate, size_t block,
                                       size_t hop) {
  std::vector<double> weighted(n, 0.0);
  for (int side = 0; side < 2; ++side) {
    const float* x = side == 0 ? left : right;
    if (!x) continue;
    Biquad shelf, hp;
    KWeighting(rate, &shelf, &hp);
    for (size_t i = 0; i < n; ++i) {
      const double y = hp.Run(shelf.Run(x[i]));
      weighted[i] += y * y;
    }
  }
  std::vector<double> blocks;
  if (block == 0 || hop == 0) return blocks;
  for (size_t at = 0; at + block <= n; at += hop) {
    double sum = 0;
    for (size_t i = at; i < at + block; ++i) sum += weighted[i];
    blocks.push_back(sum / static_cast<double>(block));
  }
  return blocks;
}

inline double PowerToLufs(double power) {
  return power > 0 ? -0.691 + 10 * std::log10(power) : -200.0;
}

// Gated integrated loudness of momentary (400 ms, 75 % overlap) block powers:
// blocks under -70 LUFS are silence, blocks 10 LU under the mean of the rest
// are pauses; the loudness is the mean of what remains.
inline double GatedLoudness(const std::vector<double>& blocks) {
  double sum = 0;
  size_t count = 0;
  for (double p : blocks) {
    if (PowerToLufs(p) > -70) {
      sum += p;
      ++count;
    }
  }
  if (count == 0) return -200.0;
  const double relative = PowerToLufs(sum / static_cast<double>(count)) - 10;
  sum = 0;
  count = 0;
  for (double p : blocks) {
    if (PowerToLufs(p) > -70 && PowerToLufs(p) > relative) {
      sum += p;
      ++count;
    }
  }
  return count ? PowerToLufs(sum / static_cast<double>(count)) : -200.0;
}

inline double IntegratedLoudness(const float* left, const float* right,
                                 size_t n, double rate) {
  const size_t block = static_cast<size_t>(0.4 * rate);
  return GatedLoudness(
      BlockPowers(left, right, n, rate, block, std::max<size_t>(block / 4, 1)));
}

// Loudness range: the spread between the 10th and 95th percentiles of the
// 3 s short-term loudness, quiet passages 20 LU under the mean left out.
inline double LoudnessRange(const float* left, const float* right, size_t n,
                            double rate) {
  const std::vector<double> blocks =
      BlockPowers(left, right, n, rate, static_cast<size_t>(3 * rate),
                  static_cast<size_t>(0.1 * rate));
  double sum = 0;
  size_t count = 0;
  for (double p : blocks) {
    if (PowerToLufs(p) > -70) {
      sum += p;
      ++count;
    }
  }
  if (count == 0) return 0;
  const double relative = PowerToLufs(sum / static_cast<double>(count)) - 20;
  std::vector<double> kept;
  for (double p : blocks) {
    const double l = PowerToLufs(p);
    if (l > -70 && l > relative) kept.push_back(l);
  }
  if (kept.size() < 2) return 0;
  std::sort(kept.begin(), kept.end());
  auto at = [&](double q) {
    return kept[static_cast<size_t>(q * static_cast<double>(kept.size() - 1) +
                                    0.5)];
  };
  return at(0.95) - at(0.10);
}

// The loudness of a short sound (LUFS): its loudest 100 ms, K-weighted.
// With `above_hz`, of what lies above that frequency only (a steep
// high-pass first): what a small speaker, which gives nothing below, plays.
inline double ShortLoudness(const std::vector<float>& x, double rate,
                            double above_hz = 0) {
  std::vector<float> y = x;
  if (above_hz > 0) {
    Biquad a = Biquad::HighPass(rate, above_hz, 0.5412);
    Biquad b = Biquad::HighPass(rate, above_hz, 1.3066);
    for (float& v : y) v = static_cast<float>(b.Run(a.Run(v)));
  }
  const size_t block = std::min(y.size(), static_cast<size_t>(0.1 * rate));
  const std::vector<double> blocks =
      BlockPowers(y.data(), nullptr, y.size(), rate, block,
                  std::max<size_t>(static_cast<size_t>(0.01 * rate), 1));
  double most = 0;
  for (double p : blocks) most = std::max(most, p);
  return PowerToLufs(most);
}

// The melody against the rest of the band (LU), over the 400 ms blocks
// where it plays: where it is within 25 LU of the whole mix. The melody is
// taken at `gain`.
inline double LeadOverBand(const float* band_left, const float* band_right,
                           const float* lead_left, const float* lead_right,
                           size_t n, double rate, double gain = 1) {
  const size_t block = static_cast<size_t>(0.4 * rate);
  const size_t hop = std::max<size_t>(block / 4, 1);
  std::vector<float> mix_left(band_left, band_left + n);
  std::vector<float> mix_right(band_right, band_right + n);
  for (size_t i = 0; i < n; ++i) {
    mix_left[i] += static_cast<float>(gain * lead_left[i]);
    mix_right[i] += static_cast<float>(gain * lead_right[i]);
  }
  const std::vector<double> m =
      BlockPowers(mix_left.data(), mix_right.data(), n, rate, block, hop);
  const std::vector<double> l =
      BlockPowers(lead_left, lead_right, n, rate, block, hop);
  const std::vector<double> b =
      BlockPowers(band_left, band_right, n, rate, block, hop);
  const double power_gain = gain * gain;
  double lead_sum = 0, band_sum = 0;
  for (size_t i = 0; i < m.size() && i < l.size() && i < b.size(); ++i) {
    if (PowerToLufs(power_gain * l[i]) < PowerToLufs(m[i]) - 25) continue;
    lead_sum += power_gain * l[i];
    band_sum += b[i];
  }
  if (band_sum <= 0 || lead_sum <= 0) return -200;
  return 10 * std::log10(lead_sum / band_sum);
}

}  // namespace soundgen

#endif  // SORVELIN_TOOLS_SOUNDGEN_LOUDNESS_H_
