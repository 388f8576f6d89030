// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding pictures with the key colour in force, and the surfaces they are
// drawn from.
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "manifest/material.h"
#include "platform/backend/picture_checks.h"
#include "platform/sdl/sdl_pictures.h"

namespace sorvelin_sdl {
namespace {

// The player faces left: his pose sheets are the pictures the game draws
// mirrored (the manifest says which). Their copies are made at load so that
// his first slash does not allocate; any other picture gets its copy on its
// first mirrored draw.
bool IsDrawnMirrored(const char* path) {
  const manifest::MaterialFile* file = manifest::FindMaterial(path);
  return file && file->mirrored;
}

// A surface plans its blits onto a target on its first blit there; doing it
// at load keeps the first frame that shows it free of allocation. One pixel
// drawn and put back.
void WarmUpSurface(SDL_Surface* s) {
  SDL_Surface* target = State().backBuffer;
  if (!s || !target) return;
  SDL_RenderFlush(State().renderer);
  Uint32* corner = static_cast<Uint32*>(target->pixels);
  const Uint32 saved = *corner;
  SDL_Rect one{0, 0, 1, 1};
  SDL_Rect to = one;
  SDL_BlitSurface(s, &one, target, &to);
  *corner = saved;
}

// Pictures from this size up that are keyed keep only their pixels that are
// not transparent: the effect sheets are mostly empty cells' corners.
constexpr long long kKeepOnlyFrom = 256 * 1024;

// Pixels on their way from the decoder to a picture's drawing form, kept
// from one load to the next so that each large sheet does not fault in fresh
// memory for its passes; let go of at the first frame. The loader's own;
// each decoding thread has its own.
PictureScratch gScratch;

// A surface over scratch buffer which, w x h ARGB8888; null if out of
// memory. Its pixels are not its own.
SDL_Surface* ScratchSurface(PictureScratch& scratch, int which, int w, int h) {
  std::vector<Uint32>& v = scratch.pixels[which];
  const std::size_t need = static_cast<std::size_t>(w) * h;
  if (v.size() < need) v.resize(need);
  return SDL_CreateRGBSurfaceWithFormatFrom(v.data(), w, h, 32, w * 4,
                                            SDL_PIXELFORMAT_ARGB8888);
}

// What one pass over a keyed picture finds: whether it is opaque, and the
// one colour of all its transparent pixels, if they share one.
struct Coverage {
  bool opaque = true;
  bool oneClear = true;
  Uint32 clear = 0;
};

// Bakes the key into an ARGB8888 surface as alpha 0 (drawing opaque ignores
// alpha, so the same pixels serve both ways) and sees what it covers.
Coverage BakeKey(SDL_Surface* s, Uint32 key) {
  Coverage c;
  bool seenClear = false;
  for (int y = 0; y < s->h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                            y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint32 p = row[x];
      if ((p & 0x00FFFFFFu) == key) row[x] = p &= 0x00FFFFFFu;
      const Uint32 a = p >> 24;
      if (a == 0xFF) continue;
      c.opaque = false;
      if (a != 0) continue;
      if (!seenClear) {
        c.clear = p;
        seenClear = true;
      } else if (p != c.clear) {
        c.oneClear = false;
      }
    }
  }
  return c;
}

// The drawing surfaces of a keyed ARGB8888 picture, which they take over
// (freed on failure too): opaque ones in the back buffer's format, so SDL
// copies rows, and keyed ones with their rows cut into runs, so that
// transparent runs are skipped and opaque ones copied; a large keyed one is
// then kept as its runs alone. A surface over scratch pixels is copied when
// it has to be kept whole.
bool MakeSurfaces(SDL_Surface* argb, Picture& p, bool mirrored,
                  const Coverage& c, bool scratch) {
  SDL_Surface*& pixels = mirrored ? p.mirroredPixels : p.pixels;
  AlphaRuns& keyed = mirrored ? p.mirroredKeyed : p.keyed;
  pixels = nullptr;
  keyed = AlphaRuns();
  if (c.opaque) {
    pixels = SDL_ConvertSurfaceFormat(argb, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(argb);
    if (!pixels) return false;
    SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
    return true;
  }
  CutIntoRuns(argb, keyed);
  if (4LL * argb->w * argb->h >= kKeepOnlyFrom && c.oneClear) {
    KeepPixels(argb, keyed);
    p.clearColour = c.clear;
    SDL_FreeSurface(argb);
    return true;
  }
  if (scratch) {
    pixels = SDL_ConvertSurfaceFormat(argb, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(argb);
    if (!pixels) return false;
  } else {
    pixels = argb;
  }
  SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
  return true;
}

// A flipped copy of an ARGB8888 surface into to.
void FlipInto(const SDL_Surface* s, SDL_Surface* to) {
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    Uint32* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(to->pixels) +
                                            y * to->pitch);
    std::reverse_copy(row, row + s->w, out);
  }
}

bool MakeMirrored(Picture& p) {
  if (p.mirroredPixels || !p.mirroredKeyed.keptRows.empty()) return true;
  SDL_Surface* plain = WholePixels(p, false);
  if (!plain) return false;
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, plain->w, plain->h, 32,
                                                     SDL_PIXELFORMAT_ARGB8888);
  if (!copy) return false;
  SDL_Surface* argb =
      p.opaque ? SDL_ConvertSurfaceFormat(plain, SDL_PIXELFORMAT_ARGB8888, 0)
               : plain;
  if (!argb) {
    SDL_FreeSurface(copy);
    return false;
  }
  FlipInto(argb, copy);
  if (argb != plain) SDL_FreeSurface(argb);
  Coverage c;
  c.opaque = p.opaque;
  c.oneClear = false;  // made whole, it stays whole
  if (!MakeSurfaces(copy, p, true, c, false)) return false;
  if (p.opaque) WarmUpSurface(p.mirroredPixels);
  return true;
}

