// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's draws, kept until the frame is read. A pixel's colour is made
// by the draws that cover it, in their order, from the last one that covers
// the whole screen opaquely (a clear or a backdrop). Where this frame's
// draws are the frame before's, in the same order, the pixels are the same:
// only the areas of the draws that differ between the two frames are drawn
// again, everything in them from the backdrop up. A title or march frame
// changes where its figures move; its backdrop, texts, keyboard and ground
// under them stay as they were.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/sdl/sdl_backend.h"
#include "platform/testing/platform_testing.h"

namespace sorvelin_sdl {
namespace {

constexpr SDL_Rect kScreen{0, 0, kScreenWidth, kScreenHeight};
// Room for the busiest frame the game draws several times over; a frame
// with more draws than this is drawn whole.
constexpr int kMaxDraws = 1024;
// Areas to draw again: past this many, their bounding box is drawn instead.
constexpr int kMaxAreas = 128;
// How many of the frame before's draws a draw is looked for among, past the
// one matched last.
constexpr int kLookAhead = 24;

enum class Kind : std::uint8_t {
  kClear,
  kBackdrop,
  kPicture,
  kFill,
  kOutline,
  kRuns
};

struct Draw {
  Kind kind = Kind::kClear;
  bool flipX = false;
  bool flipY = false;
  bool blend = false;
  bool opaque = false;  // the picture has no pixel with alpha below 255
  int opacity = 255;    // below 255: drawn faded (unscaled, unflipped)
  int picture = -1;     // into Backend::pictures
  int colour = 0;
  std::uint64_t serial = 0;  // which rendering of a text
  SDL_Rect from{0, 0, 0, 0};
  SDL_Rect to{0, 0, 0, 0};
  SDL_Rect bounds{0, 0, 0, 0};  // every pixel the draw may change
  const SDL_Surface* pixels = nullptr;
  const AlphaRuns* runs = nullptr;
};

// Draws that leave the same pixels over the same pixels. The forms drawn
// from are not compared: a picture's are made again the same, and a text's
// rendering is told by its serial.
bool SameDraw(const Draw& a, const Draw& b) {
  return a.kind == b.kind && a.picture == b.picture && a.flipX == b.flipX &&
         a.flipY == b.flipY && a.blend == b.blend && a.colour == b.colour &&
         a.opacity == b.opacity && a.serial == b.serial &&
         SDL_RectEquals(&a.from, &b.from) && SDL_RectEquals(&a.to, &b.to) &&
         (a.kind != Kind::kRuns || a.pixels == b.pixels);
}

struct Frame {
  Draw draws[kMaxDraws];
  int count = 0;
  // Its pixels are those its draws make from its base: every draw is
  // listed, none drawn from a form gone since, and one covers the screen.
  bool comparable = true;
  int base = -1;
  std::uint64_t pictures = 0;  // the pictures' generation it was drawn with
};

Frame gFrames[2];
int gNow = 0;
// This frame's draws so far are on the back buffer; the rest go at once.
bool gSettled = false;
// Counts loads and releases of pictures: a picture's index may name another
// picture after one.
std::uint64_t gPictures = 0;
bool gWholeForTesting = false;
std::uint64_t gAreasDrawn = 0;

struct Areas {
  SDL_Rect rects[kMaxAreas];
  int count = 0;
  bool overflow = false;
  SDL_Rect box{0, 0, 0, 0};
};

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

long long Area(const SDL_Rect& r) { return 1LL * r.w * r.h; }

// Adds r, joined with every area it overlaps into the rectangle around them,
// so that the areas never overlap and no pixel is drawn twice. A moving
// picture's old and new places overlap: one area around both costs less
// than the slivers left by cutting one out of the other, since each area
// is a pass over the frame's draws.
void AddArea(Areas& areas, const SDL_Rect& r) {
  if (r.w <= 0 || r.h <= 0) return;
  areas.box = areas.box.w > 0 ? Union(areas.box, r) : r;
  if (areas.overflow) return;
  SDL_Rect grown = r;
  for (int e = 0; e < areas.count;) {
    if (SDL_HasIntersection(&grown, &areas.rects[e])) {
      grown = Union(grown, areas.rects[e]);
      areas.rects[e] = areas.rects[--areas.count];
      e = 0;  // the larger rectangle may now meet one already passed
      continue;
    }
    ++e;
  }
  if (areas.count == kMaxAreas) {
    areas.overflow = true;
    return;
  }
  areas.rects[areas.count++] = grown;
}

// The areas where the frame before's draws and this frame's differ: those
// of draws found in one list and not, in order, in the other.
void CompareFrames(const Frame& before, const Frame& now, Areas& areas) {
  int next = before.base;
  for (int i = now.base; i < now.count; ++i) {
    const Draw& d = now.draws[i];
    const int end = std::min(before.count, next + kLookAhead);
    int found = -1;
    for (int k = next; k < end; ++k) {
      if (SameDraw(before.draws[k], d)) {
        found = k;
        break;
      }
    }
    if (found < 0) {
      AddArea(areas, d.bounds);
      continue;
    }
    for (int k = next; k < found; ++k) AddArea(areas, before.draws[k].bounds);
    next = found + 1;
  }
  for (int k = next; k < before.count; ++k)
    AddArea(areas, before.draws[k].bounds);
}

// A full-screen copy of an opaque picture, within clip: rows of the back
// buffer's format as they are, the others with their alpha left out, as SDL
// copies them.
void CopyBackdrop(const Draw& d, const SDL_Rect& clip) {
  SDL_Surface* target = State().backBuffer;
  const bool keyed = d.pixels->format->format != SDL_PIXELFORMAT_RGB888;
  const int x0 = clip.x, x1 = clip.x + clip.w;
  for (int y = clip.y; y < clip.y + clip.h; ++y) {
    const Uint32* in = reinterpret_cast<const Uint32*>(
                           static_cast<const Uint8*>(d.pixels->pixels) +
                           (d.from.y + y - d.to.y) * d.pixels->pitch) +
                       (d.from.x - d.to.x);
    Uint32* out = reinterpret_cast<Uint32*>(
        static_cast<Uint8*>(target->pixels) + y * target->pitch);
    if (y + 1 < clip.y + clip.h) {
      PrefetchSpan(reinterpret_cast<const Uint8*>(in + x0) + d.pixels->pitch,
                   4 * (x1 - x0));
      PrefetchSpan(reinterpret_cast<const Uint8*>(out + x0) + target->pitch,
                   4 * (x1 - x0));
    }
    if (keyed) {
      for (int x = x0; x < x1; ++x) out[x] = in[x] & 0x00FFFFFFu;
    } else {
      std::memcpy(out + x0, in + x0, sizeof(Uint32) * (x1 - x0));
    }
  }
}

void DrawRectangle(const Draw& d, const SDL_Rect& clip) {
  SDL_Renderer* renderer = State().renderer;
  SDL_RenderSetClipRect(renderer, &clip);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, (d.colour >> 16) & 0xFF,
                         (d.colour >> 8) & 0xFF, d.colour & 0xFF, 255);
  if (d.kind == Kind::kFill) {
    SDL_RenderFillRect(renderer, &d.to);
  } else {
    SDL_RenderDrawRect(renderer, &d.to);
  }
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_RenderFlush(renderer);
}

// One draw onto the back buffer, nothing of it outside clip.
void Carry(const Draw& d, const SDL_Rect& clip) {
  SDL_Surface* target = State().backBuffer;
  switch (d.kind) {
    case Kind::kClear:
      SDL_FillRect(target, &clip, 0);
      return;
    case Kind::kBackdrop:
      CopyBackdrop(d, clip);
      return;
    case Kind::kFill:
    case Kind::kOutline:
      DrawRectangle(d, clip);
      return;
    case Kind::kRuns:
    case Kind::kPicture:
      break;
  }
  SDL_SetClipRect(target, &clip);
  const bool unscaled = d.kind == Kind::kRuns ||
                        (d.to.w == d.from.w && d.to.h == d.from.h && !d.flipY);
  if (!unscaled) {
    ScaleOnto(d.pixels, d.runs, d.from, target, d.to, d.blend, d.flipY);
  } else if (d.opacity < 255) {
    if (d.blend) {
      BlitKeyedFaded(d.pixels, *d.runs, d.from, target, d.to, d.opacity);
    } else {
      CopyFaded(d.pixels, d.from, target, d.to, d.opacity);
    }
  } else if (d.blend) {
    BlitKeyed(d.pixels, *d.runs, d.from, target, d.to);
  } else if (!d.opaque) {
    CopyIgnoringAlpha(d.pixels, d.from, target, d.to);
  } else {
    SDL_Rect from = d.from;
    SDL_Rect at = d.to;
    SDL_BlitSurface(const_cast<SDL_Surface*>(d.pixels), &from, target, &at);
  }
  SDL_SetClipRect(target, nullptr);
}

// Draws frame's draws from its base on within area and marks it changed.
void Redraw(const Frame& frame, const SDL_Rect& area) {
  for (int i = frame.base; i < frame.count; ++i) {
    SDL_Rect part;
    if (SDL_IntersectRect(&frame.draws[i].bounds, &area, &part))
      Carry(frame.draws[i], part);
  }
  MarkChanged(area);
  ++gAreasDrawn;
}

void Record(const Draw& d) {
  if (d.bounds.w <= 0 || d.bounds.h <= 0) return;  // draws nothing
  Frame& now = gFrames[gNow];
  if (!gSettled && now.count == kMaxDraws) SettleDraws();
  if (gSettled) {
    // Read already (or out of room): drawn now, over what is there.
    Carry(d, d.bounds);
    MarkChanged(d.bounds);
    if (now.count < kMaxDraws) {
      now.draws[now.count++] = d;
    } else {
      now.comparable = false;
    }
    return;
  }
  now.draws[now.count++] = d;
}

// Where a keyed draw of from onto to can change pixels: its solid part
// (relative to the cell, unflipped) where it lands, a pixel wider on each
// side when scaled for the scaler's rounding.
SDL_Rect SolidBounds(const SDL_Rect& from, const SDL_Rect& to,
                     const SDL_Rect& solid, bool flipX, bool flipY) {
  if (solid.w <= 0 || solid.h <= 0) return SDL_Rect{0, 0, 0, 0};
  const int sx = flipX ? from.w - solid.x - solid.w : solid.x;
  const int sy = flipY ? from.h - solid.y - solid.h : solid.y;
  if (to.w == from.w && to.h == from.h) {
    return SDL_Rect{to.x + sx, to.y + sy, solid.w, solid.h};
  }
  const auto across = [](int at, int length, int from, int to, int& lo,
                         int& hi) {
    lo = std::max(0, static_cast<int>(1LL * at * to / from) - 1);
    hi = std::min(
        to, static_cast<int>((1LL * (at + length) * to + from - 1) / from) + 1);
  };
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  across(sx, solid.w, from.w, to.w, x0, x1);
  across(sy, solid.h, from.h, to.h, y0, y1);
  return SDL_Rect{to.x + x0, to.y + y0, x1 - x0, y1 - y0};
}

int FindBase(const Frame& frame) {
  for (int i = frame.count - 1; i >= 0; --i) {
    const Kind k = frame.draws[i].kind;
    if (k == Kind::kClear || k == Kind::kBackdrop) return i;
  }
  return -1;
}

SDL_Rect OnScreen(const SDL_Rect& r) {
  SDL_Rect out{0, 0, 0, 0};
  SDL_IntersectRect(&r, &kScreen, &out);
  return out;
}

}  // namespace

