// Pictures: decoding with the key colour in force, sprite sheets, and the
// drawing operations on the back buffer.
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "manifest/material.h"
#include "platform/platform.h"
#include "platform/sdl_backend.h"

namespace sorvelin_sdl {
namespace {

// The game's largest sheet is 960x768; anything far beyond that is a broken
// or hostile header, refused before the decoder commits memory to it.
constexpr int kMaxPictureSide = 8192;
constexpr long long kMaxPicturePixels = 4096LL * 4096LL;
// Coordinates far off the screen are pulled in so that no sum of a
// coordinate and a size can overflow on the way through SDL.
constexpr int kCoordinateLimit = 1 << 20;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
int ClampCoordinate(int v) {
  return Clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

std::uint32_t ReadBig32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
         (std::uint32_t(p[2]) << 8) | p[3];
}
int ReadLittle32(const unsigned char* p) {
  return static_cast<int>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                          (std::uint32_t(p[2]) << 16) |
                          (std::uint32_t(p[3]) << 24));
}

// The size a picture file declares, read from its header without decoding,
// so that a corrupt or hostile header is refused before any memory is
// committed. False when the size could not be read (the decoder decides).
bool PeekPictureSize(std::FILE* f, long long& w, long long& h) {
  unsigned char head[32];
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  static const unsigned char kPng[8] = {0x89, 'P',  'N',  'G',
                                        0x0D, 0x0A, 0x1A, 0x0A};
  if (n >= 24 && std::memcmp(head, kPng, 8) == 0) {
    w = ReadBig32(head + 16);
    h = ReadBig32(head + 20);
    return true;
  }
  if (n >= 26 && head[0] == 'B' && head[1] == 'M') {
    const int dib = ReadLittle32(head + 14);
    if (dib == 12) {
      w = head[18] | (head[19] << 8);
      h = head[20] | (head[21] << 8);
    } else {
      w = ReadLittle32(head + 18);
      h = ReadLittle32(head + 22);
    }
    if (w < 0) w = -w;
    if (h < 0) h = -h;
    return true;
  }
  if (n >= 4 && head[0] == 0xFF && head[1] == 0xD8) {
    long pos = 2;
    for (int segments = 0; segments < 4096; ++segments) {
      unsigned char m[9];
      if (std::fseek(f, pos, SEEK_SET) != 0 || std::fread(m, 1, 4, f) != 4)
        return false;
      if (m[0] != 0xFF) return false;
      const int marker = m[1];
      if (marker == 0xFF) {  // fill byte
        ++pos;
        continue;
      }
      const int length = (m[2] << 8) | m[3];
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                         marker != 0xC8 && marker != 0xCC;
      if (frame) {
        if (std::fread(m + 4, 1, 5, f) != 5) return false;
        h = (m[5] << 8) | m[6];
        w = (m[7] << 8) | m[8];
        return true;
      }
      if (marker == 0xD9 || marker == 0xDA || length < 2) return false;
      pos += 2 + length;
    }
  }
  return false;
}

// The software renderer plans (and allocates for) a texture's blits on its
// first draw. Planning here, at load, keeps the first frame that shows a
// picture free of allocation: one pixel drawn in the picture's usual mode
// and put back as it was.
void WarmUp(const Picture& picture) {
  Backend& b = State();
  if (!b.softwareRenderer) return;
  const SDL_Rect one{0, 0, 1, 1};
  Uint8 saved[4] = {};
  if (SDL_RenderReadPixels(b.renderer, &one, SDL_PIXELFORMAT_RGB24, saved, 4) !=
      0) {
    return;
  }
  for (SDL_Texture* t : {picture.texture, picture.mirrored}) {
    if (!t) continue;
    SDL_SetTextureBlendMode(
        t, picture.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(b.renderer, t, &one, &one);
  }
  SDL_SetRenderDrawBlendMode(b.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(b.renderer, saved[0], saved[1], saved[2], 255);
  SDL_RenderFillRect(b.renderer, &one);
  SDL_RenderFlush(b.renderer);
}

// With the software renderer drawing into a back buffer we hold (headless),
// pictures are surfaces of our own blitted straight onto it: opaque ones in
// the back buffer's format, so SDL copies rows, and keyed ones with their
// rows cut into runs, so that transparent runs are skipped and opaque ones
// copied. The renderer's own textures allow neither. Null when drawing goes
// through textures.
SDL_Surface* DirectTarget() {
  Backend& b = State();
  return b.softwareRenderer ? b.headlessSurface : nullptr;
}

// A surface plans its blits onto a target on its first blit there; doing it at
// load keeps the first frame that shows it free of allocation. One pixel drawn
// and put back.
void WarmUpSurface(SDL_Surface* s) {
  SDL_Surface* target = DirectTarget();
  if (!s || !target) return;
  SDL_RenderFlush(State().renderer);
  Uint32* corner = static_cast<Uint32*>(target->pixels);
  const Uint32 saved = *corner;
  SDL_Rect one{0, 0, 1, 1};
  SDL_Rect to = one;
  SDL_BlitSurface(s, &one, target, &to);
  *corner = saved;
}

constexpr std::uint16_t kRunLength = 0x3FFF;
constexpr int kRunKindShift = 14;
enum RunKind { kClear = 0, kSolid = 1, kSoft = 2 };

// The runs of an ARGB8888 surface's rows.
void FindRuns(const SDL_Surface* s, AlphaRuns& out) {
  out.runs.clear();
  out.rows.assign(static_cast<std::size_t>(s->h) + 1, 0);
  for (int y = 0; y < s->h; ++y) {
    out.rows[y] = static_cast<std::uint32_t>(out.runs.size());
    const Uint32* row = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    int x = 0;
    while (x < s->w) {
      const Uint32 a = row[x] >> 24;
      const int kind = a == 0 ? kClear : (a == 255 ? kSolid : kSoft);
      int end = x + 1;
      while (end < s->w) {
        const Uint32 b = row[end] >> 24;
        const int next = b == 0 ? kClear : (b == 255 ? kSolid : kSoft);
        if (next != kind) break;
        ++end;
      }
      out.runs.push_back(static_cast<std::uint16_t>((kind << kRunKindShift) |
                                                    ((end - x) & kRunLength)));
      x = end;
    }
  }
  out.rows[s->h] = static_cast<std::uint32_t>(out.runs.size());
  out.runs.shrink_to_fit();
}

// The drawing surfaces of a decoded ARGB8888 picture, which it takes over
// (freed on failure).
bool MakeSurfaces(SDL_Surface* argb, bool opaque, SDL_Surface*& pixels,
                  AlphaRuns& keyed) {
  pixels = nullptr;
  keyed = AlphaRuns();
  if (opaque) {
    pixels = SDL_ConvertSurfaceFormat(argb, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(argb);
    if (!pixels) return false;
  } else {
    pixels = argb;
    FindRuns(pixels, keyed);
  }
  SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
  WarmUpSurface(pixels);
  return true;
}

void FreeSurfaces(Picture& p) {
  SDL_FreeSurface(p.pixels);
  SDL_FreeSurface(p.mirroredPixels);
  p.pixels = p.mirroredPixels = nullptr;
  p.keyed = AlphaRuns();
  p.mirroredKeyed = AlphaRuns();
}

// The flipped copies of a picture drawn straight, made once.
bool MakeMirrored(Picture& p) {
  if (p.mirroredPixels) return true;
  if (!p.pixels) return false;
  SDL_Surface* copy =
      SDL_ConvertSurfaceFormat(p.pixels, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!copy) return false;
  for (int y = 0; y < copy->h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(copy->pixels) +
                                            y * copy->pitch);
    std::reverse(row, row + copy->w);
  }
  return MakeSurfaces(copy, p.opaque, p.mirroredPixels, p.mirroredKeyed);
}

// SDL's unscaled blend of one translucent ARGB8888 pixel onto another, as
// its MMX blender (the one it picks on x86-64) computes it, to the bit.
Uint32 SoftBlend(Uint32 sp, Uint32 dp) {
  const Uint32 a = sp >> 24;
  const Uint32 na = 255 - a;
  Uint32 out = 0;
  for (int at = 0; at <= 16; at += 8) {
    out |= ((((sp >> at) & 0xFF) * a >> 8) + (((dp >> at) & 0xFF) * na >> 8))
           << at;
  }
  return out | (((a * 255 >> 8) + ((dp >> 24) * na >> 8)) << 24);
}

// A keyed draw of the area from of src at (to.x, to.y), clipped to the
// target: transparent runs skipped, opaque ones copied, the rest blended
// as SDL's unscaled blender on this processor (MMX) does, so frames match
// the renderer's to the bit.
void BlitKeyed(const SDL_Surface* src, const AlphaRuns& keyed,
               const SDL_Rect& from, SDL_Surface* dst, const SDL_Rect& to) {
  const SDL_Rect& clip = dst->clip_rect;
  const int x0 = std::max(to.x, clip.x);
  const int x1 = std::min(to.x + from.w, clip.x + clip.w);
  const int y0 = std::max(to.y, clip.y);
  const int y1 = std::min(to.y + from.h, clip.y + clip.h);
  if (x0 >= x1 || y0 >= y1) return;
  // Columns [c0, c1) of the source picture land on [x0, x1).
  const int c0 = from.x + (x0 - to.x);
  const int c1 = from.x + (x1 - to.x);
  const int shift = x0 - c0;  // source column to target column
  for (int y = y0; y < y1; ++y) {
    const int sy = from.y + (y - to.y);
    const Uint32* s = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
    Uint32* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) +
                                          y * dst->pitch);
    const std::uint16_t* run = keyed.runs.data() + keyed.rows[sy];
    const std::uint16_t* last = keyed.runs.data() + keyed.rows[sy + 1];
    int x = 0;
    for (; run < last && x < c1; ++run) {
      const int length = *run & kRunLength;
      const int kind = *run >> kRunKindShift;
      const int a0 = std::max(x, c0);
      const int a1 = std::min(x + length, c1);
      x += length;
      if (a0 >= a1 || kind == kClear) continue;
      if (kind == kSolid) {
        std::memcpy(d + a0 + shift, s + a0, sizeof(Uint32) * (a1 - a0));
        continue;
      }
      for (int i = a0; i < a1; ++i)
        d[i + shift] = SoftBlend(s[i], d[i + shift]);
    }
  }
}

// The player faces left: his pose sheets are the pictures the game draws
// mirrored. Their copies are made at load so that his first slash does not
// allocate; any other picture gets its copy on its first mirrored draw.
bool MirroredFromTheStart(const char* path) {
  const manifest::MaterialFile* file = manifest::FindMaterial(path);
  return file && file->mirrored;
}

// A scaled draw from the surface src, nearest
// neighbour with SDL's own sample positions (16.16 steps from half a step
// in), so frames match what SDL's renderer draws: for an area wholly on
// the target its scaling blender, dividing by 255; for one that hangs off
// an edge the renderer scales into a scratch surface first and then blends
// with its unscaled blender, and so does this. Transparent
// texels are skipped and nothing is allocated.
int ScaleOnto(SDL_Surface* src, const SDL_Rect& from, SDL_Surface* dst,
              const SDL_Rect& to, bool blend, bool flipY) {
  if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) return 0;
  if (to.w > 0xFFFF || to.h > 0xFFFF) return -1;
  const SDL_Rect& clip = dst->clip_rect;
  const int x0 = std::max(to.x, clip.x);
  const int x1 = std::min(to.x + to.w, clip.x + clip.w);
  const int y0 = std::max(to.y, clip.y);
  const int y1 = std::min(to.y + to.h, clip.y + clip.h);
  if (x0 >= x1 || y0 >= y1) return 0;
  const bool inside =
      to.x >= 0 && to.y >= 0 && to.x + to.w <= dst->w && to.y + to.h <= dst->h;
  const Uint32 incx = (Uint32(from.w) << 16) / Uint32(to.w);
  const Uint32 incy = (Uint32(from.h) << 16) / Uint32(to.h);
  const Uint8* base = static_cast<const Uint8*>(src->pixels);
  for (int y = y0; y < y1; ++y) {
    const int row = flipY ? to.h - 1 - (y - to.y) : y - to.y;
    const int sy = static_cast<int>((incy / 2 + Uint32(row) * incy) >> 16);
    const Uint32* s =
        reinterpret_cast<const Uint32*>(base + (from.y + sy) * src->pitch) +
        from.x;
    Uint32* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) +
                                          y * dst->pitch);
    Uint32 posx = incx / 2 + Uint32(x0 - to.x) * incx;
    for (int x = x0; x < x1; ++x, posx += incx) {
      const Uint32 sp = s[posx >> 16];
      if (!blend) {
        d[x] = sp & 0x00FFFFFFu;
        continue;
      }
      const Uint32 a = sp >> 24;
      if (a == 0) continue;
      if (a == 255) {
        d[x] = inside ? (sp & 0x00FFFFFFu) : sp;
        continue;
      }
      const Uint32 dp = d[x];
      if (inside) {
        Uint32 out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
          const Uint32 sc = (((sp >> shift) & 0xFF) * a) / 255;
          const Uint32 dc = (dp >> shift) & 0xFF;
          out |= (sc + ((255 - a) * dc) / 255) << shift;
        }
        d[x] = out;
      } else {
        d[x] = SoftBlend(sp, dp);
      }
    }
  }
  return 0;
}