// The decoded picture as ARGB8888: over the decoder's own pixels when they
// are 32-bit already (the alpha sheets, the largest, are then not copied;
// overDecoded is set and decoded must outlive the result), else in scratch
// pixels (which == 0), or as a surface of its own when SDL has to convert it
// (palettes, colour keys).
SDL_Surface* ToArgb(SDL_Surface* decoded, PictureScratch& pixels, bool& scratch,
                    bool& overDecoded) {
  const SDL_PixelFormat* f = decoded->format;
  overDecoded = false;
  scratch = !SDL_ISPIXELFORMAT_INDEXED(f->format) && !SDL_HasColorKey(decoded);
  if (!scratch) {
    return SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  }
  if (f->format == SDL_PIXELFORMAT_ARGB8888 ||
      f->format == SDL_PIXELFORMAT_ABGR8888) {
    if (f->format == SDL_PIXELFORMAT_ABGR8888) {
      // Red and blue trade places; every bit is kept, as SDL's conversion
      // keeps them.
      for (int y = 0; y < decoded->h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(
            static_cast<Uint8*>(decoded->pixels) + y * decoded->pitch);
        for (int x = 0; x < decoded->w; ++x) {
          const Uint32 p = row[x];
          row[x] =
              (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        }
      }
    }
    overDecoded = true;
    return SDL_CreateRGBSurfaceWithFormatFrom(decoded->pixels, decoded->w,
                                              decoded->h, 32, decoded->pitch,
                                              SDL_PIXELFORMAT_ARGB8888);
  }
  SDL_Surface* argb = ScratchSurface(pixels, 0, decoded->w, decoded->h);
  if (argb &&
      SDL_ConvertPixels(decoded->w, decoded->h, f->format, decoded->pixels,
                        decoded->pitch, SDL_PIXELFORMAT_ARGB8888, argb->pixels,
                        argb->pitch) != 0) {
    SDL_FreeSurface(argb);
    argb = nullptr;
  }
  return argb;
}

}  // namespace

void ReleasePictureScratch() {
  // Pictures still on their way in are decoded with it, and helpers still
  // at work are not waited for in a frame.
  if (BackgroundAwaited() || BackgroundBusy()) return;
  ReleasePrefetched();
  for (std::vector<Uint32>& v : gScratch.pixels) {
    if (!v.empty()) std::vector<Uint32>().swap(v);
  }
}

