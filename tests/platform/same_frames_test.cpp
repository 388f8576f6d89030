// SPDX-License-Identifier: GPL-3.0-or-later
// The same frames drawn headless and through a window (dummy video driver)
// come out the same, pixel for pixel, and so does what the window shows:
// golden frames are taken headless, and a player sees the window. Frames
// that lay the same backdrop as the frame before mend only what was drawn
// over it; they must equal frames whose backdrop is laid whole.
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "platform_fixture.h"

namespace {

const char kGothic[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
const char kTitle[] = "\x53\x6F\x72\x76\x65\x6C\x69\x6E\x87\x56";
constexpr int kFrames = 5;

class SameFramesTest : public PlatformTest {
 protected:
  bool StartLibrary() override { return false; }
  void SetUp() override {
    PlatformTest::SetUp();
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    savedRuntime_ = old ? old : "";
    hadRuntime_ = old != nullptr;
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);  // the window's lock file
    MakeFixtures();
  }
  void TearDown() override {
    PlatformTest::TearDown();
    if (hadRuntime_) {
      setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }

  // A sheet with every kind of pixel: keyed out, opaque, and a ramp of
  // translucent ones; and an opaque picture.
  void MakeFixtures() {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        const Uint8 a = x < 8 ? 255 : static_cast<Uint8>((x * 4 + y * 3) & 255);
        Uint32 p = SDL_MapRGBA(s->format, static_cast<Uint8>(x * 4),
                               static_cast<Uint8>(y * 8),
                               static_cast<Uint8>(255 - x * 2), a);
        if ((x + y) % 7 == 0) p = SDL_MapRGBA(s->format, 130, 210, 150, 255);
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                  y * s->pitch)[x] = p;
      }
    }
    sheet_ = Save(s, "sheet.png");
    SDL_Surface* o = Rgb(40, 30, 0x3050A0);
    for (int i = 0; i < 30; ++i) Put(o, i, i, 0xF0E0D0);
    opaque_ = Save(o, "opaque.bmp");
    SDL_Surface* back = Rgb(640, 480, 0x203040);
    for (int i = 0; i < 480; ++i) Put(back, i, i, 0xFFFFFF);
    backdrop_ = Save(back, "backdrop.bmp");
    other_ = Save(Rgb(640, 480, 0x0000FF), "other.bmp");
  }

  static std::vector<Uint32> Read(const std::string& png) {
    std::vector<Uint32> pixels;
    SDL_Surface* read = IMG_Load(png.c_str());
    SDL_Surface* rgb =
        read ? SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGB888, 0)
             : nullptr;
    SDL_FreeSurface(read);
    if (!rgb) {
      ADD_FAILURE() << "cannot read back " << png;
      return pixels;
    }
    for (int y = 0; y < rgb->h; ++y) {
      const Uint32* row = reinterpret_cast<const Uint32*>(
          static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch);
      for (int x = 0; x < rgb->w; ++x) pixels.push_back(row[x] & 0xFFFFFF);
    }
    SDL_FreeSurface(rgb);
    return pixels;
  }

  struct Frames {
    std::vector<std::vector<Uint32>> drawn;  // the back buffer
    std::vector<std::vector<Uint32>> shown;  // the window, when there is one
  };

  // Starts the library headless or windowed, draws kFrames frames of every
  // kind of drawing the game does over one backdrop, and returns them; with
  // wholeBackdrop, another backdrop comes first in each frame, so that the
  // real one is laid whole.
  Frames Draw(bool headless, bool wholeBackdrop, bool toggleSize = false) {
    PlatformOptions o;
    o.headless = headless;
    o.haveSeed = true;
    o.seed = 1;
    ConfigurePlatform(o);
    ChangeWindowMode(1);
    Frames frames;
    if (InitGameLibrary() != 0) {
      ADD_FAILURE() << (headless ? "headless" : "windowed") << " start-up";
      return frames;
    }
    SetKeyColor(130, 210, 150);
    int cells[8];
    EXPECT_EQ(LoadImageSheet(sheet_.c_str(), 8, 4, 2, 16, 16, cells, 0), 0);
    const int whole = LoadImageHandle(sheet_.c_str(), 0);
    const int opaque = LoadImageHandle(opaque_.c_str(), 0);
    const int backdrop = LoadImageHandle(backdrop_.c_str(), 0);
    const int other = LoadImageHandle(other_.c_str(), 0);
    const int font = CreateFontToHandle(kGothic, 24, 6, 3, -1, 2, 0, -1);
    for (int f = 0; f < kFrames; ++f) {
      ClearDrawTarget();
      if (wholeBackdrop) DrawImage(0, 0, other, 0);
      DrawImage(0, 0, backdrop, 0);
      // What moves, and what is drawn in some frames only.
      DrawRect(30, 30 + f * 7, 300, 200, MakeColor(200, 200, 0), 0);
      if (f % 2 == 0) DrawRect(500, 300, 560, 380, MakeColor(20, 60, 90), 1);
      DrawImage(10 + f * 13, 10, opaque, 0);
      for (int i = 0; i < 8; ++i) {
        DrawImage(100 + i * 20, 40 + f * 5, cells[i], 1);
        DrawImageMirrored(100 + i * 20, 70, cells[i], 1);
        if (f != 2) DrawImage(100 + i * 20, 100, cells[i], 0);
      }
      DrawImage(-20, 300, whole, 1);           // off the left edge
      DrawImage(600 - f * 30, 460, whole, 1);  // off the right and bottom
      DrawImageStretched(200, 200, 200 + 128 + f * 9, 264, whole, 1);
      DrawImageStretched(520, 200, 360, 280, whole, 1);   // mirrored, scaled
      DrawImageStretched(400, 400, 480, 330, opaque, 0);  // upside down
      DrawImageStretched(-30, 420, 90, 500, whole, 1);    // hanging off
      DrawImageStretched(300, 300, 332 + f, 316, cells[5], 1);
      DrawText(20 + f, 440, kTitle, MakeColor(255, 255, 255),
               MakeColor(0, 0, 0));
      DrawTextWithFont(300, 10 + f, kTitle, MakeColor(250, 200, 30), font,
                       MakeColor(90, 0, 0), 0);
      DrawTextFormat(500, 100, MakeColor(0, 255, 0), "frame %d", f);
      const std::string png = Path("frame.png");
      EXPECT_TRUE(SaveBackBufferPng(png.c_str()));
      frames.drawn.push_back(Read(png));
      PresentFrame();
      if (!headless) {
        EXPECT_TRUE(SaveWindowPng(png.c_str()));
        frames.shown.push_back(Read(png));
      }
      if (toggleSize && f % 2 == 0) {
        // Alt+Enter: full screen on the dummy display's 1024x768 and back,
        // so frames move between the window's surface and the scaler.
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        e.key.keysym.sym = SDLK_RETURN;
        e.key.keysym.mod = KMOD_LALT;
        SDL_PushEvent(&e);
      }
      PumpMessages();
    }
    EndGameLibrary();
    return frames;
  }

  static void ExpectSame(const std::vector<Uint32>& a,
                         const std::vector<Uint32>& b) {
    ASSERT_EQ(a.size(), b.size());
    int differing = 0, first = -1;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) {
        if (first < 0) first = static_cast<int>(i);
        ++differing;
      }
    }
    EXPECT_EQ(differing, 0)
        << "first at (" << first % 640 << ", " << first / 640
        << "): " << std::hex << (first >= 0 ? a[first] : 0) << " against "
        << (first >= 0 ? b[first] : 0);
  }

  std::string sheet_, opaque_, backdrop_, other_;
  std::string savedRuntime_;
  bool hadRuntime_ = false;
};

