// SPDX-License-Identifier: GPL-3.0-or-later
// The generated pictures: every file the game loads exists, decodes, has its
// size and cell layout, respects its key, and comes out the same each run.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "manifest/material.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/testing/platform_testing.h"

namespace {

const std::string kGraph = std::string(MATERIAL_DIR) + "/Graph/";

enum class Format { kJpeg, kPng, kBmp };
enum class Key { kBlack, kWhite, kPose };

struct Entry {
  std::string file;  // under Graph/
  Format format;
  Key key;
  int cells, across, down, cellW, cellH;
};

Entry EntryOf(const manifest::MaterialFile& f) {
  const Format format = f.format == manifest::Format::kJpeg  ? Format::kJpeg
                        : f.format == manifest::Format::kBmp ? Format::kBmp
                                                             : Format::kPng;
  const Key key = f.key.r == 0 && f.key.g == 0 && f.key.b == 0 ? Key::kBlack
                  : f.key.r == 255 && f.key.g == 255 && f.key.b == 255
                      ? Key::kWhite
                      : Key::kPose;
  Entry e{manifest::FileName(f), format, key, f.cells, 0, 0, 0, 0};
  e.across = f.across;
  e.down = f.down;
  e.cellW = f.cellWidth;
  e.cellH = f.cellHeight;
  return e;
}

// The pictures of the Material manifest: every one, the sheets among them,
// and those that go to one of the catalogue's handle arrays.
std::vector<Entry> Pictures(bool sheetsOnly, const char* handle = nullptr) {
  std::vector<Entry> out;
  for (const manifest::MaterialFile& f : manifest::kMaterial) {
    if (!manifest::InFolder(f, "Graph")) continue;
    if (sheetsOnly && f.across * f.down == 1) continue;
    if (handle && !manifest::SameText(f.handle, handle)) continue;
    out.push_back(EntryOf(f));
  }
  return out;
}
std::vector<std::string> Names(const char* handle) {
  std::vector<std::string> out;
  for (const Entry& e : Pictures(false, handle)) out.push_back(e.file);
  return out;
}
const std::vector<Entry> kAllPictures = Pictures(false);
const std::vector<Entry> kSheets = Pictures(true);
const std::vector<std::string> kEnemies = Names("EnemyImages");
const std::vector<std::string> kBosses = Names("BossImages");
const std::vector<std::string> kKeyboards = Names("KeyboardImages");
const std::vector<std::string> kScreens = [] {
  std::vector<std::string> out = Names("TitleImage");
  for (const std::string& f : Names("StageBackdrops")) out.push_back(f);
  for (const std::string& f : Names("EndingImage")) out.push_back(f);
  return out;
}();

// A decoded picture as 8-bit RGBA, row by row.
struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  const unsigned char* At(int x, int y) const { return &px[(y * w + x) * 4]; }
  bool Is(int x, int y, int r, int g, int b) const {
    const unsigned char* p = At(x, y);
    return p[0] == r && p[1] == g && p[2] == b;
  }
};

bool Decode(const std::string& path, Image* out) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return false;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return false;
  out->w = s->w;
  out->h = s->h;
  out->px.resize(size_t(s->w) * s->h * 4);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&out->px[size_t(y) * s->w * 4],
                static_cast<unsigned char*>(s->pixels) + y * s->pitch,
                size_t(s->w) * 4);
  SDL_FreeSurface(s);
  return true;
}