void RecordClear() {
  Draw d;
  d.kind = Kind::kClear;
  d.bounds = kScreen;
  Record(d);
}

void RecordPicture(int picture, const Picture& p, const SDL_Surface* pixels,
                   const AlphaRuns* runs, const SDL_Rect& from,
                   const SDL_Rect& to, const SDL_Rect& solid, bool flipX,
                   bool flipY, bool blend, int opacity) {
  Draw d;
  d.picture = picture;
  d.pixels = pixels;
  d.runs = runs;
  d.from = from;
  d.to = to;
  d.flipX = flipX;
  d.flipY = flipY;
  d.blend = blend;
  d.opaque = p.opaque;
  d.opacity = opacity;
  const bool unscaled = to.w == from.w && to.h == from.h && !flipY;
  // A picture copied over the whole screen hides everything before it.
  const bool backdrop = unscaled && !blend && opacity == 255 && !flipX &&
                        to.x <= 0 && to.y <= 0 && to.x + to.w >= kScreenWidth &&
                        to.y + to.h >= kScreenHeight;
  d.kind = backdrop ? Kind::kBackdrop : Kind::kPicture;
  d.bounds = OnScreen(blend ? SolidBounds(from, to, solid, flipX, flipY) : to);
  Record(d);
}

void RecordRectangle(const SDL_Rect& area, int colour, bool filled) {
  Draw d;
  d.kind = filled ? Kind::kFill : Kind::kOutline;
  d.to = area;
  d.colour = colour;
  d.bounds = OnScreen(area);
  Record(d);
}

