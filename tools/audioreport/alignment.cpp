// SPDX-License-Identifier: GPL-3.0-or-later
#include "alignment.h"

#include <algorithm>

namespace audioreport {

namespace {

bool Silent(const Stereo& x, size_t from, size_t to) {
  if (to > x.size()) return false;
  for (size_t i = from; i < to; ++i) {
    if (x.left[i] != 0 || x.right[i] != 0) return false;
  }
  return true;
}

}  // namespace

long MusicRunLead(const Stereo& music, const std::vector<size_t>& silent,
                  const std::vector<size_t>& begins, size_t delay,
                  size_t buffer, size_t most) {
  // A frame's grace at each end: the last sample of a fade-out and the
  // first of a fade-in round to zero or not.
  constexpr size_t kGrace = 2;
  struct Gap {
    size_t from, to;
  };
  std::vector<Gap> gaps;
  for (size_t s : silent) {
    const auto next = std::upper_bound(begins.begin(), begins.end(), s);
    if (next != begins.end() && *next > s + 2 * kGrace) {
      gaps.push_back({s + delay + kGrace, *next + delay - kGrace});
    }
  }
  if (gaps.empty()) return 0;
  for (size_t lead = 0; lead <= most; lead += std::max<size_t>(buffer, 1)) {
    const bool fits = std::all_of(gaps.begin(), gaps.end(), [&](const Gap& g) {
      return Silent(music, g.from + lead, g.to + lead);
    });
    if (fits) return static_cast<long>(lead);
  }
  return -1;
}

size_t FirstSound(const Stereo& x) {
  for (size_t i = 0; i < x.size(); ++i) {
    if (x.left[i] != 0 || x.right[i] != 0) return i;
  }
  return x.size();
}

}  // namespace audioreport