Image Load(const std::string& file) {
  Image img;
  EXPECT_TRUE(Decode(kGraph + file, &img)) << file << ": " << IMG_GetError();
  return img;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

int PoseKeyDistance(const unsigned char* p) {
  return std::abs(p[0] - 130) + std::abs(p[1] - 210) + std::abs(p[2] - 150);
}
bool IsPoseKey(const unsigned char* p) {
  return p[0] == 130 && p[1] == 210 && p[2] == 150;
}
bool IsBlack(const unsigned char* p) {
  return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// ---- Files, formats and sizes, straight from the decoder ----

TEST(GraphFiles, EveryPictureHasItsFormatAndSize) {
  struct Want {
    std::string file;
    Format format;
    int w, h;
  };
  std::vector<Want> wants;
  for (const Entry& e : kAllPictures)
    wants.push_back({e.file, e.format, e.across * e.cellW, e.down * e.cellH});
  for (const Want& want : wants) {
    SCOPED_TRACE(want.file);
    const std::string bytes = ReadFile(kGraph + want.file);
    ASSERT_GT(bytes.size(), 32u) << "missing or empty";
    switch (want.format) {
      case Format::kJpeg:
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
        break;
      case Format::kPng:
        EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1A\n");
        break;
      case Format::kBmp:
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24) << "bits/pixel";
        break;
    }
    Image img;
    ASSERT_TRUE(Decode(kGraph + want.file, &img)) << IMG_GetError();
    if (want.w) {
      EXPECT_EQ(img.w, want.w);
    }
    if (want.h) {
      EXPECT_EQ(img.h, want.h);
    }
  }
}

TEST(GraphFiles, CreaturesAndKeyboardsFitTheScreenLayout) {
  for (const std::string& f : kEnemies) {
    SCOPED_TRACE(f);
    Image img = Load(f);
    EXPECT_GE(img.w, 48);
    EXPECT_LE(img.w, 112);
    EXPECT_GE(img.h, 48);
    EXPECT_LE(img.h, 128);
  }
  for (const std::string& f : kBosses) {
    SCOPED_TRACE(f);
    Image img = Load(f);
    EXPECT_GE(img.h, 150);
    EXPECT_LE(img.h, 240);
    // Its right edge stands at x 576 and the player ends near x 192.
    EXPECT_LE(img.w, 320);
  }
  for (const std::string& f : kKeyboards) {
    SCOPED_TRACE(f);
    Image img = Load(f);
    // Drawn at (227, 320): left of the portrait at x 528, above the help
    // text at y 440.
    EXPECT_LE(227 + img.w, 528);
    EXPECT_LE(320 + img.h, 440);
  }
}

TEST(GraphFiles, TheContactSheetSitsBesideMaterial) {
  Image img;
  EXPECT_TRUE(
      Decode(std::string(MATERIAL_DIR) + "/../contact-sheet.png", &img));
  EXPECT_GT(img.w, 640);
  std::ifstream inside(kGraph + "contact-sheet.png");
  EXPECT_FALSE(inside.good()) << "the review sheet is not a game picture";
}

// ---- Key rules, read from the decoded pixels ----

// Pose sheets are opaque: every pixel is exactly the key or clearly not it,
// so no blended fringe can show around the mirrored figure.
TEST(PoseSheets, NoPixelIsABlendWithTheKey) {
  for (const Entry& e : kSheets) {
    if (e.key != Key::kPose) continue;
    SCOPED_TRACE(e.file);
    Image img = Load(e.file);
    long nearKey = 0, key = 0, translucent = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        const unsigned char* p = img.At(x, y);
        if (p[3] != 255) ++translucent;
        if (IsPoseKey(p))
          ++key;
        else if (PoseKeyDistance(p) < 40)
          ++nearKey;
      }
    EXPECT_EQ(nearKey, 0);
    EXPECT_EQ(translucent, 0);
    EXPECT_GT(key, long(img.w) * img.h / 2);
  }
}