void FreeSurfaces(Picture& p) {
  SDL_FreeSurface(p.pixels);
  SDL_FreeSurface(p.mirroredPixels);
  p.pixels = p.mirroredPixels = nullptr;
  p.keyed = AlphaRuns();
  p.mirroredKeyed = AlphaRuns();
}

const AlphaRuns* KeyedRuns(Picture& p, bool mirrored) {
  if (mirrored && !MakeMirrored(p)) return nullptr;
  return mirrored ? &p.mirroredKeyed : &p.keyed;
}

SDL_Surface* WholePixels(Picture& p, bool mirrored) {
  if (mirrored && !MakeMirrored(p)) return nullptr;
  SDL_Surface*& pixels = mirrored ? p.mirroredPixels : p.pixels;
  const AlphaRuns& keyed = mirrored ? p.mirroredKeyed : p.keyed;
  if (!pixels && !keyed.keptRows.empty()) {
    // Drawn otherwise than keyed and unscaled, which the game does not do
    // with its large sheets: made again, once.
    pixels = PixelsFromRuns(keyed, p.width, p.height, p.clearColour);
    if (pixels) SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
  }
  return pixels;
}

bool BuildPicture(const std::string& file, const char* path,
                  const PictureFacts& facts, Uint32 key, bool mirrored,
                  PictureScratch& scratch, bool catchMessages, Picture& picture,
                  std::string& warning, std::string& failure) {
  const char* type = facts.jpeg ? "JPG" : (facts.png ? "PNG" : "BMP");
  SDL_Surface* decoded = nullptr;
  std::string chatter;
  if (catchMessages) {
    StderrCatcher catcher;
    decoded = IMG_LoadTyped_RW(SDL_RWFromFile(file.c_str(), "rb"), 1, type);
    chatter = catcher.Stop();
  } else {
    decoded = IMG_LoadTyped_RW(SDL_RWFromFile(file.c_str(), "rb"), 1, type);
  }
  if (!decoded) {
    failure = std::string(path) + ": cannot load picture: " +
              (chatter.empty() ? IMG_GetError() : chatter.c_str());
    return false;
  }
  if (!chatter.empty()) {
    warning =
        std::string(path) + ": picture loaded, with a warning: " + chatter;
  }
  if (PictureTooLarge(decoded->w, decoded->h)) {
    failure = TooLargeMessage(path, decoded->w, decoded->h);
    SDL_FreeSurface(decoded);
    return false;
  }
  bool inScratch = false, overDecoded = false;
  SDL_Surface* argb = ToArgb(decoded, scratch, inScratch, overDecoded);
  if (!overDecoded) {
    SDL_FreeSurface(decoded);
    decoded = nullptr;
  }
  if (!argb) {
    failure = std::string(path) + ": cannot load picture: " + SDL_GetError();
    SDL_FreeSurface(decoded);
    return false;
  }
  const Coverage c = BakeKey(argb, key);
  picture = Picture();
  picture.width = argb->w;
  picture.height = argb->h;
  picture.opaque = c.opaque;
  // A picture drawn mirrored gets its flipped copy now, while its pixels are
  // whole.
  SDL_Surface* flipped = nullptr;
  if (mirrored) {
    flipped = ScratchSurface(scratch, 1, argb->w, argb->h);
    if (flipped) FlipInto(argb, flipped);
  }
  const bool made = MakeSurfaces(argb, picture, false, c, inScratch);
  const bool madeMirrored =
      made &&
      (!mirrored || (flipped && MakeSurfaces(flipped, picture, true, c, true)));
  SDL_FreeSurface(decoded);
  if (!madeMirrored) {
    if (!made) SDL_FreeSurface(flipped);
    failure = std::string(path) + ": cannot load picture: " + SDL_GetError();
    FreeSurfaces(picture);
    return false;
  }
  return true;
}

