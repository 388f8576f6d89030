// What changed in the back buffer: since the frame's backdrop was laid, so
// that laying the same backdrop again only mends what was drawn over it, and
// since the last present, so that only that reaches the window. Most of a
// frame is its backdrop, unchanged from the frame before.
#include <algorithm>
#include <cstring>

#include "platform/sdl_backend.h"

namespace sorvelin_sdl {
namespace {

// Columns [from, to) of a row; empty when from >= to.
struct Span {
  short from = 0;
  short to = 0;
};

void Widen(Span& s, int from, int to) {
  if (s.from >= s.to) {
    s.from = static_cast<short>(from);
    s.to = static_cast<short>(to);
    return;
  }
  s.from = static_cast<short>(std::min<int>(s.from, from));
  s.to = static_cast<short>(std::max<int>(s.to, to));
}

Span gSinceBackdrop[kScreenHeight];
Span gSincePresent[kScreenHeight];

// The backdrop the back buffer was built on: a picture's area copied at a
// place covering the whole screen.
struct Backdrop {
  bool laid = false;
  int picture = -1;
  SDL_Rect from{0, 0, 0, 0};
  SDL_Rect to{0, 0, 0, 0};
};
Backdrop gBackdrop;

void SetAll(Span (&rows)[kScreenHeight]) {
  for (Span& s : rows) s = Span{0, kScreenWidth};
}

void ClearAll(Span (&rows)[kScreenHeight]) {
  for (Span& s : rows) s = Span{};
}

}  // namespace

void MarkChanged(const SDL_Rect& r) {
  const int x0 = std::max(r.x, 0);
  const int x1 = std::min(r.x + r.w, kScreenWidth);
  const int y0 = std::max(r.y, 0);
  const int y1 = std::min(r.y + r.h, kScreenHeight);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    Widen(gSinceBackdrop[y], x0, x1);
    Widen(gSincePresent[y], x0, x1);
  }
}

void MarkAllChanged() {
  gBackdrop.laid = false;
  SetAll(gSinceBackdrop);
  SetAll(gSincePresent);
}

void ForgetBackdrop() { gBackdrop.laid = false; }

bool LayBackdrop(int picture, const SDL_Surface* pixels, const SDL_Rect& from,
                 const SDL_Rect& to) {
  SDL_Surface* target = State().backBuffer;
  const bool same = gBackdrop.laid && gBackdrop.picture == picture &&
                    SDL_RectEquals(&gBackdrop.from, &from) &&
                    SDL_RectEquals(&gBackdrop.to, &to);
  const bool keyed = pixels->format->format != SDL_PIXELFORMAT_RGB888;
  for (int y = 0; y < kScreenHeight; ++y) {
    Span& s = gSinceBackdrop[y];
    const int x0 = same ? s.from : 0;
    const int x1 = same ? s.to : kScreenWidth;
    if (x0 >= x1) continue;
    const Uint32* in = reinterpret_cast<const Uint32*>(
                           static_cast<const Uint8*>(pixels->pixels) +
                           (from.y + y - to.y) * pixels->pitch) +
                       (from.x - to.x);
    Uint32* out = reinterpret_cast<Uint32*>(
        static_cast<Uint8*>(target->pixels) + y * target->pitch);
    // As SDL copies it: rows of the back buffer's format as they are, the
    // others with their alpha left out.
    if (keyed) {
      for (int x = x0; x < x1; ++x) out[x] = in[x] & 0x00FFFFFFu;
    } else {
      std::memcpy(out + x0, in + x0, sizeof(Uint32) * (x1 - x0));
    }
    Widen(gSincePresent[y], x0, x1);
    s = Span{};
  }
  gBackdrop = Backdrop{true, picture, from, to};
  return same;
}

bool ChangedSincePresent(int y, int& from, int& to) {
  const Span& s = gSincePresent[y];
  from = s.from;
  to = s.to;
  return s.from < s.to;
}

void Presented() { ClearAll(gSincePresent); }

}  // namespace sorvelin_sdl