// Each used cell holds a figure standing on the cell's ground row that does
// not spill over the cell's edges (it would be cut off); unused cells are
// empty.
TEST(PoseSheets, FiguresStandInsideTheirCells) {
  for (const Entry& e : kSheets) {
    if (e.key != Key::kPose) continue;
    Image img = Load(e.file);
    for (int c = 0; c < e.across * e.down; ++c) {
      SCOPED_TRACE(std::string(e.file) + " cell " + std::to_string(c));
      const int x0 = (c % e.across) * e.cellW, y0 = (c / e.across) * e.cellH;
      int figure = 0, lowest = -1, edges = 0;
      for (int y = 0; y < e.cellH; ++y)
        for (int x = 0; x < e.cellW; ++x) {
          if (IsPoseKey(img.At(x0 + x, y0 + y))) continue;
          ++figure;
          lowest = std::max(lowest, y);
          if (x == 0 || y == 0 || x == e.cellW - 1 || y == e.cellH - 1) ++edges;
        }
      if (c >= e.cells) {
        EXPECT_EQ(figure, 0) << "unused cell";
        continue;
      }
      EXPECT_GT(figure, 800);
      EXPECT_EQ(edges, 0) << "figure cut at the cell's edge";
      // Feet at about row 136 of the 144-row cell (the leap may lift them).
      EXPECT_LE(lowest, 141);
      if (e.file != "stand_punch_high.png") {
        EXPECT_GE(lowest, 130);
      }
    }
  }
}

// Sizes of the regions of background pixels (by `background`) that do not
// reach the picture's border: holes inside the figure.
std::vector<long> EnclosedBackground(
    const Image& img, const std::function<bool(const unsigned char*)>& bg) {
  std::vector<char> seen(size_t(img.w) * img.h, 0);
  std::vector<long> holes;
  for (int y0 = 0; y0 < img.h; ++y0)
    for (int x0 = 0; x0 < img.w; ++x0) {
      if (seen[size_t(y0) * img.w + x0] || !bg(img.At(x0, y0))) continue;
      long size = 0;
      bool border = false;
      std::vector<int> stack{y0 * img.w + x0};
      seen[size_t(y0) * img.w + x0] = 1;
      while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        ++size;
        const int x = i % img.w, y = i / img.w;
        if (x == 0 || y == 0 || x == img.w - 1 || y == img.h - 1) border = true;
        const int nx[4] = {x + 1, x - 1, x, x}, ny[4] = {y, y, y + 1, y - 1};
        for (int k = 0; k < 4; ++k) {
          if (nx[k] < 0 || ny[k] < 0 || nx[k] >= img.w || ny[k] >= img.h)
            continue;
          const size_t j = size_t(ny[k]) * img.w + nx[k];
          if (seen[j] || !bg(img.At(nx[k], ny[k]))) continue;
          seen[j] = 1;
          stack.push_back(int(j));
        }
      }
      if (!border) holes.push_back(size);
    }
  return holes;
}

// Enemies and bosses stand on pure black (their key) with their feet on the
// bottom row. No pure black speck lies inside the silhouette (the backdrop
// would show through as a pinhole); only real gaps, such as between an arm
// and a staff, may enclose key.
TEST(Creatures, BlackOnlyAroundTheFigureAndFeetOnTheBottomRow) {
  std::vector<std::string> all = kEnemies;
  all.insert(all.end(), kBosses.begin(), kBosses.end());
  for (const std::string& f : all) {
    SCOPED_TRACE(f);
    Image img = Load(f);
    ASSERT_GT(img.w, 0);
    EXPECT_TRUE(IsBlack(img.At(0, 0)));
    EXPECT_TRUE(IsBlack(img.At(img.w - 1, 0)));
    for (long hole : EnclosedBackground(img, IsBlack))
      EXPECT_GT(hole, 24) << "a pinhole of key inside the figure";
    int bottom = 0, figure = 0;
    for (int x = 0; x < img.w; ++x) bottom += !IsBlack(img.At(x, img.h - 1));
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) figure += !IsBlack(img.At(x, y));
    EXPECT_GE(bottom, 6) << "feet on the bottom row";
    EXPECT_GT(figure, img.w * img.h / 5);
  }
}

