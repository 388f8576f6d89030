// SPDX-License-Identifier: GPL-3.0-or-later
// Read-back of the back buffer for tests.
#include <SDL_image.h>

#include "platform/sdl/sdl_backend.h"
#include "platform/testing/platform_testing.h"

using namespace sorvelin_sdl;

// Leaves rgb untouched on every failure, since the pixel is read into a local array and copied out
// only after SDL reports success.
bool ReadBackBufferPixel(int x, int y, unsigned char rgb[3]) {
  Backend& b = State();
  if (!b.renderer || x < 0 || y < 0 || x >= kScreenWidth ||
      y >= kScreenHeight) {
    return false;
  }
  SettleDraws();
  SDL_Rect one{x, y, 1, 1};
  unsigned char pixel[4] = {};
  // RGB24 fills three of the four bytes; with a single row, the pitch of 4 only has to cover that
  // one pixel.
  if (SDL_RenderReadPixels(b.renderer, &one, SDL_PIXELFORMAT_RGB24, pixel, 4) !=
      0) {
    return false;
  }
  rgb[0] = pixel[0];
  rgb[1] = pixel[1];
  rgb[2] = pixel[2];
  return true;
}

bool SaveBackBufferPng(const char* path) {
  Backend& b = State();
  if (!b.renderer || !path) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
      0, kScreenWidth, kScreenHeight, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) return false;
  SettleDraws();
  // The && saves only after a successful read, and the surface is freed either way.
  bool ok = SDL_RenderReadPixels(b.renderer, nullptr, SDL_PIXELFORMAT_RGB24,
                                 s->pixels, s->pitch) == 0 &&
            IMG_SavePNG(s, path) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// The caller's array must hold kScreenWidth * kScreenHeight entries, packed without row padding;
// the top byte is cleared, so 0xFF123456 arrives as 0x00123456.
bool CopyBackBuffer(unsigned* pixels) {
  Backend& b = State();
  if (!b.backBuffer || !pixels) return false;
  SettleDraws();
  for (int y = 0; y < kScreenHeight; ++y) {
    // Pitch counts bytes, so the row offset is added before the cast to Uint32.
    const Uint32* row = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(b.backBuffer->pixels) +
        y * b.backBuffer->pitch);
    for (int x = 0; x < kScreenWidth; ++x)
      pixels[y * kScreenWidth + x] = row[x] & 0x00FFFFFFu;
  }
  return true;
}

// Neither size may be negative: the casts would turn -1 into a huge count. Empty text gives false.
bool TestingCp932ToUtf8(const char* text, int length, char* out, int outSize) {
  return sorvelin_sdl::Cp932ToUtf8(text, static_cast<std::size_t>(length), out,
                                   static_cast<std::size_t>(outSize));
}

bool SaveWindowPng(const char* path) {
  Backend& b = State();
  if (!b.window || b.windowRenderer || !path) return false;
  // SDL owns the window's surface, so it is not freed here.
  SDL_Surface* s = SDL_GetWindowSurface(b.window);
  return s && IMG_SavePNG(s, path) == 0;
}
