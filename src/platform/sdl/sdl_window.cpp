// SPDX-License-Identifier: GPL-3.0-or-later
// The window and the back buffer the game draws into; the window's size,
// title and mode.
#include <algorithm>
#include <cstring>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_start.h"

namespace sorvelin_sdl {

bool OpenBackBuffer() {
  Backend& b = State();
  b.ownBackBuffer = SDL_CreateRGBSurfaceWithFormat(
      0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_RGB888);
  b.backBuffer = b.ownBackBuffer;
  if (!b.backBuffer) {
    Log("cannot create the back buffer: %s", SDL_GetError());
    return false;
  }
  b.renderer = SDL_CreateSoftwareRenderer(b.backBuffer);
  if (!b.renderer) {
    Log("cannot create a renderer: %s", SDL_GetError());
    return false;
  }
  ForgetDraws();
  MarkAllChanged();
  return true;
}

bool OpenWindow() {
  Backend& b = State();
  b.fullscreen = !b.windowed;
  // Hidden until the renderer is chosen: trying a GPU renderer makes SDL
  // destroy the window and open another, which a player would see flash.
  Uint32 flags =
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
#ifdef __EMSCRIPTEN__
  // Browsers grant full screen only inside a click or key handler, so the
  // page requests it itself; the canvas keeps the game's own size.
  b.fullscreen = false;
  flags = 0;
#endif
  SDL_Rect desktop{0, 0, kScreenWidth, kScreenHeight};
  SDL_GetDisplayBounds(0, &desktop);
  int scale = b.options.windowScale > 0 ? b.options.windowScale
                                        : WindowScaleFor(desktop.w, desktop.h);
  // A scale asked for in the settings still has to fit on the screen.
  while (scale > 1 && (kScreenWidth * scale > desktop.w ||
                       kScreenHeight * scale > desktop.h)) {
    --scale;
  }
  b.windowedWidth = kScreenWidth * scale;
  b.windowedHeight = kScreenHeight * scale;
  SDL_Rect place{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED),
                 b.windowedWidth, b.windowedHeight};
  if (b.fullscreen) {
    // Without a window manager nobody resizes a full-screen window, so it
    // is opened the size of the display, at its corner.
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    place = desktop;
  }
  b.window = SDL_CreateWindow(b.titleUtf8.c_str(), place.x, place.y, place.w,
                              place.h, flags);
  if (!b.window) {
    Log("cannot open the window: %s", SDL_GetError());
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  b.vsync = false;
  OpenGpuPresenter();
  if (!b.windowRenderer) {
    // The window's surface is then ours to fill; left to itself SDL would
    // put an OpenGL renderer behind it, which is the CPU-emulated GPU again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // Only now: a GPU renderer may have made SDL open the window again, and
  // the window system never heard the first one's minimum.
  SDL_SetWindowMinimumSize(b.window, kScreenWidth / 2, kScreenHeight / 2);
  SDL_ShowWindow(b.window);
  b.scalingDirty = true;
  SDL_ShowCursor(b.fullscreen ? SDL_DISABLE : SDL_ENABLE);
  return OpenBackBuffer();
}
}  // namespace sorvelin_sdl

using namespace sorvelin_sdl;

int WindowScaleFor(int desktopWidth, int desktopHeight) {
  const int across = desktopWidth * 9 / 10 / kScreenWidth;
  const int down = desktopHeight * 9 / 10 / kScreenHeight;
  return std::max(1, std::min(across, down));
}

int SetWindowTitle(const char* text) {
  if (!text) return -1;
  char utf8[512];
  if (!Cp932ToUtf8(text, std::strlen(text), utf8, sizeof utf8)) return -1;
  Backend& b = State();
  b.titleUtf8 = utf8;
  if (b.window) SDL_SetWindowTitle(b.window, utf8);
  return 0;
}

int ChangeWindowMode(int windowed) {
  Backend& b = State();
  if (b.initialised) return -1;  // the mode is fixed once the window is open
  b.windowed = windowed != 0;
  return 0;
}
