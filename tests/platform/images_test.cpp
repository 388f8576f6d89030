// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures against the real backend: sheets, keys, alpha, rectangles,
// mirrored and stretched drawing, bad handles and bad files.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform_fixture.h"

namespace {

constexpr Uint32 kWhite = 0xFFFFFF;
constexpr Uint32 kPoseKey = 0x82D296;  // (130, 210, 150)

// The pictures of a small Material, and how each draws keyed at (0, 0) and
// (1, 0) over red when loaded under the key in force (chip0.png as it is
// rewritten after the decoding began: 6x6 of 0x333333).
struct AheadCase {
  const char* path;
  Uint32 key;
  Uint32 left;
  Uint32 right;
};
constexpr AheadCase kAheadCases[] = {
    {"./Material/Graph/title.jpg", 0, 0x102030, 0x102030},
    {"./Material/Graph/chip0.png", 0, 0x333333, 0x333333},
    {"./Material/Graph/enemy00.bmp", 0, 0x222222, 0x222222},
    // The manifest loads it under the pose key; under black its black
    // pixel is the clear one.
    {"./Material/Graph/ready.png", 0, 0xFF0000, kPoseKey},
    {"./Material/Graph/ready.png", kPoseKey, 0, 0xFF0000},
};

class ImageTest : public PlatformTest {
 protected:
  // A Material folder under root/ with the pictures of kAheadCases.
  void SaveSmallMaterial() {
    const std::string graph = Path("root/Material/Graph/");
    ASSERT_EQ(system(("mkdir -p '" + graph + "'").c_str()), 0);
    Save(Rgb(8, 8, 0x102030), "root/Material/Graph/title.jpg.bmp");
    ASSERT_EQ(rename((graph + "title.jpg.bmp").c_str(),
                     (graph + "title.jpg").c_str()),
              0);
    Save(Rgb(4, 4, 0x111111), "root/Material/Graph/chip0.png");
    Save(Rgb(4, 4, 0x222222), "root/Material/Graph/enemy00.bmp");
    SDL_Surface* pose = Rgb(2, 1, 0);  // black, then the pose sheets' key
    Put(pose, 1, 0, kPoseKey);
    Save(pose, "root/Material/Graph/ready.png");
  }
  // Rewrites chip0.png, then loads and draws every case.
  void ExpectAheadCasesDrawn() {
    Save(Rgb(6, 6, 0x333333), "root/Material/Graph/chip0.png");
    for (const AheadCase& c : kAheadCases) {
      SCOPED_TRACE(std::string(c.path) + " key " + std::to_string(c.key));
      SetKeyColor(c.key >> 16, (c.key >> 8) & 255, c.key & 255);
      const int image = LoadImageHandle(c.path, 0);
      ASSERT_GT(image, 0);
      DrawRect(0, 0, 8, 8, MakeColor(255, 0, 0), 1);
      ASSERT_EQ(DrawImage(0, 0, image, 1), 0);
      EXPECT_EQ(Pixel(0, 0), c.left);
      EXPECT_EQ(Pixel(1, 0), c.right);
    }
    int w = 0, h = 0;
    ASSERT_EQ(QueryImageSize(LoadImageHandle("./Material/Graph/chip0.png", 0),
                             &w, &h),
              0);
    EXPECT_EQ(w, 6);
  }
};

// A 100x50 picture whose 40x30 cells carry their own colour at their
// top-left pixel.
TEST_F(ImageTest, SheetCellsAreCutRowByRowAndShortAtTheEdge) {
  SDL_Surface* s = Rgb(100, 50, 0x101010);
  const Uint32 marks[6] = {0x110000, 0x220000, 0x330000,
                           0x440000, 0x550000, 0x660000};
  for (int i = 0; i < 6; ++i) Put(s, (i % 3) * 40, (i / 3) * 30, marks[i]);
  const std::string path = Save(s, "sheet.bmp");

  int handles[6];
  ASSERT_EQ(LoadImageSheet(path.c_str(), 6, 3, 2, 40, 30, handles, 0), 0);
  const struct {
    int w, h;
  } sizes[6] = {{40, 30}, {40, 30}, {20, 30}, {40, 20}, {40, 20}, {20, 20}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GT(handles[i], 0);
    int w = 0, h = 0;
    ASSERT_EQ(QueryImageSize(handles[i], &w, &h), 0);
    EXPECT_EQ(w, sizes[i].w);
    EXPECT_EQ(h, sizes[i].h);
    ClearDrawTarget();
    DrawImage(5, 7, handles[i], 0);
    EXPECT_EQ(Pixel(5, 7), marks[i]);
    EXPECT_EQ(Pixel(5 + w, 7), 0u);  // nothing past the cut cell
  }
}

TEST_F(ImageTest, SheetFailsWholeWhenACellStartsOutside) {
  const std::string path = Save(Rgb(100, 50, 0x202020), "sheet.bmp");
  const struct {
    const char* what;
    int count, across, w, h;
  } cases[] = {
      {"seventh cell starts below", 7, 3, 40, 30},
      {"second cell starts right of the edge", 2, 2, 100, 50},
      {"zero-width cells", 1, 1, 0, 10},
      {"no cells across", 1, 0, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int handles[8];
    for (int& h : handles) h = 12345;
    StderrCapture err;
    EXPECT_EQ(LoadImageSheet(path.c_str(), c.count, c.across, 2, c.w, c.h,
                             handles, 0),
              -1);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(handles[i], -1) << i;
    EXPECT_EQ(StderrCapture::Lines(err.Text()), 1);
  }
  int handles[3] = {1, 2, 3};
  EXPECT_EQ(
      LoadImageSheet(Path("missing.png").c_str(), 3, 3, 1, 8, 8, handles, 0),
      -1);
  for (int h : handles) EXPECT_EQ(h, -1);
}

TEST_F(ImageTest, EachPictureKeepsTheKeyInForceAtItsLoad) {
  SDL_Surface* s = Rgb(2, 1, 0);
  Put(s, 1, 0, kPoseKey);
  const std::string path = Save(s, "two.bmp");
  const int blackKeyed = LoadImageHandle(path.c_str(), 0);
  SetKeyColor(130, 210, 150);
  const int poseKeyed = LoadImageHandle(path.c_str(), 0);
  ASSERT_GT(blackKeyed, 0);
  ASSERT_GT(poseKeyed, 0);

  DrawRect(0, 0, 640, 480, MakeColor(255, 255, 255), 1);
  DrawImage(0, 0, blackKeyed, 1);
  DrawImage(0, 1, poseKeyed, 1);
  EXPECT_EQ(Pixel(0, 0), kWhite);    // black left out
  EXPECT_EQ(Pixel(1, 0), kPoseKey);  // green kept
  EXPECT_EQ(Pixel(0, 1), 0u);        // black kept
  EXPECT_EQ(Pixel(1, 1), kWhite);    // green left out

  // Opaque drawing shows every pixel, key or not.
  DrawImage(0, 2, blackKeyed, 0);
  DrawImage(0, 3, poseKeyed, 0);
  EXPECT_EQ(Pixel(0, 2), 0u);
  EXPECT_EQ(Pixel(1, 3), kPoseKey);
}

TEST_F(ImageTest, KeyAndAlphaHoldWhenStretchedAndMirrored) {
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, 3, 1, 32, SDL_PIXELFORMAT_RGBA32);
  Uint32* p = static_cast<Uint32*>(s->pixels);
  p[0] = SDL_MapRGBA(s->format, 0, 0, 0, 255);    // the key: left out
  p[1] = SDL_MapRGBA(s->format, 0, 0, 255, 255);  // solid blue
  p[2] = SDL_MapRGBA(s->format, 255, 0, 0, 0);    // invisible red
  const int image = LoadImageHandle(Save(s, "keyed.png").c_str(), 0);
  ASSERT_GT(image, 0);
  const struct {
    const char* what;
    int x1, x2;
    bool mirrored;
  } cases[] = {{"unscaled", 0, 3, false},
               {"stretched", 0, 6, false},
               {"stretched mirrored", 6, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DrawRect(0, 0, 640, 480, MakeColor(255, 255, 255), 1);
    // Unscaled and scaled draws of one picture, alternating.
    DrawImage(100, 100, image, 1);
    DrawImageStretched(c.x1, 0, c.x2, 1, image, 1);
    const int w = c.x2 > c.x1 ? c.x2 - c.x1 : c.x1 - c.x2;
    const int scale = w / 3;
    for (int x = 0; x < w; ++x) {
      const int source = c.mirrored ? 2 - x / scale : x / scale;
      EXPECT_EQ(Pixel(x, 0), source == 1 ? 0x0000FFu : kWhite) << x;
    }
    EXPECT_EQ(Pixel(101, 100), 0x0000FFu);
    EXPECT_EQ(Pixel(100, 100), kWhite);
  }
}

TEST_F(ImageTest, PngAlphaIsHonouredWhenTransparentAndIgnoredWhenOpaque) {
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, 3, 1, 32, SDL_PIXELFORMAT_RGBA32);
  Uint32* p = static_cast<Uint32*>(s->pixels);
  p[0] = SDL_MapRGBA(s->format, 255, 0, 0, 0);    // invisible red
  p[1] = SDL_MapRGBA(s->format, 0, 0, 255, 255);  // solid blue
  p[2] = SDL_MapRGBA(s->format, 255, 255, 255, 128);
  const std::string path = Save(s, "alpha.png");
  SetKeyColor(1, 2, 3);  // no pixel matches the key
  const int image = LoadImageHandle(path.c_str(), 0);
  ASSERT_GT(image, 0);

  DrawImage(0, 0, image, 1);
  EXPECT_EQ(Pixel(0, 0), 0u);
  EXPECT_EQ(Pixel(1, 0), 0x0000FFu);
  const Uint32 half = Pixel(2, 0);
  EXPECT_NEAR(static_cast<int>(half & 0xFF), 128, 2);

  DrawImage(0, 1, image, 0);
  EXPECT_EQ(Pixel(0, 1), 0xFF0000u);
  EXPECT_EQ(Pixel(2, 1), kWhite);
}

TEST_F(ImageTest, JpegLoads) {
  SDL_Surface* s = Rgb(16, 16, 0x808080);
  const std::string path = Path("grey.jpg");
  ASSERT_EQ(IMG_SaveJPG(s, path.c_str(), 95), 0);
  SDL_FreeSurface(s);
  const int image = LoadImageHandle(path.c_str(), 0);
  ASSERT_GT(image, 0);
  DrawImage(0, 0, image, 0);
  EXPECT_NEAR(static_cast<int>(Pixel(8, 8) & 0xFF), 0x80, 4);
}

TEST_F(ImageTest, RectanglesExcludeRightAndBottomEdges) {
  const int red = MakeColor(255, 0, 0);
  const struct {
    const char* what;
    int x1, y1, x2, y2;
  } cases[] = {
      {"corners in order", 10, 20, 30, 40},
      {"corners reversed", 30, 40, 10, 20},
      {"x reversed", 30, 20, 10, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearDrawTarget();
    ASSERT_EQ(DrawRect(c.x1, c.y1, c.x2, c.y2, red, 1), 0);
    EXPECT_EQ(Pixel(10, 20), 0xFF0000u);
    EXPECT_EQ(Pixel(29, 39), 0xFF0000u);
    EXPECT_EQ(Pixel(30, 39), 0u);
    EXPECT_EQ(Pixel(29, 40), 0u);
    EXPECT_EQ(Pixel(9, 20), 0u);
    EXPECT_EQ(Pixel(10, 19), 0u);
  }

  ClearDrawTarget();
  DrawRect(50, 50, 50, 60, red, 1);
  DrawRect(50, 50, 60, 50, red, 1);
  DrawRect(50, 50, 50, 50, red, 0);
  for (int x = 48; x < 62; ++x) EXPECT_EQ(Pixel(x, 50), 0u) << x;

  ClearDrawTarget();
  DrawRect(10, 10, 20, 15, red, 0);
  EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(19, 14), 0xFF0000u);
  EXPECT_EQ(Pixel(15, 12), 0u);  // an outline only
  EXPECT_EQ(Pixel(20, 14), 0u);
  EXPECT_EQ(Pixel(19, 15), 0u);

  // Far off-screen coordinates neither crash nor draw.
  ClearDrawTarget();
  DrawRect(INT_MIN, INT_MIN, INT_MIN + 1, INT_MAX, red, 1);
  EXPECT_EQ(Pixel(0, 0), 0u);
  DrawRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, red, 1);
  EXPECT_EQ(Pixel(320, 240), 0xFF0000u);
}

class DrawnPictureTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    SDL_Surface* s = Rgb(4, 2, 0);
    for (int x = 0; x < 4; ++x) {
      Put(s, x, 0, kColours[x]);
      Put(s, x, 1, kColours[x] | 0x0000FF);
    }
    image_ = LoadImageHandle(Save(s, "row.bmp").c_str(), 0);
    ASSERT_GT(image_, 0);
  }
  static constexpr Uint32 kColours[4] = {0x100000, 0x200000, 0x300000,
                                         0x400000};
  int image_ = -1;
};
constexpr Uint32 DrawnPictureTest::kColours[4];

TEST_F(DrawnPictureTest, MirroredCoversTheSameAreaFlipped) {
  ASSERT_EQ(DrawImageMirrored(100, 50, image_, 0), 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(100 + x, 50), kColours[3 - x]);
  EXPECT_EQ(Pixel(99, 50), 0u);
  EXPECT_EQ(Pixel(104, 50), 0u);
  EXPECT_EQ(Pixel(100, 51), kColours[3] | 0xFF);
}

TEST_F(DrawnPictureTest, StretchedFillsHalfOpenAreaAndReversedCornersMirror) {
  ASSERT_EQ(DrawImageStretched(10, 10, 18, 14, image_, 0), 0);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(10 + x, 10), kColours[x / 2]);
  EXPECT_EQ(Pixel(17, 13), kColours[3] | 0xFF);
  EXPECT_EQ(Pixel(18, 10), 0u);
  EXPECT_EQ(Pixel(10, 14), 0u);

  ClearDrawTarget();
  ASSERT_EQ(DrawImageStretched(18, 10, 10, 14, image_, 0), 0);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(10 + x, 10), kColours[3 - x / 2]);
  EXPECT_EQ(Pixel(18, 10), 0u);

  ClearDrawTarget();
  ASSERT_EQ(DrawImageStretched(10, 14, 18, 10, image_, 0), 0);
  EXPECT_EQ(Pixel(10, 10), kColours[0] | 0xFF);  // upside down
  EXPECT_EQ(Pixel(10, 13), kColours[0]);

  ClearDrawTarget();
  ASSERT_EQ(DrawImageStretched(18, 14, 10, 10, image_, 0), 0);
  EXPECT_EQ(Pixel(10, 10), kColours[3] | 0xFF);  // both ways

  ClearDrawTarget();
  DrawImageStretched(10, 10, 10, 14, image_, 0);
  DrawImageStretched(10, 10, 18, 10, image_, 0);
  for (int x = 8; x < 20; ++x) EXPECT_EQ(Pixel(x, 10), 0u);
}