// One draw of a cell of a picture held as surfaces onto the back buffer,
// over the area to, flipped as asked.
int DrawDirect(Picture& p, const ImageCell& cell, const SDL_Rect& to,
               bool flipX, bool flipY, int transparent) {
  SDL_Surface* target = DirectTarget();
  if (!target) return -1;
  SDL_Rect from = cell.area;
  if (flipX) {
    if (!MakeMirrored(p)) return -1;
    from.x = p.width - cell.area.x - cell.area.w;
  }
  SDL_Surface* plain = flipX ? p.mirroredPixels : p.pixels;
  const bool blend = transparent && !p.opaque;
  // Rectangles and texts still go through the renderer: what it has queued
  // lands first.
  SDL_RenderFlush(State().renderer);
  if (to.w == from.w && to.h == from.h && !flipY) {
    if (blend) {
      BlitKeyed(plain, flipX ? p.mirroredKeyed : p.keyed, from, target, to);
      return 0;
    }
    SDL_Rect at = to;
    return SDL_BlitSurface(plain, &from, target, &at) == 0 ? 0 : -1;
  }
  return ScaleOnto(plain, from, target, to, blend, flipY);
}

bool TooLarge(long long w, long long h) {
  return w > kMaxPictureSide || h > kMaxPictureSide ||
         w * h > kMaxPicturePixels;
}

