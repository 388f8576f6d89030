// SPDX-License-Identifier: GPL-3.0-or-later
// A GPU scales the frame to the window when the machine has a real one,
// paced by vsync on a 60 Hz display; a CPU rasteriser is turned down.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_start.h"

namespace sorvelin_sdl {
namespace {

// True for an OpenGL renderer that runs on a CPU rasteriser (llvmpipe and
// friends, as on a machine without GPU drivers or under Xvfb), unless the
// user chose the render driver.
bool RasterisesOnTheCpu(SDL_Renderer* renderer) {
  if (std::getenv("SDL_RENDER_DRIVER")) return false;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 ||
      std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get) return false;
  const unsigned char* name = get(0x1F01);  // GL_RENDERER
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  return std::strstr(text, "llvmpipe") || std::strstr(text, "softpipe") ||
         std::strstr(text, "swrast") || std::strstr(text, "Software");
}

// A GPU renderer needs a GPU the kernel knows of. Without a DRM device (or
// NVIDIA's own) SDL can only find Mesa's CPU rasteriser, which
// RasterisesOnTheCpu then turns down, after about a tenth of a second of
// loading it before the first frame. A render driver the user names is
// tried whatever the machine has.
bool MachineMayHaveAGpu() {
#ifdef __EMSCRIPTEN__
  return true;  // the browser's canvas, not a device node
#else
  if (std::getenv("SDL_RENDER_DRIVER")) return true;
  struct stat st {};
  return stat("/dev/dri", &st) == 0 || stat("/dev/nvidia0", &st) == 0;
#endif
}
}  // namespace

// The frame is composed on the CPU whatever shows it; a GPU only scales it
// to the window. A renderer that is not a real GPU (llvmpipe and friends, as
// on a machine without GPU drivers or under Xvfb) would cost more than
// scaling it ourselves into the window's own surface.
void OpenGpuPresenter() {
  Backend& b = State();
#ifdef __EMSCRIPTEN__
  // A page shows the frame itself, sending only what changed
  // (sdl_page_present.cpp); SDL's renderer would send all of it.
  return;
#endif
  if (SoftwareOnlyVideo() || !MachineMayHaveAGpu()) return;
  // Vsync only paces right on a 60 Hz display (59.94 reads as 59 or 60) at
  // full speed; elsewhere the timer does.
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(b.window);
  b.vsync = b.options.speedPercent == 100 && display >= 0 &&
            SDL_GetDesktopDisplayMode(display, &mode) == 0 &&
            mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
  Uint32 flags = SDL_RENDERER_ACCELERATED;
  if (b.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  b.windowRenderer = SDL_CreateRenderer(b.window, -1, flags);
  if (b.windowRenderer && !RasterisesOnTheCpu(b.windowRenderer)) {
    b.windowTexture = SDL_CreateTexture(
        b.windowRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
        kScreenWidth, kScreenHeight);
    if (b.windowTexture) {
      SDL_SetTextureBlendMode(b.windowTexture, SDL_BLENDMODE_NONE);
      return;
    }
  }
  if (b.windowRenderer) SDL_DestroyRenderer(b.windowRenderer);
  b.windowRenderer = nullptr;
  b.vsync = false;
}
}  // namespace sorvelin_sdl