void RecordRuns(const SDL_Surface* surface, const AlphaRuns& runs,
                std::uint64_t serial, const SDL_Rect& from,
                const SDL_Rect& to) {
  Draw d;
  d.kind = Kind::kRuns;
  d.pixels = surface;
  d.runs = &runs;
  d.serial = serial;
  d.from = from;
  d.to = to;
  d.blend = true;
  d.bounds = OnScreen(SDL_Rect{to.x, to.y, from.w, from.h});
  if (serial == 0) {
    // Drawn from a form that goes before the frame is read: now, and the
    // frame cannot be compared with the next.
    SettleDraws();
    gFrames[gNow].comparable = false;
    if (d.bounds.w > 0 && d.bounds.h > 0) {
      Carry(d, d.bounds);
      MarkChanged(d.bounds);
    }
    return;
  }
  Record(d);
}

void SettleDraws() {
  Backend& b = State();
  if (gSettled || !b.backBuffer) return;
  gSettled = true;
  PrepareBackBuffer();
  Frame& now = gFrames[gNow];
  const Frame& before = gFrames[gNow ^ 1];
  now.base = FindBase(now);
  now.pictures = gPictures;
  if (now.base < 0) {
    // Nothing covers the screen: drawn over the frame before.
    for (int i = 0; i < now.count; ++i) {
      Carry(now.draws[i], now.draws[i].bounds);
      MarkChanged(now.draws[i].bounds);
    }
    now.comparable = false;
    return;
  }
  const bool compare = !gWholeForTesting && before.comparable &&
                       before.base >= 0 && before.pictures == gPictures &&
                       now.comparable;
  if (!compare) {
    // Whole, each draw as it is asked, its bounds not trusted.
    for (int i = now.base; i < now.count; ++i) Carry(now.draws[i], kScreen);
    MarkChanged(kScreen);
    ++gAreasDrawn;
    return;
  }
  Areas areas;
  CompareFrames(before, now, areas);
  if (areas.box.w <= 0) return;
  long long total = 0;
  for (int i = 0; i < areas.count; ++i) total += Area(areas.rects[i]);
  if (areas.overflow || total * 10 > Area(kScreen) * 6) {
    Redraw(now, areas.box);
    return;
  }
  for (int i = 0; i < areas.count; ++i) Redraw(now, areas.rects[i]);
}

