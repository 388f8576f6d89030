// Pictures: decoding with the key colour in force, sprite sheets, and the
// drawing operations on the back buffer.
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
  return *texture ? &cell : nullptr;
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

void EndImages() {
  Backend& b = State();
  for (Picture& p : b.pictures) {
    if (p.texture) SDL_DestroyTexture(p.texture);
    if (p.mirrored) SDL_DestroyTexture(p.mirrored);
    if (p.stretched) SDL_DestroyTexture(p.stretched);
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
  Blend(*picture, texture, transparent);
  const SDL_Rect to{ClampCoordinate(x), ClampCoordinate(y), cell->area.w,
                    cell->area.h};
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
  Blend(*picture, texture, transparent);
  const SDL_Rect to{std::min(x1, x2), std::min(y1, y2),
                    x2 > x1 ? x2 - x1 : x1 - x2, y2 > y1 ? y2 - y1 : y1 - y2};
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
  Blend(*picture, texture, transparent);
  const SDL_Rect to{ClampCoordinate(x), ClampCoordinate(y), cell->area.w,
                    cell->area.h};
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
