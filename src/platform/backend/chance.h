// SPDX-License-Identifier: GPL-3.0-or-later
// Chance as every backend deals it: MT19937, each draw scaled to 0..n by the
// high half of r * (n + 1). The SDL2 backend, the null backend and the
// recording fake all draw through this, so a seed plays alike on each.
#pragma once

#include <cstdint>
#include <random>

// MT19937's own default, used until a seed is given.
constexpr std::uint32_t kDefaultChanceSeed = 5489u;

struct Chance {
  std::mt19937 generator{kDefaultChanceSeed};

  void Seed(std::uint32_t seed) { generator.seed(seed); }

  // A draw is taken even for a negative n, so such a call does not shift
  // the rest of the sequence.
  int UpTo(int n) {
    const std::uint64_t r = generator();
    if (n < 0) return 0;
    return static_cast<int>((r * (static_cast<std::uint64_t>(n) + 1)) >> 32);
  }
};
