// SPDX-License-Identifier: GPL-3.0-or-later
// Showing the frame in a web page: the part that changed is turned into the
// canvas's RGBA here, in a frame kept for it, and the page's presenter
// (web/page_present.js) puts just that rectangle on the canvas straight
// from this memory. SDL's path, which converts and sends the whole frame
// in JavaScript every time, is left for a page without a 2D canvas.
#include <cstdint>
#include <vector>

#include "platform/sdl/sdl_backend.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sorvelin_sdl {

#ifdef __EMSCRIPTEN__
namespace {

// The canvas's bytes R, G, B, A, as one little-endian word each.
std::vector<std::uint32_t> gCanvasFrame;

}  // namespace
#endif

bool PresentToPage(const SDL_Surface* frame, bool whole,
                   const SDL_Rect& changed) {
#ifdef __EMSCRIPTEN__
  if (!frame || frame->w != kScreenWidth || frame->h != kScreenHeight ||
      frame->format->format != SDL_PIXELFORMAT_RGB888 ||
      frame->pitch % 4 != 0) {
    return false;
  }
  const bool first = gCanvasFrame.empty();
  if (first) gCanvasFrame.assign(kScreenWidth * kScreenHeight, 0xFF000000u);
  const SDL_Rect area =
      whole || first ? SDL_Rect{0, 0, kScreenWidth, kScreenHeight} : changed;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const std::uint32_t* from = reinterpret_cast<const std::uint32_t*>(
        static_cast<const Uint8*>(frame->pixels) + y * frame->pitch);
    std::uint32_t* to = gCanvasFrame.data() + y * kScreenWidth;
    for (int x = area.x; x < area.x + area.w; ++x) {
      const std::uint32_t p = from[x];  // 0x00RRGGBB
      to[x] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) |
              ((p >> 16) & 0xFFu);
    }
  }
  return EM_ASM_INT(
             {
               return Module.sorvelinPresent
                          ? Module.sorvelinPresent($0, $1, $2, $3, $4)
                          : 0;
             },
             gCanvasFrame.data(), area.x, area.y, area.w, area.h) != 0;
#else
  (void)frame;
  (void)whole;
  (void)changed;
  return false;
#endif
}

}  // namespace sorvelin_sdl