void EndFrameDraws() {
  SettleDraws();

  // Draws made after the frame was read went straight on, in order: one
  // of them may have covered the screen again.
  Frame& done = gFrames[gNow];
  done.base = FindBase(done);
  gNow ^= 1;
  Frame& next = gFrames[gNow];
  next.count = 0;
  next.comparable = true;
  next.base = -1;
  gSettled = false;
}

void SettleDrawsFrom(const SDL_Surface* surface) {
  if (gSettled || !surface) return;
  const Frame& now = gFrames[gNow];
  for (int i = 0; i < now.count; ++i) {
    if (now.draws[i].pixels == surface) {
      SettleDraws();
      return;
    }
  }
}

void RedrawWhole() { gFrames[gNow ^ 1].comparable = false; }

void PicturesChanging() {
  SettleDraws();
  ++gPictures;
  gFrames[gNow].comparable = false;
}

void ForgetDraws() {
  for (Frame& f : gFrames) {
    f.count = 0;
    f.comparable = false;
    f.base = -1;
  }
  gSettled = false;
  ++gPictures;
}

}  // namespace sorvelin_sdl

void DrawWholeFramesForTesting(bool on) { sorvelin_sdl::gWholeForTesting = on; }
std::uint64_t AreasDrawnForTesting() { return sorvelin_sdl::gAreasDrawn; }
