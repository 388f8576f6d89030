#include <gtest/gtest.h>

#include "fake_platform.h"
#include "platform/platform.h"
#include "shell/shell.h"

TEST(Shell, Placeholder) {
  FakeReset();
  ResetGameState();
  FakeCloseAfterPresents = 1;
  EXPECT_EQ(GameMain(), 0);
}
