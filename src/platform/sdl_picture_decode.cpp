// Decoding pictures with the key colour in force, and the surfaces they are
// drawn from.
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "platform/sdl_pictures.h"

namespace sorvelin_sdl {
namespace {

// The player faces left: his pose sheets are the pictures the game draws
// mirrored. Their copies are made at load so that his first slash does not
// allocate; any other picture gets its copy on its first mirrored draw.
bool IsDrawnMirrored(const char* path) {
  static const char* const kSheets[] = {
      "ready.png", "walk_front.png", "stand_punch_middle.png",
      "stand_punch_high.png", "stand_gard.png"};
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  for (const char* sheet : kSheets) {
    if (std::strcmp(name, sheet) == 0) return true;
  }
  return false;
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

// The one colour of all the transparent pixels of an ARGB8888 surface, if
// they share one (so that the picture can be made again from its runs).
bool OneClearColour(const SDL_Surface* s, Uint32& clear) {
  bool seen = false;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if ((row[x] >> 24) != 0) continue;
      if (seen && row[x] != clear) return false;
      clear = row[x];
      seen = true;
    }
  }
  return true;
}

// The drawing surfaces of a decoded ARGB8888 picture, which it takes over
// (freed on failure): opaque ones in the back buffer's format, so SDL copies
// rows, and keyed ones with their rows cut into runs, so that transparent
// runs are skipped and opaque ones copied; a large keyed one is then kept as
// its runs alone.
bool MakeSurfaces(SDL_Surface* argb, Picture& p, bool mirrored) {
  SDL_Surface*& pixels = mirrored ? p.mirroredPixels : p.pixels;
  AlphaRuns& keyed = mirrored ? p.mirroredKeyed : p.keyed;
  pixels = nullptr;
  keyed = AlphaRuns();
  if (p.opaque) {
    pixels = SDL_ConvertSurfaceFormat(argb, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(argb);
    if (!pixels) return false;
    SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
    WarmUpSurface(pixels);
    return true;
  }
  CutIntoRuns(argb, keyed);
  Uint32 clear = 0;
  if (4LL * argb->w * argb->h >= kKeepOnlyFrom && OneClearColour(argb, clear)) {
    KeepPixels(argb, keyed);
    p.clearColour = clear;
    SDL_FreeSurface(argb);
    return true;
  }
  pixels = argb;
  SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
  return true;
}

// A flipped copy of an ARGB8888 surface.
SDL_Surface* Flipped(SDL_Surface* s) {
  SDL_Surface* copy = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!copy) return nullptr;
  for (int y = 0; y < copy->h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(copy->pixels) +
                                            y * copy->pitch);
    std::reverse(row, row + copy->w);
  }
  return copy;
}

bool MakeMirrored(Picture& p) {
  if (p.mirroredPixels || !p.mirroredKeyed.keptRows.empty()) return true;
  SDL_Surface* plain = WholePixels(p, false);
  SDL_Surface* copy = plain ? Flipped(plain) : nullptr;
  return copy && MakeSurfaces(copy, p, true);
}

}  // namespace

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

int LoadPicture(const char* path) {
  Backend& b = State();
  if (!b.renderer || !path) return -1;
  const std::string file = ResolvePath(path);
  const char* type = CheckPictureFile(path, file);
  if (!type) return -1;
  SDL_Surface* decoded = nullptr;
  std::string chatter;
  {
    StderrCatcher catcher;
    decoded = IMG_LoadTyped_RW(SDL_RWFromFile(file.c_str(), "rb"), 1, type);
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
  if (!PictureSizeAllowed(path, decoded->w, decoded->h)) {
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
  // alpha, so the same pixels serve both ways.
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
  Picture picture;
  picture.width = argb->w;
  picture.height = argb->h;
  picture.opaque = opaque;
  // A picture drawn mirrored gets its flipped copy now, while its pixels are
  // whole.
  SDL_Surface* flipped = IsDrawnMirrored(path) ? Flipped(argb) : nullptr;
  const bool made = MakeSurfaces(argb, picture, false);
  if (!made || (IsDrawnMirrored(path) &&
                (!flipped || !MakeSurfaces(flipped, picture, true)))) {
    if (!made) SDL_FreeSurface(flipped);
    Log("%s: cannot load picture: %s", path, SDL_GetError());
    FreeSurfaces(picture);
    return -1;
  }
  b.pictures.push_back(picture);
  return static_cast<int>(b.pictures.size()) - 1;
}

}  // namespace sorvelin_sdl