void LogTooLarge(const char* path, long long w, long long h) {
  Log("%s: cannot load picture: %lldx%lld is larger than the game can use "
      "(%d pixels a side, %lld in all)",
      path, w, h, kMaxPictureSide, kMaxPicturePixels);
}

// libjpeg fills the rest of a cut-off JPEG with grey and calls it a warning;
// a file without its end-of-image marker near the end is refused instead,
// like a cut-off PNG or BMP. Markers are never stuffed inside the data, so
// FF D9 in the last kilobyte is the real end.
bool JpegHasEnd(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return true;
  const long size = std::ftell(f);
  const long from = size > 1024 ? size - 1024 : 0;
  unsigned char tail[1024];
  if (size < 4 || std::fseek(f, from, SEEK_SET) != 0) return size >= 4;
  const std::size_t n = std::fread(tail, 1, sizeof tail, f);
  for (std::size_t i = n; i >= 2; --i) {
    if (tail[i - 2] == 0xFF && tail[i - 1] == 0xD9) return true;
  }
  return false;
}

// libpng skips a chunk it does not want by reading it to its claimed end, a
// kilobyte at a time even past the end of the file: a 22-byte file claiming
// a 2 GB chunk stalls the load for seconds. Every chunk must fit in the file
// (which also tells a cut-off PNG from a damaged one). True when they do;
// otherwise why is the reason.
bool PngChunksFit(std::FILE* f, const char*& why) {
  if (std::fseek(f, 0, SEEK_END) != 0) return true;
  const long size = std::ftell(f);
  long pos = 8;
  while (pos + 12 <= size) {
    unsigned char head[8];
    if (std::fseek(f, pos, SEEK_SET) != 0 || std::fread(head, 1, 8, f) != 8)
      break;
    const std::uint32_t length = ReadBig32(head);
    if (length > static_cast<std::uint32_t>(size - pos - 12)) {
      why =
          "a chunk runs past the end of the file (the file is cut short "
          "or damaged)";
      return false;
    }
    if (std::memcmp(head + 4, "IEND", 4) == 0) return true;
    pos += 12 + static_cast<long>(length);
  }
  why = "the file ends before its last chunk (the file is cut short)";
  return false;
}

