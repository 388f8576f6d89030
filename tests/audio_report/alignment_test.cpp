// SPDX-License-Identifier: GPL-3.0-or-later
// A recording made under load starts with silent buffers the game's sound
// log never counted; the report must find them or every scene change it
// measures lands in the middle of a tune.
#include "alignment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace audioreport {
namespace {

constexpr size_t kBuffer = 64, kDelay = 8;

// A run as the game's mixer makes it: a tone throughout, except digital
// silence from each `silent` to the next `begins` (plus the delay), all
// after `lead` frames of the device's own silence.
Stereo MadeRun(size_t frames, size_t lead, const std::vector<size_t>& silent,
               const std::vector<size_t>& begins) {
  Stereo x;
  x.left.assign(lead + frames, 0.0f);
  x.right.assign(lead + frames, 0.0f);
  for (size_t i = 0; i < frames; ++i) {
    bool quiet = false;
    for (size_t g = 0; g < silent.size(); ++g) {
      quiet |= i >= silent[g] + kDelay && i < begins[g] + kDelay;
    }
    if (quiet) continue;
    x.left[lead + i] = 0.5f * std::sin(0.3f * static_cast<float>(i));
    x.right[lead + i] = 0.5f * std::cos(0.3f * static_cast<float>(i));
  }
  return x;
}

TEST(AudioAlignment, FindsTheLeadOfTheDevicesSilence) {
  const std::vector<size_t> silent = {1000, 2500, 4100},
                            begins = {1040, 2530, 4150};
  struct Case {
    size_t lead;
    long want;
  } cases[] = {{0, 0}, {kBuffer, 64}, {5 * kBuffer, 320}};
  for (const Case& c : cases) {
    const Stereo run = MadeRun(6000, c.lead, silent, begins);
    EXPECT_EQ(MusicRunLead(run, silent, begins, kDelay, kBuffer, 16 * kBuffer),
              c.want)
        << "lead " << c.lead;
  }
}

TEST(AudioAlignment, SaysWhenTheLogDoesNotMatch) {
  const std::vector<size_t> silent = {1000, 2500}, begins = {1040, 2530};
  // Gaps the file does not have, and a lead past the search.
  const Stereo other = MadeRun(6000, 0, {1500}, {1540});
  EXPECT_EQ(MusicRunLead(other, silent, begins, kDelay, kBuffer, 16 * kBuffer),
            -1);
  const Stereo late = MadeRun(6000, 20 * kBuffer, silent, begins);
  EXPECT_EQ(MusicRunLead(late, silent, begins, kDelay, kBuffer, 16 * kBuffer),
            -1);
  // No gap at all: nothing to go by, positions as logged.
  EXPECT_EQ(MusicRunLead(other, {}, {}, kDelay, kBuffer, 16 * kBuffer), 0);
}

TEST(AudioAlignment, FirstSound) {
  // The tone's right channel sounds from its first frame.
  EXPECT_EQ(FirstSound(MadeRun(100, 3 * kBuffer, {}, {})), 3 * kBuffer);
  Stereo none;
  none.left.assign(10, 0.0f);
  none.right.assign(10, 0.0f);
  EXPECT_EQ(FirstSound(none), 10u);
}

}  // namespace
}  // namespace audioreport