TEST_F(ImageTest, InvalidHandlesDoNothing) {
  int w = 77, h = 88;
  for (int handle : {-1, 0, 9999}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(QueryImageSize(handle, &w, &h), -1);
    EXPECT_EQ(w, 77);
    EXPECT_EQ(h, 88);
    EXPECT_EQ(DrawImage(0, 0, handle, 1), -1);
    EXPECT_EQ(DrawImageMirrored(0, 0, handle, 1), -1);
    EXPECT_EQ(DrawImageStretched(0, 0, 10, 10, handle, 1), -1);
  }
  EXPECT_EQ(Pixel(0, 0), 0u);
}

TEST_F(ImageTest, BadFilesGiveMinusOneAndOneLine) {
  {
    std::ofstream junk(Path("junk.png"));
    junk << "not a picture at all";
  }
  {
    // A PNG header declaring 100000 x 10 pixels.
    std::ofstream huge(Path("huge.png"), std::ios::binary);
    const unsigned char head[24] = {
        0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
        'I',  'H', 'D', 'R', 0x00, 0x01, 0x86, 0xA0, 0, 0, 0, 10};
    huge.write(reinterpret_cast<const char*>(head), sizeof head);
  }
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {Path("missing.png"), "No such file"},
      {Path("junk.png"), "cannot load picture"},
      {Path("huge.png"), "larger than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    StderrCapture err;
    EXPECT_EQ(LoadImageHandle(c.path.c_str(), 0), -1);
    const std::string text = err.Text();
    EXPECT_EQ(StderrCapture::Lines(text), 1) << text;
    EXPECT_NE(text.find("sorvelin: "), std::string::npos) << text;
    EXPECT_NE(text.find(c.path), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
  }
}

TEST_F(ImageTest, GamePathsResolveAgainstTheAssetRoot) {
  EndGameLibrary();
  ASSERT_EQ(system(("mkdir -p '" + Path("root/Material/Graph") + "'").c_str()),
            0);
  Save(Rgb(3, 3, 0x123456), "root/Material/Graph/a.bmp");
  PlatformOptions options;
  options.headless = true;
  options.assetRoot = Path("root");
  ConfigurePlatform(options);
  ASSERT_EQ(InitGameLibrary(), 0);
  const int image = LoadImageHandle("./Material/Graph/a.bmp", 0);
  ASSERT_GT(image, 0);
  DrawImage(0, 0, image, 0);
  EXPECT_EQ(Pixel(2, 2), 0x123456u);
}

// A large keyed sheet keeps only its pixels that are not transparent, and is
// made whole again when a draw needs it so. Two copies of one sheet, one
// whose transparent pixels share a colour (kept as runs) and one where a
// single transparent pixel differs (kept whole), must draw alike every way.
TEST_F(ImageTest, LargeSheetsKeptAsRunsDrawAsWholeOnes) {
  auto sheet = [&](const char* name, bool oneStray) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, 320, 320, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 320; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int d =
            (x % 80 - 40) * (x % 80 - 40) + (y % 80 - 40) * (y % 80 - 40);
        const Uint8 a =
            d < 400 ? 255 : (d < 1200 ? static_cast<Uint8>(d / 5) : 0);
        Uint32 p =
            SDL_MapRGBA(s->format, static_cast<Uint8>(x), static_cast<Uint8>(y),
                        static_cast<Uint8>(x ^ y), a);
        if (a == 0) p = SDL_MapRGBA(s->format, 9, 9, 9, 0);
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                  y * s->pitch)[x] = p;
      }
    }
    if (oneStray) {
      // A key-coloured pixel in a cell never drawn: transparent, and not of
      // the colour the saver gives the other transparent pixels.
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                319 * s->pitch)[319] =
          SDL_MapRGBA(s->format, 0, 0, 255, 255);
    }
    return Save(s, name);
  };
  const std::string runsOnly = sheet("runs.png", false);
  const std::string whole = sheet("whole.png", true);
  SetKeyColor(0, 0, 255);  // a colour the sheet never has
  const struct {
    const char* what;
    void (*draw)(int first);
  } cases[] = {
      {"keyed",
       [](int c) {
         DrawImage(-30, 20, c, 1);
         DrawImage(100, 400, c + 5, 1);
       }},
      {"mirrored", [](int c) { DrawImageMirrored(200, -10, c + 6, 1); }},
      {"copied",
       [](int c) {
         DrawImage(10, 10, c, 0);
         DrawImage(600, 30, c + 9, 0);
       }},
      {"stretched",
       [](int c) { DrawImageStretched(0, 0, 250, 170, c + 3, 1); }},
      {"stretched mirrored and copied",
       [](int c) { DrawImageStretched(630, 0, 380, 300, c + 2, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Uint32> frames[2];
    for (int copy = 0; copy < 2; ++copy) {
      int cells[16];
      ASSERT_EQ(LoadImageSheet((copy ? whole : runsOnly).c_str(), 16, 4, 4, 80,
                               80, cells, 0),
                0);
      DrawRect(0, 0, 640, 480, MakeColor(40, 90, 200), 1);
      c.draw(cells[0]);
      const std::string png = Path("frame.png");
      ASSERT_TRUE(SaveBackBufferPng(png.c_str()));
      SDL_Surface* read = IMG_Load(png.c_str());
      ASSERT_NE(read, nullptr);
      SDL_Surface* rgb =
          SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGB888, 0);
      SDL_FreeSurface(read);
      for (int y = 0; y < rgb->h; ++y)
        for (int x = 0; x < rgb->w; ++x)
          frames[copy].push_back(
              reinterpret_cast<Uint32*>(static_cast<Uint8*>(rgb->pixels) +
                                        y * rgb->pitch)[x] &
              0xFFFFFF);
      SDL_FreeSurface(rgb);
    }
    int differing = 0;
    for (std::size_t i = 0; i < frames[0].size(); ++i)
      differing += frames[0][i] != frames[1][i];
    EXPECT_EQ(differing, 0);
    EXPECT_NE(std::count(frames[0].begin(), frames[0].end(), 0x285AC8u),
              static_cast<long>(frames[0].size()))
        << "nothing drawn";
  }
}

// The Material's pictures are decoded ahead at the loader's first one; a
// result decoded ahead must give way to the file as it is when its turn
// comes, and to the key in force then.
TEST_F(ImageTest, PicturesDecodedAheadGiveWayToChangedFilesAndKeys) {
  EndGameLibrary();
  SaveSmallMaterial();
  PlatformOptions options;
  options.headless = true;
  options.assetRoot = Path("root");
  ConfigurePlatform(options);
  ASSERT_EQ(InitGameLibrary(), 0);

  StderrCapture err;
  ASSERT_GT(LoadImageHandle("./Material/Graph/title.jpg", 0), 0);
  // Rewritten after the decoding ahead: the new picture is the one drawn.
  ExpectAheadCasesDrawn();
  // A file of the Material that is not there fails at its own load, in one
  // line, and nothing was said before.
  EXPECT_EQ(LoadImageHandle("./Material/Graph/Keyboard0.png", 0), -1);
  const std::string text = err.Text();
  EXPECT_EQ(StderrCapture::Lines(text), 1) << text;
  EXPECT_NE(text.find("Keyboard0.png"), std::string::npos) << text;
}

}  // namespace