TEST_F(SameFramesTest, HeadlessWindowedAndShownFramesAreIdentical) {
  const Frames reference = Draw(true, true);
  const Frames headless = Draw(true, false);
  const Frames windowed = Draw(false, false);
  ASSERT_EQ(reference.drawn.size(), static_cast<std::size_t>(kFrames));
  ASSERT_EQ(headless.drawn.size(), reference.drawn.size());
  ASSERT_EQ(windowed.drawn.size(), reference.drawn.size());
  ASSERT_EQ(windowed.shown.size(), reference.drawn.size());
  for (int f = 0; f < kFrames; ++f) {
    SCOPED_TRACE(f);
    {
      SCOPED_TRACE("headless, the backdrop mended against laid whole");
      ExpectSame(headless.drawn[f], reference.drawn[f]);
    }
    {
      SCOPED_TRACE("windowed against headless");
      ExpectSame(windowed.drawn[f], reference.drawn[f]);
    }
    {
      SCOPED_TRACE("what the window shows against headless");
      ExpectSame(windowed.shown[f], reference.drawn[f]);
    }
  }
}

TEST_F(SameFramesTest, FramesStayTheSameWhenTheWindowChangesSize) {
  const Frames reference = Draw(true, true);
  const Frames toggled = Draw(false, false, true);
  ASSERT_EQ(toggled.drawn.size(), reference.drawn.size());
  ASSERT_EQ(toggled.shown.size(), reference.drawn.size());
  int scaled = 0;
  for (int f = 0; f < kFrames; ++f) {
    SCOPED_TRACE(f);
    ExpectSame(toggled.drawn[f], reference.drawn[f]);
    // Shown at the game's own size, the window holds the frame as it is.
    if (toggled.shown[f].size() == reference.drawn[f].size()) {
      ExpectSame(toggled.shown[f], reference.drawn[f]);
    } else {
      ++scaled;
    }
  }
  EXPECT_GT(scaled, 0) << "the window never left the game's own size";
  EXPECT_LT(scaled, kFrames) << "the window never came back";
}

}  // namespace