// The twelve enemies are twelve different creatures, not one shape resized.
TEST(Creatures, EveryEnemyIsItsOwnPicture) {
  std::map<std::string, std::string> seen;
  for (const std::string& f : kEnemies) {
    const std::string bytes = ReadFile(kGraph + f);
    EXPECT_TRUE(seen.emplace(bytes, f).second)
        << f << " repeats " << seen[bytes];
  }
}

// Effect sheets: soft alpha on transparency and never opaque pure white,
// which is their key.
TEST(EffectSheets, TransparentAroundAndNoKeyWhite) {
  for (const Entry& e : kSheets) {
    if (e.key != Key::kWhite) continue;
    SCOPED_TRACE(e.file);
    Image img = Load(e.file);
    long white = 0, soft = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        const unsigned char* p = img.At(x, y);
        if (p[3] > 0 && p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
        if (p[3] > 0 && p[3] < 255) ++soft;
      }
    EXPECT_EQ(white, 0);
    EXPECT_GT(soft, 0) << "soft edges";
    if (e.file == "face.png") continue;
    for (int c = 0; c < e.cells; ++c) {
      const int x0 = (c % e.across) * e.cellW, y0 = (c / e.across) * e.cellH;
      EXPECT_EQ(img.At(x0, y0)[3], 0) << "cell " << c << " corner";
      EXPECT_EQ(img.At(x0 + e.cellW - 1, y0 + e.cellH - 1)[3], 0)
          << "cell " << c << " corner";
    }
  }
}

double CellCoverage(const Image& img, const Entry& e, int c) {
  const int x0 = (c % e.across) * e.cellW, y0 = (c / e.across) * e.cellH;
  double sum = 0;
  for (int y = 0; y < e.cellH; ++y)
    for (int x = 0; x < e.cellW; ++x) sum += img.At(x0 + x, y0 + y)[3];
  return sum / 255;
}

// Each sequence, over the cells the game shows, starts smaller than its
// peak and fades out again by its end.
TEST(EffectSheets, SequencesAppearPeakAndFade) {
  struct Shown {
    const char* file;
    int first, last;  // cells shown, in order
  } runs[] = {
      {"animation_fire005.png", 0, 19},
      {"animation_explosion004.png", 0, 24},
      {"animation_fire002.png", 0, 24},
      {"animation_weapon008rapier.png", 0, 4},
      {"animation_weapon008rapier.png", 5, 9},
      {"animation_weapon008rapier.png", 10, 14},
      {"animation_weapon008rapier.png", 15, 19},
      {"animation_weapon004rance.png", 0, 4},
      {"animation_thunder006.png", 0, 19},
      // The boss scene shows the spear's first 20 and the flame's first 15.
      {"animation_weapon005spear.png", 0, 19},
      {"animation_fire004.png", 0, 14},
  };
  for (const Shown& r : runs) {
    SCOPED_TRACE(std::string(r.file) + " " + std::to_string(r.first) + ".." +
                 std::to_string(r.last));
    const Entry* e = nullptr;
    for (const Entry& s : kSheets)
      if (s.file == r.file) e = &s;
    ASSERT_NE(e, nullptr);
    Image img = Load(r.file);
    double peak = 0;
    for (int c = r.first; c <= r.last; ++c) {
      const double v = CellCoverage(img, *e, c);
      EXPECT_GT(v, 20) << "cell " << c << " is empty";
      peak = std::max(peak, v);
    }
    EXPECT_LT(CellCoverage(img, *e, r.first), peak * 0.9);
    EXPECT_LT(CellCoverage(img, *e, r.last), peak * 0.6);
  }
}

