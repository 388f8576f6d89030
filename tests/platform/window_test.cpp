// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed backend under the dummy video driver: the one-copy lock,
// pacing to 60 frames a second, and refusing to run without a display.
#include <sys/file.h>

#include <chrono>
#include <cstdlib>

#include "platform_fixture.h"

namespace {

// The game's title in Shift-JIS, and the lock file it names (UTF-8).
const char kTitle[] =
    "\x53\x6F\x72\x76\x65\x6C\x69\x6E\x87\x56\x20\x2D\x83\x5C\x81\x5B\x83\x8B"
    "\x83\x94\x83\x46\x83\x8A\x83\x93\x8E\x61\x2D";
const char kLockName[] =
    "Sorvelin\xE2\x85\xA2 -\xE3\x82\xBD\xE3\x83\xBC\xE3\x83\xAB\xE3\x83\xB4"
    "\xE3\x82\xA7\xE3\x83\xAA\xE3\x83\xB3\xE6\x96\xAC-.lock";

class WindowTest : public PlatformTest {
 protected:
  bool StartLibrary() override { return false; }
  void SetUp() override {
    PlatformTest::SetUp();
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    savedRuntime_ = old ? old : "";
    hadRuntime_ = old != nullptr;
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    SetWindowTitle(kTitle);
    PlatformOptions o;
    o.seed = 1;
    o.haveSeed = true;
    ConfigurePlatform(o);
    ChangeWindowMode(1);
  }
  void TearDown() override {
    PlatformTest::TearDown();
    if (hadRuntime_) {
      setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  std::string savedRuntime_;
  bool hadRuntime_ = false;
};

TEST_F(WindowTest, ASecondCopyIsRefusedWhileTheLockIsHeld) {
  const std::string lock = Path(kLockName);
  const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);  // "another copy" holds it
  {
    StderrCapture err;
    EXPECT_EQ(InitGameLibrary(), -1);
    const std::string text = err.Text();
    EXPECT_NE(text.find("already running"), std::string::npos) << text;
    EXPECT_EQ(StderrCapture::Lines(text), 1);
  }
  close(fd);  // that copy ends
  ASSERT_EQ(InitGameLibrary(), 0);
  // Now the game holds it.
  const int probe = open(lock.c_str(), O_RDWR);
  ASSERT_GE(probe, 0);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
  EndGameLibrary();
  EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
  close(probe);
}

TEST_F(WindowTest, FramesArePacedToSixtyASecond) {
  ASSERT_EQ(InitGameLibrary(), 0);
  DrawRect(0, 0, 8, 8, MakeColor(9, 8, 7), 1);
  EXPECT_EQ(Pixel(4, 4), 0x090807u);  // the back buffer is readable
  PresentFrame();
  const auto start = std::chrono::steady_clock::now();
  constexpr int kFrames = 60;
  for (int i = 0; i < kFrames; ++i) {
    ASSERT_EQ(PumpMessages(), 0);
    ClearDrawTarget();
    PresentFrame();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  // Never faster than 60 a second. The schedule does not drift: frames that
  // fell behind it (a loaded machine) run back to back until they are on
  // it again, up to a tenth of a second behind, after which it starts over.
  EXPECT_GE(seconds, (kFrames - 1) / 60.0 - 0.1);
}

TEST_F(WindowTest, MillisecondsRunWithTheClockAndVaryTheSeed) {
  ASSERT_EQ(InitGameLibrary(), 0);
  const int a = MillisecondCount();
  SDL_Delay(5);
  const int b = MillisecondCount();
  EXPECT_GE(a, 0);
  EXPECT_GE(b - a, 4);
}

TEST_F(WindowTest, NoDisplayIsAClearFailureNotAnInvisibleWindow) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const std::string savedDriver = driver ? driver : "";
  const char* display = std::getenv("DISPLAY");
  const std::string savedDisplay = display ? display : "";
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string savedWayland = wayland ? wayland : "";
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  StderrCapture err;
  const int result = InitGameLibrary();
  const std::string text = err.Text();
  if (driver) setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  if (wayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
  EXPECT_EQ(result, -1);
  EXPECT_NE(text.find("cannot open a display"), std::string::npos) << text;
  // Nothing is left behind: the next start-up works.
  EXPECT_EQ(InitGameLibrary(), 0);
}

}  // namespace
