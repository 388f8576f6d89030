// SPDX-License-Identifier: GPL-3.0-or-later
// graphgen OUTDIR: draws every picture the game loads into OUTDIR/Graph/ and
// a review sheet into OUTDIR/../contact-sheet.png.
#include <SDL.h>
#include <SDL_image.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "graphgen.h"
#include "whole_file.h"

namespace gg {
namespace {

template <int N>
void EnemyPainter(cairo_t* cr, int) {
  PaintEnemy(cr, N);
}
template <int N>
void BossPainter(cairo_t* cr, int) {
  PaintBoss(cr, N);
}

// Which drawing makes which file. Everything else about a picture (format,
// grid, key colour) is the manifest's.
struct Painting {
  const char* file;  // under Graph/
  CellPainter paint;
  bool usesText;  // cairo toy text: drawn on the main thread
};
const Painting kPaintings[] = {
    {"title.jpg", PaintTitle, false},
    {"bg0.jpg", PaintBackdrop0, false},
    {"bg1.jpg", PaintBackdrop1, false},
    {"bg2.jpg", PaintBackdrop2, false},
    {"bg3.jpg", PaintBackdrop3, false},
    {"ending.jpg", PaintEnding, false},
    {"chip0.png", PaintGroundTile, false},
    {"face.png", PaintFace, false},
    {"animation_fire005.png", PaintFireWave, false},
    {"animation_explosion004.png", PaintBurst, false},
    {"animation_fire002.png", PaintEnemyBlast, false},
    {"animation_weapon008rapier.png", PaintRapier, false},
    {"animation_weapon004rance.png", PaintLance, false},
    {"animation_thunder006.png", PaintThunder, false},
    {"animation_weapon005spear.png", PaintSpear, false},
    {"animation_fire004.png", PaintFlame, false},
    {"ready.png", PaintReady, false},
    {"walk_front.png", PaintWalk, false},
    {"stand_punch_middle.png", PaintSlash, false},
    {"stand_punch_high.png", PaintHighStrike, false},
    {"stand_gard.png", PaintGuard, false},
    {"enemy00.bmp", EnemyPainter<0>, false},
    {"enemy01.bmp", EnemyPainter<1>, false},
    {"enemy02.bmp", EnemyPainter<2>, false},
    {"enemy03.bmp", EnemyPainter<3>, false},
    {"enemy04.bmp", EnemyPainter<4>, false},
    {"enemy05.bmp", EnemyPainter<5>, false},
    {"enemy06.bmp", EnemyPainter<6>, false},
    {"enemy07.bmp", EnemyPainter<7>, false},
    {"enemy08.bmp", EnemyPainter<8>, false},
    {"enemy09.bmp", EnemyPainter<9>, false},
    {"enemy10.bmp", EnemyPainter<10>, false},
    {"enemy11.bmp", EnemyPainter<11>, false},
    {"boss00.bmp", BossPainter<0>, false},
    {"boss01.bmp", BossPainter<1>, false},
    {"boss02.bmp", BossPainter<2>, false},
    {"boss03.bmp", BossPainter<3>, false},
    {"Keyboard0.png", PaintKeyboard0, true},
    {"Keyboard1.png", PaintKeyboard1, true},
    {"Keyboard2.png", PaintKeyboard2, true},
    {"Keyboard3.png", PaintKeyboard3, true},
    {"KeyboardPlate.png", PaintKeyboardPlate, false},
    {"KeyCaps.png", PaintKeyCap, false},
};

const Painting* PaintingFor(const char* file) {
  for (const Painting& p : kPaintings) {
    if (std::strcmp(p.file, file) == 0) return &p;
  }
  return nullptr;
}

Kind KindOf(const manifest::MaterialFile& f) {
  switch (f.format) {
    case manifest::Format::kJpeg:
      return Kind::kOpaqueJpg;
    case manifest::Format::kBmp:
      return Kind::kBlackBmp;
    case manifest::Format::kPngAlpha:
      return f.key.r == 0 && f.key.g == 0 && f.key.b == 0 ? Kind::kKeyedAlpha
                                                          : Kind::kAlphaPng;
    default:
      // An opaque picture on a key other than black is drawn on its key.
      return f.key.r == 0 && f.key.g == 0 && f.key.b == 0 ? Kind::kOpaquePng
                                                          : Kind::kPoseSheet;
  }
}

}  // namespace

const std::vector<Picture>& Catalogue() {
  static const std::vector<Picture> pictures = [] {
    std::vector<Picture> all;
    for (const manifest::MaterialFile& f : manifest::kMaterial) {
      if (!manifest::InFolder(f, "Graph")) continue;
      const char* file = manifest::FileName(f);
      const Painting* painting = PaintingFor(file);
      all.push_back({file, KindOf(f), f.across, f.down, f.cellWidth,
                     f.cellHeight, f.cells,
                     painting ? painting->paint : nullptr,
                     painting && painting->usesText, f.key});
    }
    return all;
  }();
  return pictures;
}

// The manifest and the drawings name the same files, each once.
bool CatalogueComplete() {
  bool ok = true;
  for (const Picture& p : Catalogue()) {
    if (!p.paint) {
      std::fprintf(stderr, "graphgen: nothing draws %s\n", p.file);
      ok = false;
    }
  }
  for (const Painting& painting : kPaintings) {
    const manifest::MaterialFile* f = manifest::FindMaterial(painting.file);
    if (!f || !manifest::InFolder(*f, "Graph")) {
      std::fprintf(stderr, "graphgen: %s is not in the Material manifest\n",
                   painting.file);
      ok = false;
    }
  }
  return ok;
}

namespace {

// Renders every cell of a picture into one surface. Pose sheets get the key
// colour everywhere first (unused cells too) and no anti-aliasing at all, so
// that no pixel is a blend of the key and the figure.
cairo_surface_t* Render(const Picture& p) {
  int w = p.across * p.cellW, h = p.down * p.cellH;
  bool pose = p.kind == Kind::kPoseSheet;
  cairo_surface_t* s = cairo_image_surface_create(
      pose ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  if (pose) {
    cairo_set_source_rgb(cr, p.key.r / 255.0, p.key.g / 255.0, p.key.b / 255.0);
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  }
  for (int i = 0; i < p.cells; ++i) {
    cairo_save(cr);
    cairo_translate(cr, (i % p.across) * p.cellW, (i / p.across) * p.cellH);
    cairo_rectangle(cr, 0, 0, p.cellW, p.cellH);
    cairo_clip(cr);
    p.paint(cr, i);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

void FixPoseSheet(cairo_surface_t* s, const Picture& p, bool* ok) {
  // Any colour within this distance of the key would read as a fringe.
  const int kMinDistance = 48;
  int w = cairo_image_surface_get_width(s),
      h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  long bad = 0;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      int r = (row[x] >> 16) & 255, g = (row[x] >> 8) & 255, b = row[x] & 255;
      row[x] |= 0xFF000000u;
      if (r == p.key.r && g == p.key.g && b == p.key.b) continue;
      int d =
          std::abs(r - p.key.r) + std::abs(g - p.key.g) + std::abs(b - p.key.b);
      if (d < kMinDistance) ++bad;
    }
  }
  if (bad) {
    std::fprintf(stderr, "graphgen: %s: %ld pixels close to the key colour\n",
                 p.file, bad);
    *ok = false;
  }
}

// White is the key of the effect sheets and the portrait: no pixel may be
// exactly white once un-premultiplied, and fully transparent pixels stay 0.
void FixWhiteKeyed(cairo_surface_t* s) {
  int w = cairo_image_surface_get_width(s),
      h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t a = row[x] >> 24, r = (row[x] >> 16) & 255,
               g = (row[x] >> 8) & 255, b = row[x] & 255;
      if (a == 0) {
        row[x] = 0;
        continue;
      }
      // Un-premultiplied white: every channel equals alpha (or rounds to it).
      if (r * 255 / a >= 254 && g * 255 / a >= 254 && b * 255 / a >= 254) {
        b = a * 235 / 255;
        row[x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
  }
}

// Black is the key of the keyboards: nearly transparent pixels vanish,
// visible ones keep at least 1 in every channel.
void FixBlackKeyedAlpha(cairo_surface_t* s) {
  int w = cairo_image_surface_get_width(s),
      h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t a = row[x] >> 24;
      if (a < 8) {
        row[x] = 0;
        continue;
      }
      uint32_t c[3] = {(row[x] >> 16) & 255, (row[x] >> 8) & 255, row[x] & 255};
      uint32_t least = (2 * a + 254) / 255;  // 2 once un-premultiplied
      for (uint32_t& v : c)
        if (v < least) v = least;
      row[x] = (a << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
    }
  }
}

// Enemies and bosses: drawn with soft edges on transparency, then laid on
// the black key. Faint edge pixels become key; everything else gets its own
// colour, never pure black. Gaps the figure encloses (between an arm and a
// staff, say) stay key so the backdrop shows through them, but pinholes of
// key inside the figure are filled with the outline colour.
void FlattenOnBlack(cairo_surface_t* s) {
  const size_t kLargestPinhole = 24;
  int w = cairo_image_surface_get_width(s),
      h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  auto at = [&](int x, int y) -> uint32_t& {
    return reinterpret_cast<uint32_t*>(data + y * stride)[x];
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t v = at(x, y), a = v >> 24;
      if (a < 100) {
        at(x, y) = 0xFF000000u;
        continue;
      }
      uint32_t c[3] = {(v >> 16) & 255, (v >> 8) & 255, v & 255};
      for (uint32_t& k : c) {
        k = k * 255 / a;
        if (k > 255) k = 255;
        if (k < 1) k = 1;
      }
      at(x, y) = 0xFF000000u | (c[0] << 16) | (c[1] << 8) | c[2];
    }
  }
  // Label the key regions; those touching the border are the surround.
  std::vector<int> region(size_t(w) * h, -1);
  std::vector<int> stack, members;
  auto isKey = [&](int x, int y) { return (at(x, y) & 0xFFFFFF) == 0; };
  for (int y0 = 0; y0 < h; ++y0) {
    for (int x0 = 0; x0 < w; ++x0) {
      if (region[size_t(y0) * w + x0] >= 0 || !isKey(x0, y0)) continue;
      bool border = false;
      members.clear();
      stack.assign(1, y0 * w + x0);
      region[size_t(y0) * w + x0] = 1;
      while (!stack.empty()) {
        int i = stack.back();
        stack.pop_back();
        members.push_back(i);
        int x = i % w, y = i / w;
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) border = true;
        const int nx[4] = {x + 1, x - 1, x, x}, ny[4] = {y, y, y + 1, y - 1};
        for (int k = 0; k < 4; ++k) {
          if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
          size_t j = size_t(ny[k]) * w + nx[k];
          if (region[j] >= 0 || !isKey(nx[k], ny[k])) continue;
          region[j] = 1;
          stack.push_back(int(j));
        }
      }
      if (!border && members.size() <= kLargestPinhole)
        for (int i : members) at(i % w, i / w) = 0xFF1A1420u;
    }
  }
}

SDL_Surface* ToRgb24(cairo_surface_t* s) {
  int w = cairo_image_surface_get_width(s),
      h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  if (!out) return nullptr;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
    unsigned char* o =
        static_cast<unsigned char*>(out->pixels) + y * out->pitch;
    for (int x = 0; x < w; ++x) {
      o[3 * x] = (row[x] >> 16) & 255;
      o[3 * x + 1] = (row[x] >> 8) & 255;
      o[3 * x + 2] = row[x] & 255;
    }
  }
  return out;
}