double Luma(const unsigned char* p) {
  return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

// The HUD panel under the ground line is dark and quiet on every backdrop;
// the scene above it is not.
TEST(Scenes, BackdropsKeepTheLowerPanelQuiet) {
  for (int i = 0; i < 4; ++i) {
    const std::string f = "bg" + std::to_string(i) + ".jpg";
    SCOPED_TRACE(f);
    Image img = Load(f);
    ASSERT_EQ(img.h, 480);
    double panel = 0, scene = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        (y >= 304 ? panel : scene) += Luma(img.At(x, y));
    panel /= 640.0 * 176;
    scene /= 640.0 * 304;
    EXPECT_LT(panel, 40);
    EXPECT_GT(scene, panel + 15);
  }
}

// The title texts and the menu sit in the middle: keep it dark there.
TEST(Scenes, TitleAndEndingAreCalmWhereTextGoes) {
  Image title = Load("title.jpg");
  double sum = 0;
  for (int y = 30; y < 400; ++y)
    for (int x = 160; x < 480; ++x) sum += Luma(title.At(x, y));
  EXPECT_LT(sum / (370.0 * 320), 70);
  // The ending's caption band (y 190-255) is smooth sky: no hard edges.
  Image ending = Load("ending.jpg");
  double worst = 0;
  for (int y = 190; y < 255; ++y)
    for (int x = 100; x < 539; ++x)
      worst = std::max(
          worst, std::abs(Luma(ending.At(x, y)) - Luma(ending.At(x + 1, y))));
  EXPECT_LT(worst, 24);
}

// The ground strip scrolls: its right edge must run on into its left edge.
TEST(Scenes, GroundTileTilesWithoutASeam) {
  Image tile = Load("chip0.png");
  ASSERT_EQ(tile.w, 32);
  auto columnStep = [&](int a, int b) {
    double d = 0;
    for (int y = 0; y < tile.h; ++y)
      for (int k = 0; k < 3; ++k)
        d += std::abs(tile.At(a, y)[k] - tile.At(b, y)[k]);
    return d / tile.h;
  };
  double inner = 0;
  for (int x = 0; x + 1 < 32; ++x)
    inner = std::max(inner, columnStep(x, x + 1));
  EXPECT_LE(columnStep(31, 0), inner + 1);
  for (int y = 0; y < tile.h; ++y)
    for (int x = 0; x < 32; ++x) EXPECT_FALSE(IsBlack(tile.At(x, y)));
}

// ---- Through the game's own platform layer, headless ----

class PlatformPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformOptions options;
    options.headless = true;
    options.haveSeed = true;
    options.seed = 1;
    ConfigurePlatform(options);
    ASSERT_EQ(InitGameLibrary(), 0);
  }
  void TearDown() override {
    EndGameLibrary();
    SetKeyColor(0, 0, 0);
  }
  static unsigned Pixel(int x, int y) {
    unsigned char rgb[3] = {};
    EXPECT_TRUE(ReadBackBufferPixel(x, y, rgb));
    return (unsigned(rgb[0]) << 16) | (unsigned(rgb[1]) << 8) | rgb[2];
  }
  static void Fill(unsigned rgb) {
    DrawRect(0, 0, 640, 480, MakeColor(rgb >> 16, (rgb >> 8) & 255, rgb & 255),
             1);
  }
};

TEST_F(PlatformPictures, EverySheetCutsIntoItsCells) {
  for (const Entry& e : kSheets) {
    SCOPED_TRACE(e.file);
    std::vector<int> handles(e.cells, -7);
    ASSERT_EQ(LoadImageSheet((kGraph + e.file).c_str(), e.cells, e.across,
                             e.down, e.cellW, e.cellH, handles.data(), 0),
              0);
    for (int i = 0; i < e.cells; ++i) {
      ASSERT_GT(handles[i], 0) << "cell " << i;
      int w = 0, h = 0;
      ASSERT_EQ(QueryImageSize(handles[i], &w, &h), 0);
      EXPECT_EQ(w, e.cellW);
      EXPECT_EQ(h, e.cellH);
    }
  }
  std::vector<std::string> singles;
  for (const Entry& e : kAllPictures)
    if (e.across * e.down == 1) singles.push_back(e.file);
  for (const std::string& f : singles) {
    SCOPED_TRACE(f);
    const int image = LoadImageHandle((kGraph + f).c_str(), 0);
    ASSERT_GT(image, 0);
    Image decoded = Load(f);
    int w = 0, h = 0;
    ASSERT_EQ(QueryImageSize(image, &w, &h), 0);
    EXPECT_EQ(w, decoded.w);
    EXPECT_EQ(h, decoded.h);
  }
}

