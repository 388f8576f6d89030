// SPDX-License-Identifier: GPL-3.0-or-later
// Time and chance: MT19937 draws scaled exactly, seeds from the options or
// the clock. A keys file's seed is the replay's (tests/replay).
#include <climits>
#include <random>

#include "platform_fixture.h"

namespace {

using ChanceTest = PlatformTest;

// The first outputs of MT19937 seeded with 5489, from the reference
// implementation.
constexpr std::uint32_t kReference[5] = {3499211612u, 581869302u, 3890346734u,
                                         3586334585u, 545404204u};

TEST_F(ChanceTest, DrawsScaleTheReferenceOutputs) {
  // n = INT_MAX halves each output; the others scale floor(r (n+1) / 2^32).
  const int ns[5] = {INT_MAX, 0, 9, 25, 299};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const std::uint64_t r = kReference[i];
    const int n = ns[i];
    EXPECT_EQ(RandomUpTo(n),
              static_cast<int>((r * (std::uint64_t(n) + 1)) >> 32));
  }
}

void ChanceTestRestart() {
  EndGameLibrary();
  ASSERT_EQ(InitGameLibrary(), 0);
}

TEST_F(ChanceTest, ALongRunMatchesTheStandardGenerator) {
  std::mt19937 reference(5489u);
  for (int i = 0; i < 10000; ++i) {
    const int n = i % 700;
    const std::uint64_t r = reference();
    ASSERT_EQ(RandomUpTo(n), static_cast<int>((r * (n + 1)) >> 32)) << i;
  }
  // The standard's check value: the 10000th output of the default seed.
  ChanceTestRestart();
  for (int i = 0; i < 9999; ++i) RandomUpTo(0);
  EXPECT_EQ(RandomUpTo(INT_MAX), static_cast<int>(4123659995u >> 1));
}

TEST_F(ChanceTest, HeadlessTimeIsASixtiethOfASecondPerFrame) {
  // Unpaced runs keep the clock of a paced one, so frames that show the
  // frame rate are the same in every run.
  EXPECT_EQ(MillisecondCount(), 0);
  SDL_Delay(5);
  EXPECT_EQ(MillisecondCount(), 0);
  const int expected[4] = {16, 33, 50, 66};
  for (int i = 0; i < 4; ++i) {
    PresentFrame();
    EXPECT_EQ(MillisecondCount(), expected[i]);
  }
  for (int i = 4; i < 60; ++i) PresentFrame();
  EXPECT_EQ(MillisecondCount(), 1000);
}

}  // namespace