// Decodes a file into a new picture; -1 (and one logged line) on failure.
int LoadPicture(const char* path) {
  Backend& b = State();
  if (!b.renderer || !path) return -1;
  const std::string file = ResolvePath(path);
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    Log("%s: cannot load picture: %s", path, std::strerror(errno));
    return -1;
  }
  unsigned char magic[2] = {};
  const bool read = std::fread(magic, 1, 2, f) == 2;
  const bool jpeg = read && magic[0] == 0xFF && magic[1] == 0xD8;
  const bool png = read && magic[0] == 0x89 && magic[1] == 'P';
  const bool bmp = read && magic[0] == 'B' && magic[1] == 'M';
  if (!jpeg && !png && !bmp) {
    // SDL_image would try a dozen other formats on it (its GIMP loader
    // believes any size a header claims); the game's pictures are these.
    std::fclose(f);
    Log("%s: cannot load picture: not a BMP, JPEG or PNG file%s", path,
        read ? "" : " (it is empty)");
    return -1;
  }
  std::rewind(f);
  long long w = 0, h = 0;
  const bool known = PeekPictureSize(f, w, h);
  const bool ended = !jpeg || JpegHasEnd(f);
  const char* why = "";
  const bool fits = !png || PngChunksFit(f, why);
  std::fclose(f);
  if (known && TooLarge(w, h)) {
    LogTooLarge(path, w, h);
    return -1;
  }
  if (!fits) {
    Log("%s: cannot load picture: %s", path, why);
    return -1;
  }
  if (!ended) {
    Log("%s: cannot load picture: the JPEG data stops before its end marker "
        "(the file is cut short)",
        path);
    return -1;
  }
  SDL_Surface* decoded = nullptr;
  std::string chatter;
  {
    StderrCatcher catcher;
    decoded = IMG_LoadTyped_RW(SDL_RWFromFile(file.c_str(), "rb"), 1,
                               jpeg ? "JPG" : (png ? "PNG" : "BMP"));
    chatter = catcher.Stop();
  }
  if (!decoded) {
    Log("%s: cannot load picture: %s", path,
        chatter.empty() ? IMG_GetError() : chatter.c_str());
    return -1;
  }
  if (!chatter.empty()) {
    Log("%s: picture loaded, with a warning: %s", path, chatter.c_str());
  }
  if (TooLarge(decoded->w, decoded->h)) {
    LogTooLarge(path, decoded->w, decoded->h);
    SDL_FreeSurface(decoded);
    return -1;
  }
  SDL_Surface* argb =
      SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  if (!argb) {
    Log("%s: cannot load picture: %s", path, SDL_GetError());
    return -1;
  }
  // The key in force now is baked in as alpha 0; drawing opaque ignores
  // alpha, so the same texture serves both ways.
  const Uint32 key = (Uint32(b.keyR) << 16) | (Uint32(b.keyG) << 8) | b.keyB;
  bool opaque = true;
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) +
                                            y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      if ((row[x] & 0x00FFFFFFu) == key) row[x] &= 0x00FFFFFFu;
      if ((row[x] >> 24) != 0xFF) opaque = false;
    }
  }
  SDL_UnlockSurface(argb);
  if (DirectTarget()) {
    Picture held;
    held.width = argb->w;
    held.height = argb->h;
    held.opaque = opaque;
    if (!MakeSurfaces(argb, opaque, held.pixels, held.keyed) ||
        (MirroredFromTheStart(path) && !MakeMirrored(held))) {
      Log("%s: cannot load picture: %s", path, SDL_GetError());
      FreeSurfaces(held);
      return -1;
    }
    b.pictures.push_back(held);
    return static_cast<int>(b.pictures.size()) - 1;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(b.renderer, argb);
  Picture picture;
  picture.width = argb->w;
  picture.height = argb->h;
  if (texture && b.softwareRenderer) {
    // The software renderer flips through scratch surfaces on every draw;
    // a flipped copy made once keeps mirrored drawing free of allocation.
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
      Uint32* row = reinterpret_cast<Uint32*>(
          static_cast<Uint8*>(argb->pixels) + y * argb->pitch);
      std::reverse(row, row + argb->w);
    }
    SDL_UnlockSurface(argb);
    picture.mirrored = SDL_CreateTextureFromSurface(b.renderer, argb);
  }
  SDL_FreeSurface(argb);
  if (!texture) {
    Log("%s: cannot load picture: %s", path, SDL_GetError());
    return -1;
  }
  picture.texture = texture;
  picture.opaque = opaque;
  WarmUp(picture);
  b.pictures.push_back(picture);
  return static_cast<int>(b.pictures.size()) - 1;
}