// The pose key is transparent in the pose sheets, which load under it, but
// the same colour inside an enemy (loaded under the black key) is drawn,
// while the black around the enemy is not.
TEST_F(PlatformPictures, EachPictureIsKeyedByTheColourItLoadsUnder) {
  const unsigned kBackdrop = 0x402030, kPoseKey = 0x82D296;
  SetKeyColor(130, 210, 150);
  int walk[12];
  ASSERT_EQ(LoadImageSheet((kGraph + "walk_front.png").c_str(), 12, 4, 3, 128,
                           144, walk, 0),
            0);
  SetKeyColor(0, 0, 0);
  const int slime = LoadImageHandle((kGraph + "enemy00.bmp").c_str(), 0);
  ASSERT_GT(slime, 0);

  // The walk cell's corner is key: left out when transparent, drawn when not.
  Fill(kBackdrop);
  DrawImage(0, 0, walk[0], 1);
  DrawImage(200, 0, walk[0], 0);
  EXPECT_EQ(Pixel(0, 0), kBackdrop);
  EXPECT_EQ(Pixel(200, 0), kPoseKey);
  // And the figure itself is drawn.
  Image sheet = Load("walk_front.png");
  int fx = -1, fy = -1;
  for (int y = 0; y < 144 && fx < 0; ++y)
    for (int x = 0; x < 128; ++x)
      if (!IsPoseKey(sheet.At(x, y))) {
        fx = x, fy = y;
        break;
      }
  ASSERT_GE(fx, 0);
  const unsigned char* f = sheet.At(fx, fy);
  EXPECT_EQ(Pixel(fx, fy),
            (unsigned(f[0]) << 16) | (unsigned(f[1]) << 8) | f[2]);

  // The slime holds pixels of the pose key colour: drawn, as is the rest of
  // it, while its black surround shows the backdrop.
  Image enemy = Load("enemy00.bmp");
  int kx = -1, ky = -1;
  for (int y = 0; y < enemy.h && kx < 0; ++y)
    for (int x = 0; x < enemy.w; ++x)
      if (IsPoseKey(enemy.At(x, y))) {
        kx = x, ky = y;
        break;
      }
  ASSERT_GE(kx, 0) << "the fixture relies on the slime's colour";
  Fill(kBackdrop);
  DrawImage(300, 200, slime, 1);
  EXPECT_EQ(Pixel(300 + kx, 200 + ky), kPoseKey);
  EXPECT_EQ(Pixel(300, 200), kBackdrop);
  long shown = 0, black = 0;
  for (int y = 0; y < enemy.h; ++y)
    for (int x = 0; x < enemy.w; ++x) {
      const bool key = IsBlack(enemy.At(x, y));
      const unsigned got = Pixel(300 + x, 200 + y);
      if (key) {
        black += got == kBackdrop;
      } else {
        const unsigned char* p = enemy.At(x, y);
        shown += got == ((unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2]);
      }
    }
  long keyPixels = 0, figurePixels = 0;
  for (int y = 0; y < enemy.h; ++y)
    for (int x = 0; x < enemy.w; ++x)
      (IsBlack(enemy.At(x, y)) ? keyPixels : figurePixels) += 1;
  EXPECT_EQ(black, keyPixels);
  EXPECT_EQ(shown, figurePixels);
}

