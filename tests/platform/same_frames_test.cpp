// The same frames drawn headless and through a window (dummy video driver)
// come out the same, pixel for pixel: golden frames are taken headless, and
// a player sees the window.
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "platform_fixture.h"

namespace {

const char kGothic[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
const char kTitle[] = "\x53\x6F\x72\x76\x65\x6C\x69\x6E\x87\x56";
constexpr int kFrames = 3;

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
  }

  // Starts the library headless or windowed, draws kFrames frames of every
  // kind of drawing the game does, and returns them.
  std::vector<std::vector<Uint32>> Draw(bool headless) {
    PlatformOptions o;
    o.headless = headless;
    o.haveSeed = true;
    o.seed = 1;
    ConfigurePlatform(o);
    ChangeWindowMode(1);
    std::vector<std::vector<Uint32>> frames;
    if (InitGameLibrary() != 0) {
      ADD_FAILURE() << (headless ? "headless" : "windowed") << " start-up";
      return frames;
    }
    SetKeyColor(130, 210, 150);
    int cells[8];
    EXPECT_EQ(LoadImageSheet(sheet_.c_str(), 8, 4, 2, 16, 16, cells, 0), 0);
    const int whole = LoadImageHandle(sheet_.c_str(), 0);
    const int opaque = LoadImageHandle(opaque_.c_str(), 0);
    const int font = CreateFontToHandle(kGothic, 24, 6, 3, -1, 2, 0, -1);
    for (int f = 0; f < kFrames; ++f) {
      ClearDrawTarget();
      DrawRect(0, 0, 640, 480, MakeColor(20 + f * 40, 60, 90), 1);
      DrawRect(30, 30, 300, 200, MakeColor(200, 200, 0), 0);
      DrawImage(10 + f, 10, opaque, 0);
      for (int i = 0; i < 8; ++i) {
        DrawImage(100 + i * 20, 40 + f, cells[i], 1);
        DrawImageMirrored(100 + i * 20, 70, cells[i], 1);
        DrawImage(100 + i * 20, 100, cells[i], 0);
      }
      DrawImage(-20, 300, whole, 1);  // off the left edge
      DrawImage(600, 460, whole, 1);  // off the right and bottom
      DrawImageStretched(200, 200, 200 + 128 + f * 9, 264, whole, 1);
      DrawImageStretched(520, 200, 360, 280, whole, 1);   // mirrored, scaled
      DrawImageStretched(400, 400, 480, 330, opaque, 0);  // upside down
      DrawImageStretched(-30, 420, 90, 500, whole, 1);    // scaled, hanging off
      DrawImageStretched(300, 300, 332, 316, cells[5], 1);
      DrawRect(250, 350, 270, 470, MakeColor(255, 255, 255), 1);
      DrawText(20, 440, kTitle, MakeColor(255, 255, 255), MakeColor(0, 0, 0));
      DrawTextWithFont(300, 10 + f, kTitle, MakeColor(250, 200, 30), font,
                       MakeColor(90, 0, 0), 0);
      DrawTextFormat(500, 100, MakeColor(0, 255, 0), "frame %d", f);
      std::vector<Uint32> pixels;
      pixels.reserve(640 * 480);
      const std::string png = Path(headless ? "h.png" : "w.png");
      EXPECT_TRUE(SaveBackBufferPng(png.c_str()));
      SDL_Surface* read = IMG_Load(png.c_str());
      SDL_Surface* rgb =
          read ? SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGB888, 0)
               : nullptr;
      SDL_FreeSurface(read);
      if (!rgb) {
        ADD_FAILURE() << "cannot read back " << png;
        break;
      }
      for (int y = 0; y < rgb->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch);
        for (int x = 0; x < rgb->w; ++x) pixels.push_back(row[x] & 0xFFFFFF);
      }
      SDL_FreeSurface(rgb);
      frames.push_back(pixels);
      PresentFrame();
      PumpMessages();
    }
    EndGameLibrary();
    return frames;
  }

  std::string sheet_, opaque_;
  std::string savedRuntime_;
  bool hadRuntime_ = false;
};

TEST_F(SameFramesTest, HeadlessAndWindowedFramesAreIdentical) {
  const auto headless = Draw(true);
  const auto windowed = Draw(false);
  ASSERT_EQ(headless.size(), static_cast<std::size_t>(kFrames));
  ASSERT_EQ(windowed.size(), headless.size());
  for (int f = 0; f < kFrames; ++f) {
    SCOPED_TRACE(f);
    int differing = 0, first = -1;
    for (std::size_t i = 0; i < headless[f].size(); ++i) {
      if (headless[f][i] != windowed[f][i]) {
        if (first < 0) first = static_cast<int>(i);
        ++differing;
      }
    }
    EXPECT_EQ(differing, 0)
        << "first at (" << first % 640 << ", " << first / 640 << "): headless "
        << std::hex << (first >= 0 ? headless[f][first] : 0) << ", windowed "
        << (first >= 0 ? windowed[f][first] : 0);
  }
}

}  // namespace