int AddCell(int picture, const SDL_Rect& area) {
  Backend& b = State();
  ImageCell cell;
  cell.picture = picture;
  cell.area = area;
  b.images.push_back(cell);
  return static_cast<int>(b.images.size());
}

void DropPicture(int picture) {
  Backend& b = State();
  SDL_DestroyTexture(b.pictures[picture].texture);
  if (b.pictures[picture].mirrored) {
    SDL_DestroyTexture(b.pictures[picture].mirrored);
  }
  b.pictures[picture].texture = nullptr;
  b.pictures[picture].mirrored = nullptr;
  FreeSurfaces(b.pictures[picture]);
  if (picture == static_cast<int>(b.pictures.size()) - 1) b.pictures.pop_back();
}

// A picture without a single transparent pixel draws the same either way;
// it is always copied, which is faster and never switches the software
// renderer's blit plan (a switch allocates).
void Blend(const Picture& picture, SDL_Texture* texture, int transparent) {
  SDL_SetTextureBlendMode(texture, transparent && !picture.opaque
                                       ? SDL_BLENDMODE_BLEND
                                       : SDL_BLENDMODE_NONE);
}

// The cell a handle names and its texture, or null.
const ImageCell* Cell(int handle, SDL_Texture** texture,
                      const Picture** picture = nullptr) {
  Backend& b = State();
  if (!b.renderer || handle < 1 || handle > static_cast<int>(b.images.size()))
    return nullptr;
  const ImageCell& cell = b.images[handle - 1];
  *texture = b.pictures[cell.picture].texture;
  if (picture) *picture = &b.pictures[cell.picture];
  return *texture || b.pictures[cell.picture].pixels ? &cell : nullptr;
}