// The picture in its format into an open file.
bool Encode(const Picture& p, cairo_surface_t* s, std::FILE* out) {
  if (p.kind != Kind::kOpaqueJpg && p.kind != Kind::kBlackBmp) {
    return WritePng(s, out);
  }
  SDL_Surface* rgb = ToRgb24(s);
  SDL_RWops* rw = rgb ? SDL_RWFromFP(out, SDL_FALSE) : nullptr;
  bool ok = rw != nullptr;
  if (ok && p.kind == Kind::kOpaqueJpg) {
    ok = IMG_SaveJPG_RW(rgb, rw, 0, 90) == 0;
  } else if (ok) {
    ok = SDL_SaveBMP_RW(rgb, rw, 0) == 0;
  }
  if (rw) SDL_RWclose(rw);
  SDL_FreeSurface(rgb);
  return ok;
}

// Creates the folder and any missing parents.
bool MakeDir(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos;
       at = path.find('/', at + 1))
    mkdir(path.substr(0, at).c_str(), 0755);
  struct stat st;
  if (mkdir(path.c_str(), 0755) == 0 ||
      (errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
    return true;
  std::fprintf(stderr, "graphgen: cannot create %s: %s\n", path.c_str(),
               std::strerror(errno));
  return false;
}

}  // namespace
}  // namespace gg

