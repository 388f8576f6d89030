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
  SDL_Surface* target = DirectDrawTarget();
  if (!s || !target) return;
  SDL_RenderFlush(State().renderer);
  Uint32* corner = static_cast<Uint32*>(target->pixels);
  const Uint32 saved = *corner;
  SDL_Rect one{0, 0, 1, 1};
  SDL_Rect to = one;
  SDL_BlitSurface(s, &one, target, &to);
  *corner = saved;
}

// The drawing surfaces of a decoded ARGB8888 picture, which it takes over
// (freed on failure): opaque ones in the back buffer's format, so SDL copies
// rows, and keyed ones with their rows cut into runs, so that transparent
// runs are skipped and opaque ones copied.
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
    CutIntoRuns(pixels, keyed);
  }
  SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
  WarmUpSurface(pixels);
  return true;
}

}  // namespace

void FreeSurfaces(Picture& p) {
  SDL_FreeSurface(p.pixels);
  SDL_FreeSurface(p.mirroredPixels);
  p.pixels = p.mirroredPixels = nullptr;
  p.keyed = AlphaRuns();
  p.mirroredKeyed = AlphaRuns();
}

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
  if (DirectDrawTarget()) {
    if (!MakeSurfaces(argb, opaque, picture.pixels, picture.keyed) ||
        (IsDrawnMirrored(path) && !MakeMirrored(picture))) {
      Log("%s: cannot load picture: %s", path, SDL_GetError());
      FreeSurfaces(picture);
      return -1;
    }
  } else {
    const bool made = MakeTextures(picture, argb);
    SDL_FreeSurface(argb);
    if (!made) {
      Log("%s: cannot load picture: %s", path, SDL_GetError());
      return -1;
    }
  }
  b.pictures.push_back(picture);
  return static_cast<int>(b.pictures.size()) - 1;
}

}  // namespace sorvelin_sdl