// The software renderer re-plans a texture's blits (and allocates) each time
// it switches between scaled and unscaled drawing; pictures drawn both ways
// (the title's carousel, the march) get a copy of their own for scaling,
// made on the first scaled draw.
SDL_Texture* StretchTexture(Picture& picture) {
  Backend& b = State();
  if (!b.softwareRenderer) return picture.texture;
  if (picture.stretched) return picture.stretched;
  SDL_Texture* copy = SDL_CreateTexture(b.renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, picture.width,
                                        picture.height);
  if (!copy) return picture.texture;
  SDL_Texture* target = SDL_GetRenderTarget(b.renderer);
  SDL_SetRenderTarget(b.renderer, copy);
  SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_NONE);
  const bool ok =
      SDL_RenderCopy(b.renderer, picture.texture, nullptr, nullptr) == 0;
  SDL_SetRenderTarget(b.renderer, target);
  if (!ok) {
    SDL_DestroyTexture(copy);
    return picture.texture;
  }
  picture.stretched = copy;
  // The copy moved the original's blit plan onto itself; plan it for the
  // back buffer again now rather than at its next draw.
  WarmUp(picture);
  return copy;
}

// Draws a cell flipped left to right over the area to.
int CopyMirrored(const Picture& picture, const ImageCell& cell,
                 SDL_Texture* texture, const SDL_Rect& to, int flip,
                 int transparent) {
  SDL_Renderer* r = State().renderer;
  if (picture.mirrored && flip == SDL_FLIP_HORIZONTAL) {
    const SDL_Rect from{picture.width - cell.area.x - cell.area.w, cell.area.y,
                        cell.area.w, cell.area.h};
    Blend(picture, picture.mirrored, transparent);
    return SDL_RenderCopy(r, picture.mirrored, &from, &to) == 0 ? 0 : -1;
  }
  return SDL_RenderCopyEx(r, texture, &cell.area, &to, 0.0, nullptr,
                          static_cast<SDL_RendererFlip>(flip)) == 0
             ? 0
             : -1;
}

}  // namespace