// In a window the Material's pictures decode in the background from the
// start, and each is taken into use at its first draw or measure: what is
// drawn must be what the loader alone would have drawn, whatever happened
// to the file or the key in force, and a file that cannot be decoded still
// costs its one line, then, and draws nothing.
class BackgroundPictureTest : public ImageTest {
 protected:
  bool StartLibrary() override { return false; }
  void SetUp() override {
    ImageTest::SetUp();
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    savedRuntime_ = old ? old : "";
    hadRuntime_ = old != nullptr;
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);  // the window's lock file
    SaveSmallMaterial();
    // Whole chunks, but the pixels' chunk damaged: only decoding finds it.
    const std::string face =
        Save(Rgb(16, 16, 0x445566), "root/Material/Graph/face.png");
    std::fstream f(face, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)),
                      std::istreambuf_iterator<char>());
    const std::size_t data = bytes.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    f.seekp(static_cast<std::streamoff>(data + 6));
    f.write("\xFF\xFF\xFF\xFF", 4);
  }
  void TearDown() override {
    ImageTest::TearDown();
    if (hadRuntime_) {
      setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  void StartWindowed() {
    PlatformOptions options;
    options.haveSeed = true;
    options.seed = 1;
    options.assetRoot = Path("root");
    ConfigurePlatform(options);
    ChangeWindowMode(1);
    ASSERT_EQ(InitGameLibrary(), 0);
  }
  std::string savedRuntime_;
  bool hadRuntime_ = false;
};

TEST_F(BackgroundPictureTest, DrawnAsTheLoaderWouldHaveDrawnThem) {
  // Ended while the helpers may still be decoding, then started again.
  StartWindowed();
  EndGameLibrary();
  StartWindowed();

  // The damaged file is refused at its first use, in a line of ours naming
  // it (the decoder may have had its own words before, as it writes them).
  {
    StderrCapture damaged;
    const int face = LoadImageHandle("./Material/Graph/face.png", 0);
    int w = 77, h = 77;
    EXPECT_EQ(QueryImageSize(face, &w, &h), -1);
    EXPECT_EQ(w, 77);
    EXPECT_EQ(DrawImage(0, 0, face, 1), -1);
    const std::string text = damaged.Text();
    std::size_t ours = 0;
    for (std::size_t at = 0;
         (at = text.find("sorvelin: ", at)) != std::string::npos; ++at) {
      ++ours;
    }
    EXPECT_EQ(ours, 1u) << text;
    EXPECT_NE(text.find("face.png: cannot load picture"), std::string::npos)
        << text;
  }

  StderrCapture err;
  // Rewritten after the decoding began: the new picture is the one drawn.
  ExpectAheadCasesDrawn();
  // Frames go on, the helpers are let go of, and nothing is said.
  for (int f = 0; f < 3; ++f) PresentFrame();
  EXPECT_EQ(err.Text(), "");
}

// Xlib ends the process with exit() when the display goes away, which can
// be before the first frame, while the helpers wait for it: the exit must
// still end the process (it hung, destroying what they waited on).
TEST_F(BackgroundPictureTest, ExitBeforeTheFirstFrameEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StartWindowed();
        alarm(60);  // a hang fails as a signal, not as the suite's timeout
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}