int main(int argc, char** argv) {
  using namespace gg;
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: graphgen OUTDIR\n"
                 "  writes OUTDIR/Graph/* and OUTDIR/../contact-sheet.png\n");
    return 2;
  }
  std::string out = argv[1];
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  std::string graph = out + "/Graph";
  if (!CatalogueComplete()) return 1;
  if (!MakeDir(out) || !MakeDir(graph)) return 1;
  if ((IMG_Init(IMG_INIT_JPG) & IMG_INIT_JPG) == 0) {
    std::fprintf(stderr, "graphgen: JPEG support missing: %s\n",
                 IMG_GetError());
    return 1;
  }

  const std::vector<Picture>& pictures = Catalogue();
  std::vector<cairo_surface_t*> surfaces(pictures.size(), nullptr);
  std::vector<char> ok(pictures.size(), 1);
  auto job = [&](size_t i) {
    const Picture& p = pictures[i];
    cairo_surface_t* s = Render(p);
    bool good = true;
    switch (p.kind) {
      case Kind::kPoseSheet:
        FixPoseSheet(s, p, &good);
        break;
      case Kind::kAlphaPng:
        FixWhiteKeyed(s);
        break;
      case Kind::kKeyedAlpha:
        FixBlackKeyedAlpha(s);
        break;
      case Kind::kBlackBmp:
        FlattenOnBlack(s);
        break;
      default:
        break;
    }
    cairo_surface_mark_dirty(s);
    const std::string path = graph + "/" + p.file;
    std::string error;
    if (!WriteWhole(
            path, [&](std::FILE* out) { return Encode(p, s, out); }, error)) {
      std::fprintf(stderr, "graphgen: cannot write %s: %s\n", path.c_str(),
                   error.c_str());
      good = false;
    }
    surfaces[i] = s;
    ok[i] = good;
  };

  // Every picture is independent of the others, so any order of work gives
  // the same files. Pictures with text go on this thread alone.
  std::atomic<size_t> next{0};
  unsigned n = std::thread::hardware_concurrency();
  if (n == 0) n = 4;
  if (n > 8) n = 8;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < n; ++t) {
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < pictures.size();)
        if (!pictures[i].usesText) job(i);
      SDL_TLSCleanup();  // SDL keeps an error buffer per thread
    });
  }
  for (std::thread& t : workers) t.join();
  for (size_t i = 0; i < pictures.size(); ++i)
    if (pictures[i].usesText) job(i);

  bool sheetOk =
      WriteContactSheet(out + "/../contact-sheet.png", pictures, surfaces);
  for (cairo_surface_t* s : surfaces) cairo_surface_destroy(s);
  // Hand back the libraries' caches too, so a leak checker sees none.
  IMG_Quit();
  SDL_Quit();
  cairo_debug_reset_static_data();
  FcFini();
  for (char g : ok)
    if (!g) return 1;
  return sheetOk ? 0 : 1;
}