SDL_Surface* DirectDrawTarget() { return DirectTarget(); }

void CutIntoRuns(const SDL_Surface* surface, AlphaRuns& runs) {
  FindRuns(surface, runs);
}

void BlitRuns(const SDL_Surface* surface, const AlphaRuns& runs,
              const SDL_Rect& from, const SDL_Rect& to) {
  SDL_Surface* target = DirectTarget();
  if (!target || !surface) return;
  SDL_RenderFlush(State().renderer);
  const SDL_Rect at{ClampCoordinate(to.x), ClampCoordinate(to.y), to.w, to.h};
  BlitKeyed(surface, runs, from, target, at);
}

void EndImages() {
  Backend& b = State();
  for (Picture& p : b.pictures) {
    if (p.texture) SDL_DestroyTexture(p.texture);
    if (p.mirrored) SDL_DestroyTexture(p.mirrored);
    if (p.stretched) SDL_DestroyTexture(p.stretched);
    FreeSurfaces(p);
  }
  b.pictures.clear();
  b.pictures.shrink_to_fit();
  b.images.clear();
  b.images.shrink_to_fit();
}

}  // namespace sorvelin_sdl

using namespace sorvelin_sdl;

int MakeColor(int r, int g, int b) {
  return (Clamp(r, 0, 255) << 16) | (Clamp(g, 0, 255) << 8) | Clamp(b, 0, 255);
}

int SetKeyColor(int r, int g, int b) {
  Backend& s = State();
  s.keyR = Clamp(r, 0, 255);
  s.keyG = Clamp(g, 0, 255);
  s.keyB = Clamp(b, 0, 255);
  return 0;
}

int LoadImageHandle(const char* path, int) {
  const int picture = LoadPicture(path);
  if (picture < 0) return -1;
  const Picture& p = State().pictures[picture];
  return AddCell(picture, SDL_Rect{0, 0, p.width, p.height});
}

int LoadImageSheet(const char* path, int count, int across, int, int cellWidth,
                   int cellHeight, int* handles, int) {
  if (!handles || count <= 0) return -1;
  for (int i = 0; i < count; ++i) handles[i] = -1;
  if (across <= 0 || cellWidth <= 0 || cellHeight <= 0) {
    Log("%s: cannot cut sheet: cells of %dx%d, %d across", path ? path : "",
        cellWidth, cellHeight, across);
    return -1;
  }
  const int picture = LoadPicture(path);
  if (picture < 0) return -1;
  const Picture& p = State().pictures[picture];
  for (int i = 0; i < count; ++i) {
    const long long x = static_cast<long long>(i % across) * cellWidth;
    const long long y = static_cast<long long>(i / across) * cellHeight;
    if (x >= p.width || y >= p.height) {
      Log("%s: cannot cut sheet: cell %d starts at (%lld, %lld), outside the "
          "%dx%d picture",
          path, i, x, y, p.width, p.height);
      DropPicture(picture);
      return -1;
    }
  }
  for (int i = 0; i < count; ++i) {
    const int x = (i % across) * cellWidth;
    const int y = (i / across) * cellHeight;
    SDL_Rect area{x, y, std::min(cellWidth, p.width - x),
                  std::min(cellHeight, p.height - y)};
    handles[i] = AddCell(picture, area);
  }
  return 0;
}