// What a flash is: a change of relative luminance (sRGB made linear, as the
// common guidelines on flashing measure it) by a tenth of white or more,
// with the darker side below 0.8. A flash is harmful only over a quarter of
// a ten-degree field: for a screen about a third of it wide at a desk's
// distance, and the game's picture filling the screen, a quarter of 213 by
// 160 of its pixels.
double RelativeLuminance(unsigned rgb) {
  static const std::vector<double> linear = [] {
    std::vector<double> table(256);
    for (int c = 0; c < 256; ++c) {
      const double v = c / 255.0;
      table[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return table;
  }();
  return 0.2126 * linear[rgb >> 16] + 0.7152 * linear[(rgb >> 8) & 255] +
         0.0722 * linear[rgb & 255];
}
bool Flashes(unsigned before, unsigned after) {
  const double a = RelativeLuminance(before), b = RelativeLuminance(after);
  return std::fabs(a - b) >= 0.1 && std::min(a, b) < 0.8;
}
constexpr long kHarmfulFlashArea = 213L * 160 / 4;

// Every cell of every effect the game draws, appearing over every stage's
// backdrop: drawn as it is, its flash may reach the harmful area; softened
// (reduce_motion), two of them at once stay under it, and each is still
// seen.
TEST_F(PlatformPictures, SoftenedEffectsFlashUnderTheHarmfulArea) {
  const char* const effects[] = {
      "FireWaveFrames", "BurstFrames",   "EnemyBlastFrames", "RapierFrames",
      "LanceFrames",    "ThunderFrames", "SpearFrames",      "FlameFrames"};
  SetKeyColor(255, 255, 255);
  std::vector<int> backdrops;
  for (const std::string& f : Names("StageBackdrops")) {
    backdrops.push_back(LoadImageHandle((kGraph + f).c_str(), 0));
    ASSERT_GT(backdrops.back(), 0) << f;
  }
  std::vector<unsigned> base(640 * 480), drawn(640 * 480);
  long fullest = 0;
  for (const char* effect : effects) {
    const std::vector<Entry> sheet = Pictures(true, effect);
    ASSERT_EQ(sheet.size(), 1u) << effect;
    const Entry& e = sheet[0];
    SCOPED_TRACE(e.file);
    std::vector<int> cells(e.cells);
    ASSERT_EQ(LoadImageSheet((kGraph + e.file).c_str(), e.cells, e.across,
                             e.down, e.cellW, e.cellH, cells.data(), 0),
              0);
    long fullMost = 0, softMost = 0, softSeen = 0;
    for (int backdrop : backdrops) {
      DrawImage(0, 0, backdrop, 0);
      ASSERT_TRUE(CopyBackBuffer(base.data()));
      for (int cell : cells) {
        for (int soft = 0; soft < 2; ++soft) {
          DrawImage(0, 0, backdrop, 0);
          // Where the fights and the march draw them, about mid-screen.
          if (soft) {
            DrawImageFaded(224, 120, cell, SOFT_EFFECT_OPACITY);
          } else {
            DrawImage(224, 120, cell, 1);
          }
          ASSERT_TRUE(CopyBackBuffer(drawn.data()));
          // Nothing outside the cell changes.
          long area = 0, changed = 0;
          for (int y = 120; y < 120 + e.cellH; ++y) {
            for (int x = 224; x < 224 + e.cellW; ++x) {
              const int i = y * 640 + x;
              area += Flashes(base[i], drawn[i]);
              changed += base[i] != drawn[i];
            }
          }
          long& most = soft ? softMost : fullMost;
          most = std::max(most, area);
          if (soft) softSeen = std::max(softSeen, changed);
        }
      }
    }
    std::printf("%-32s flash area at most %6ld px drawn, %6ld softened\n",
                e.file.c_str(), fullMost, softMost);
    EXPECT_LE(2 * softMost, kHarmfulFlashArea);
    EXPECT_GT(softSeen, e.cellW * e.cellH / 10) << "softened out of sight";
    fullest = std::max(fullest, fullMost);
  }
  EXPECT_GT(fullest, kHarmfulFlashArea) << "no effect flashes even in full";
  SetKeyColor(0, 0, 0);
}

// ---- The generator itself ----

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TempDir() {
  char name[] = "/tmp/graphgen-test-XXXXXX";
  EXPECT_NE(mkdtemp(name), nullptr);
  return name;
}

TEST(GraphGenerator, TwoRunsWriteTheSameFiles) {
  const std::string a = TempDir(), b = TempDir();
  ASSERT_EQ(Shell(std::string(GRAPHGEN_EXE) + " " + a + "/Material"), 0);
  ASSERT_EQ(Shell(std::string(GRAPHGEN_EXE) + " " + b + "/Material"), 0);
  std::vector<std::string> files;
  for (const Entry& e : kAllPictures) files.push_back(e.file);
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    const std::string x = ReadFile(a + "/Material/Graph/" + f);
    ASSERT_FALSE(x.empty());
    EXPECT_TRUE(x == ReadFile(b + "/Material/Graph/" + f));
    // And the same as the copy the build made for the game.
    EXPECT_TRUE(x == ReadFile(kGraph + f));
  }
  EXPECT_TRUE(ReadFile(a + "/contact-sheet.png") ==
              ReadFile(b + "/contact-sheet.png"));
  // The tree holds exactly the game's pictures.
  EXPECT_EQ(Shell("test $(ls -A " + a + "/Material/Graph | wc -l) -eq " +
                  std::to_string(files.size())),
            0);
  Shell("rm -rf '" + a + "' '" + b + "'");
}

// A run that cannot write a picture whole (here the file-size limit stops
// the larger ones) fails, and leaves every picture of the run before it as
// it was: nothing cut short under its name, no temporary file beside it.
TEST(GraphGenerator, AFailedWriteLeavesTheLastPicturesWhole) {
  const std::string dir = TempDir();
  const std::string graph = dir + "/Material/Graph/";
  ASSERT_EQ(Shell(std::string(GRAPHGEN_EXE) + " " + dir + "/Material"), 0);
  const std::string err = dir + "/err.txt";
  // 16 KiB: the small pictures fit, the backdrops do not. The signal the
  // limit sends is ignored, so the writes fail instead.
  EXPECT_EQ(
      Shell("bash -c \"trap '' XFSZ; ulimit -f 16; exec " +
            std::string(GRAPHGEN_EXE) + " " + dir + "/Material\" 2>" + err),
      1);
  EXPECT_NE(ReadFile(err).find("cannot write"), std::string::npos)
      << ReadFile(err);
  for (const Entry& e : kAllPictures) {
    SCOPED_TRACE(e.file);
    EXPECT_TRUE(ReadFile(graph + e.file) == ReadFile(kGraph + e.file));
  }
  EXPECT_EQ(Shell("test $(ls -A " + graph + " | wc -l) -eq " +
                  std::to_string(kAllPictures.size())),
            0);
  Shell("rm -rf '" + dir + "'");
}

TEST(GraphGenerator, BadCommandLinesFailWithAMessage) {
  EXPECT_EQ(Shell(std::string(GRAPHGEN_EXE) + " 2>/dev/null"), 2);
  EXPECT_EQ(Shell(std::string(GRAPHGEN_EXE) + " a b 2>/dev/null"), 2);
  const std::string dir = TempDir();
  Shell("touch '" + dir + "/file'");
  const std::string err = dir + "/err.txt";
  EXPECT_EQ(
      Shell(std::string(GRAPHGEN_EXE) + " " + dir + "/file/Material 2>" + err),
      1);
  EXPECT_NE(ReadFile(err).find("cannot create"), std::string::npos)
      << ReadFile(err);
  Shell("rm -rf '" + dir + "'");
}

}  // namespace
