// Drawing pictures through the renderer's textures, with the workarounds
// that keep SDL's software renderer from allocating once the game is warm.
#include <algorithm>

#include "platform/sdl_pictures.h"

namespace sorvelin_sdl {
namespace {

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

// A picture without a single transparent pixel draws the same either way;
// it is always copied, which is faster and never switches the software
// renderer's blit plan (a switch allocates).
void Blend(const Picture& picture, SDL_Texture* texture, int transparent) {
  SDL_SetTextureBlendMode(texture, transparent && !picture.opaque
                                       ? SDL_BLENDMODE_BLEND
                                       : SDL_BLENDMODE_NONE);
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

// Draws a cell flipped over the area to.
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

bool MakeTextures(Picture& picture, SDL_Surface* argb) {
  Backend& b = State();
  SDL_Texture* texture = SDL_CreateTextureFromSurface(b.renderer, argb);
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
  if (!texture) return false;
  picture.texture = texture;
  WarmUp(picture);
  return true;
}

int DrawThroughTextures(Picture& picture, const ImageCell& cell,
                        const SDL_Rect& to, bool flipX, bool flipY,
                        int transparent) {
  SDL_Texture* texture = picture.texture;
  Blend(picture, texture, transparent);
  int flip = SDL_FLIP_NONE;
  if (flipX) flip |= SDL_FLIP_HORIZONTAL;
  if (flipY) flip |= SDL_FLIP_VERTICAL;
  if (flip != SDL_FLIP_NONE) {
    return CopyMirrored(picture, cell, texture, to, flip, transparent);
  }
  if (to.w != cell.area.w || to.h != cell.area.h) {
    texture = StretchTexture(picture);
    Blend(picture, texture, transparent);
  }
  return SDL_RenderCopy(State().renderer, texture, &cell.area, &to) == 0 ? 0
                                                                         : -1;
}

void DestroyTextures(Picture& picture) {
  for (SDL_Texture** t :
       {&picture.texture, &picture.mirrored, &picture.stretched}) {
    if (*t) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
}

}  // namespace sorvelin_sdl