int QueryImageSize(int image, int* width, int* height) {
  SDL_Texture* texture = nullptr;
  const ImageCell* cell = Cell(image, &texture);
  if (!cell) return -1;
  if (width) *width = cell->area.w;
  if (height) *height = cell->area.h;
  return 0;
}

int DrawImage(int x, int y, int image, int transparent) {
  SDL_Texture* texture = nullptr;
  const Picture* picture = nullptr;
  const ImageCell* cell = Cell(image, &texture, &picture);
  if (!cell) return -1;
  const SDL_Rect to{ClampCoordinate(x), ClampCoordinate(y), cell->area.w,
                    cell->area.h};
  if (picture->pixels) {
    return DrawDirect(State().pictures[cell->picture], *cell, to, false, false,
                      transparent);
  }
  Blend(*picture, texture, transparent);
  return SDL_RenderCopy(State().renderer, texture, &cell->area, &to) == 0 ? 0
                                                                          : -1;
}

int DrawImageStretched(int x1, int y1, int x2, int y2, int image,
                       int transparent) {
  SDL_Texture* texture = nullptr;
  const Picture* picture = nullptr;
  const ImageCell* cell = Cell(image, &texture, &picture);
  if (!cell) return -1;
  x1 = ClampCoordinate(x1);
  x2 = ClampCoordinate(x2);
  y1 = ClampCoordinate(y1);
  y2 = ClampCoordinate(y2);
  if (x1 == x2 || y1 == y2) return 0;
  const SDL_Rect to{std::min(x1, x2), std::min(y1, y2),
                    x2 > x1 ? x2 - x1 : x1 - x2, y2 > y1 ? y2 - y1 : y1 - y2};
  if (picture->pixels) {
    return DrawDirect(State().pictures[cell->picture], *cell, to, x2 < x1,
                      y2 < y1, transparent);
  }
  Blend(*picture, texture, transparent);
  int flip = SDL_FLIP_NONE;
  if (x2 < x1) flip |= SDL_FLIP_HORIZONTAL;
  if (y2 < y1) flip |= SDL_FLIP_VERTICAL;
  if (flip != SDL_FLIP_NONE) {
    return CopyMirrored(*picture, *cell, texture, to, flip, transparent);
  }
  if (to.w != cell->area.w || to.h != cell->area.h) {
    texture = StretchTexture(State().pictures[cell->picture]);
    Blend(*picture, texture, transparent);
  }
  return SDL_RenderCopy(State().renderer, texture, &cell->area, &to) == 0 ? 0
                                                                          : -1;
}

int DrawImageMirrored(int x, int y, int image, int transparent) {
  SDL_Texture* texture = nullptr;
  const Picture* picture = nullptr;
  const ImageCell* cell = Cell(image, &texture, &picture);
  if (!cell) return -1;
  const SDL_Rect to{ClampCoordinate(x), ClampCoordinate(y), cell->area.w,
                    cell->area.h};
  if (picture->pixels) {
    return DrawDirect(State().pictures[cell->picture], *cell, to, true, false,
                      transparent);
  }
  Blend(*picture, texture, transparent);
  return CopyMirrored(*picture, *cell, texture, to, SDL_FLIP_HORIZONTAL,
                      transparent);
}

int DrawRect(int x1, int y1, int x2, int y2, int colour, int filled) {
  Backend& b = State();
  if (!b.renderer) return -1;
  x1 = ClampCoordinate(x1);
  x2 = ClampCoordinate(x2);
  y1 = ClampCoordinate(y1);
  y2 = ClampCoordinate(y2);
  if (x1 == x2 || y1 == y2) return 0;
  const SDL_Rect area{std::min(x1, x2), std::min(y1, y2),
                      x2 > x1 ? x2 - x1 : x1 - x2, y2 > y1 ? y2 - y1 : y1 - y2};
  SDL_SetRenderDrawBlendMode(b.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(b.renderer, (colour >> 16) & 0xFF,
                         (colour >> 8) & 0xFF, colour & 0xFF, 255);
  const int result = filled ? SDL_RenderFillRect(b.renderer, &area)
                            : SDL_RenderDrawRect(b.renderer, &area);
  return result == 0 ? 0 : -1;
}
