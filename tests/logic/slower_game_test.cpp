// SPDX-License-Identifier: GPL-3.0-or-later
// The slower game: a frame at --speed N lasts 100/N sixtieths of a second,
// so the figures the player reads in real time (keys and words a minute,
// seconds to a letter) count frames as that long, whatever the speed.
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "results/results.h"
#include "shell/shell.h"

TEST(SlowerGame, FiguresInRealTimeAtEverySpeed) {
  struct Case {
    int percent;
    double framesPerSecond;
    double kpm;  // 45 keys in 1800 live frames
  };
  const Case cases[] = {
      {100, 60.0, 90.0},
      {75, 45.0, 67.5},
      {50, 30.0, 45.0},
      // A value the command line never gives counts as full speed.
      {0, 60.0, 90.0},
      {120, 60.0, 90.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    FakeReset();
    ResetGameState();
    SpeedPercent = c.percent;
    TypingCounts counts{};
    counts.LiveFrames = 1800;
    counts.Correct[0] = 30;
    counts.Correct[1] = 15;
    EXPECT_DOUBLE_EQ(LiveFramesPerSecond(), c.framesPerSecond);
    EXPECT_DOUBLE_EQ(KeysPerMinute(counts), c.kpm);
    EXPECT_DOUBLE_EQ(WordsPerMinute(counts), c.kpm / 5.0);
  }
  ResetGameState();
  EXPECT_EQ(SpeedPercent, 100);
}