namespace {

// Decodes a checked file on the game's thread, with the loader's words for
// whatever goes wrong; false (and the line logged) when it cannot be had.
bool DecodeHere(const std::string& file, const char* shown,
                const PictureFacts& facts, Uint32 key, bool mirrored,
                Picture& picture) {
  std::string warning, failure;
  bool built = false;
  try {
    built = BuildPicture(file, shown, facts, key, mirrored, gScratch, true,
                         picture, warning, failure);
  } catch (const std::bad_alloc&) {
    // Memory that cannot be had (an address-space limit) refuses this
    // picture in a line, never the game.
    FreeSurfaces(picture);
    picture = Picture();
    failure = std::string(shown) +
              ": cannot load picture: not enough memory for its pixels";
  }
  if (!warning.empty()) Log("%s", warning.c_str());
  if (!built) Log("%s", failure.c_str());
  return built;
}

// Done here, not where the surfaces are made, because only the loader's
// thread may touch the back buffer.
void WarmUpOpaque(Picture& picture) {
  if (!picture.opaque) return;
  WarmUpSurface(picture.pixels);
  WarmUpSurface(picture.mirroredPixels);
}

}  // namespace

void SettlePicture(Picture& p) {
  if (p.decoding < 0) return;
  const int job = p.decoding;
  p.decoding = -1;
  Picture picture;
  if (!AwaitBackground(job, gScratch, picture)) {
    // Not decoded ahead as the file is now (or not at all): the loader's own
    // decode, whose failure is this picture's line. It then draws nothing,
    // as a picture that failed its load.
    picture = Picture();
    std::string file;
    Uint32 key = 0;
    bool mirrored = false;
    if (!BackgroundJobOf(job, file, key, mirrored)) return;
    PictureFacts facts;
    std::string why;
    if (!CheckPictureFile(file, file.c_str(), facts, why)) {
      Log("%s", why.c_str());
      return;
    }
    if (!DecodeHere(file, file.c_str(), facts, key, mirrored, picture)) return;
  }
  WarmUpOpaque(picture);
  p = std::move(picture);
}

void AdoptDecodedPictures() {
  if (!BackgroundOpen()) return;
  HoldBackground(false);  // the first frame is shown
  if (BackgroundAwaited()) {
    const bool helping = BackgroundBusy();
    for (Picture& p : State().pictures) {
      // With no helper left, what they did not reach is decoded here now
      // rather than at some later first draw.
      if (p.decoding >= 0 && (!helping || BackgroundResultReady(p.decoding))) {
        SettlePicture(p);
      }
    }
  }
  ReleasePictureScratch();
}

int LoadPicture(const char* path) {
  Backend& b = State();
  if (!b.renderer || !path) return -1;
  PicturesChanging();
  PrefetchPictures(path);
  const std::string file = ResolvePath(path);
  // Messages name the file as found, so a player sees which Material
  // folder is in use.
  const char* const shown = file.c_str();
  const int later = PictureComingLater(path, file);
  if (later >= 0) return later;
  PictureFacts facts;
  std::string why;
  if (!CheckPictureFile(file, shown, facts, why)) {
    Log("%s", why.c_str());
    return -1;
  }
  // Refused before decoding: the decoding is what costs the time.
  if (facts.sizeKnown &&
      !ChargePictureBudget(shown, facts.width, facts.height)) {
    return -1;
  }
  const Uint32 key = (Uint32(b.keyR) << 16) | (Uint32(b.keyG) << 8) | b.keyB;
  const bool mirrored = IsDrawnMirrored(path);
  Picture picture;
  // Its size is known from its header: it is taken into use when first
  // drawn or measured.
  const int job = facts.sizeKnown ? WaitInBackground(file, key, mirrored) : -1;
  if (job >= 0) {
    picture.width = static_cast<int>(facts.width);
    picture.height = static_cast<int>(facts.height);
    picture.decoding = job;
    b.pictures.push_back(std::move(picture));
    return static_cast<int>(b.pictures.size()) - 1;
  }
  if (!TakePrefetched(file, key, mirrored, picture) &&
      !DecodeHere(file, shown, facts, key, mirrored, picture)) {
    return -1;
  }
  if (!facts.sizeKnown &&
      !ChargePictureBudget(shown, picture.width, picture.height)) {
    FreeSurfaces(picture);
    return -1;
  }
  WarmUpOpaque(picture);
  b.pictures.push_back(std::move(picture));
  return static_cast<int>(b.pictures.size()) - 1;
}

}  // namespace sorvelin_sdl
