// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, shutdown, frames, captures and window events of the backend.
#include <sys/stat.h>

#include "platform_fixture.h"

namespace {

using LifecycleTest = PlatformTest;

TEST_F(LifecycleTest, NothingWorksBeforeStartUpAndStartUpRepeats) {
  // SetUp has already started the library, so this call takes it down; the one checked below then
  // finds nothing to end and returns -1.
  EndGameLibrary();
  unsigned char keys[256];
  EXPECT_EQ(EndGameLibrary(), -1);
  EXPECT_EQ(ClearDrawTarget(), -1);
  EXPECT_EQ(PresentFrame(), -1);
  EXPECT_EQ(PumpMessages(), -1);
  EXPECT_EQ(ReadKeyboard(keys), -1);
  EXPECT_EQ(DrawRect(0, 0, 1, 1, 0, 1), -1);
  EXPECT_EQ(LoadImageHandle("x.png", 0), -1);
  EXPECT_EQ(LoadSoundHandle("x.wav", 1, -1), -1);
  EXPECT_EQ(CreateFontToHandle("x", 10, 1, 0, -1, -1, 0, -1), -1);
  // Each round sets the mode and draw target afresh and must draw again after a full shutdown.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(InitGameLibrary(), 0);
    EXPECT_EQ(SetScreenMode(640, 480, 16, 60), 0);
    EXPECT_EQ(SetDrawTarget(BACK_BUFFER), 0);
    EXPECT_EQ(PumpMessages(), 0);
    DrawRect(0, 0, 10, 10, MakeColor(1, 2, 3), 1);
    EXPECT_EQ(Pixel(5, 5), 0x010203u);
    ASSERT_EQ(EndGameLibrary(), 0);
  }
  // Leaves the library running, as SetUp did, for TearDown to end.
  ASSERT_EQ(InitGameLibrary(), 0);
}

TEST_F(LifecycleTest, ClearFillsBlackAndColoursClamp) {
  // 300 clamps to 255 and -4 to 0, giving 0xFF0080. The rectangle's right and bottom edges are
  // exclusive, so (639, 479) is the last pixel it fills.
  DrawRect(0, 0, 640, 480, MakeColor(300, -4, 128), 1);
  EXPECT_EQ(Pixel(639, 479), 0xFF0080u);
  ClearDrawTarget();
  EXPECT_EQ(Pixel(639, 479), 0u);
}

TEST_F(LifecycleTest, QuitEventClosesTheWindowForGood) {
  EXPECT_EQ(PumpMessages(), 0);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(PumpMessages(), -1);
  // No second quit event is queued, so the closed state has to outlast the event that caused it.
  EXPECT_EQ(PumpMessages(), -1);
}

TEST_F(LifecycleTest, HeadlessQuestionIsNotAskedAndAnswersAreHonoured) {
  // SetUp left the run headless with no answer given, so the result is 0, neither IDYES nor IDNO.
  EXPECT_EQ(MessageBoxA(nullptr, "q", "c", MB_YESNO | MB_ICONQUESTION), 0);
  for (int answer : {IDYES, IDNO}) {
    PlatformOptions o;
    o.headless = false;  // never shown: the answer is given
    o.startupAnswer = answer;
    ConfigurePlatform(o);
    EXPECT_EQ(MessageBoxA(nullptr, "q", "c", MB_YESNO | MB_ICONQUESTION),
              answer);
  }
}

class FramesTest : public PlatformTest {
 protected:
  void Customise(PlatformOptions& o) override {
    o.frames = 3;
    // The scratch folder starts empty, so both levels must be created before a capture can be
    // written.
    o.captureDir = Path("shots/deeper");
    // Frames 0 and 2 fall within the three-frame run; frame 5 is never reached.
    o.captureFrames = {{0, 0}, {2, 2}, {5, 5}};
  }
};

TEST_F(FramesTest, TheWindowClosesAfterNFramesAndListedFramesAreCaptured) {
  int frames = 0;
  while (PumpMessages() == 0) {
    ClearDrawTarget();
    // The bar grows by a pixel a frame, so a capture shows which frame it holds.
    DrawRect(0, 0, 10 + frames, 10, MakeColor(0, 255, 0), 1);
    PresentFrame();
    ++frames;
    // Stops the loop if the frame limit fails to close the window.
    ASSERT_LT(frames, 10);
  }
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(PresentedFrameCount(), 3u);
  struct stat info;
  EXPECT_EQ(stat(Path("shots/deeper/frame-000000.png").c_str(), &info), 0);
  EXPECT_NE(stat(Path("shots/deeper/frame-000001.png").c_str(), &info), 0);
  SDL_Surface* shot = IMG_Load(Path("shots/deeper/frame-000002.png").c_str());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 640);
  EXPECT_EQ(shot->h, 480);
  // Fixes the layout at three bytes a pixel, so x * 3 + 1 is the green byte of pixel x in the top
  // row.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGB24, 0);
  const unsigned char* row = static_cast<unsigned char*>(rgb->pixels);
  EXPECT_EQ(row[11 * 3 + 1], 255);  // frame 2 drew 12 pixels wide
  EXPECT_EQ(row[12 * 3 + 1], 0);
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(shot);
}

TEST_F(LifecycleTest, TheSameDrawingGivesTheSamePixels) {
  auto draw = [] {
    ClearDrawTarget();
    DrawRect(3, 3, 200, 100, MakeColor(10, 20, 30), 1);
    DrawTextFormat(5, 5, MakeColor(255, 255, 55), "FPS:%.1f", 60.0);
  };
  draw();
  const std::string first = Path("a.png"), second = Path("b.png");
  ASSERT_TRUE(SaveBackBufferPng(first.c_str()));
  // The restart makes the second picture start from a new library under the same options. The
  // files are then compared byte for byte, so the PNG encoding must repeat as well as the pixels.
  EndGameLibrary();
  ASSERT_EQ(InitGameLibrary(), 0);
  draw();
  ASSERT_TRUE(SaveBackBufferPng(second.c_str()));
  std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
  std::stringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  EXPECT_EQ(sa.str(), sb.str());
}

}  // namespace
