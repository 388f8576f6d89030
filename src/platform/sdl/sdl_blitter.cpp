// SPDX-License-Identifier: GPL-3.0-or-later
// The blitter of the back buffer. SDL's own blit cannot skip a picture's
// transparent runs or copy its opaque ones, and its scaled blit allocates;
// this one does neither and draws the very same pixels.
#include "platform/sdl/sdl_blitter.h"

#include <algorithm>
#include <cstring>

#include "platform/backend/picture_checks.h"

namespace sorvelin_sdl {

void PrefetchSpan(const void* at, int bytes) {
  const char* first = static_cast<const char*>(at);
  for (int i = 0; i < bytes; i += 64) __builtin_prefetch(first + i);
  if (bytes > 0) __builtin_prefetch(first + bytes - 1);
}

namespace {

constexpr std::uint16_t kRunLength = 0x3FFF;
constexpr int kRunKindShift = 14;
enum RunKind { kClear = 0, kSolid = 1, kSoft = 2 };

int KindOf(Uint32 pixel) {
  const Uint32 a = pixel >> 24;
  return a == 0 ? kClear : (a == 255 ? kSolid : kSoft);
}

}  // namespace

void CutIntoRuns(const SDL_Surface* s, AlphaRuns& out) {
  out.runs.clear();
  out.rows.assign(static_cast<std::size_t>(s->h) + 1, 0);
  for (int y = 0; y < s->h; ++y) {
    out.rows[y] = static_cast<std::uint32_t>(out.runs.size());
    const Uint32* row = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    int x = 0;
    while (x < s->w) {
      const int kind = KindOf(row[x]);
      int end = x + 1;
      while (end < s->w && KindOf(row[end]) == kind) ++end;
      out.runs.push_back(static_cast<std::uint16_t>((kind << kRunKindShift) |
                                                    ((end - x) & kRunLength)));
      x = end;
    }
  }
  out.rows[s->h] = static_cast<std::uint32_t>(out.runs.size());
  out.runs.shrink_to_fit();
}

void KeepPixels(const SDL_Surface* s, AlphaRuns& out) {
  out.kept.clear();
  out.keptRows.assign(static_cast<std::size_t>(s->h) + 1, 0);
  for (int y = 0; y < s->h; ++y) {
    out.keptRows[y] = static_cast<std::uint32_t>(out.kept.size());
    const Uint32* row = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    int x = 0;
    for (std::uint32_t i = out.rows[y]; i < out.rows[y + 1]; ++i) {
      const int length = out.runs[i] & kRunLength;
      if ((out.runs[i] >> kRunKindShift) != kClear)
        out.kept.insert(out.kept.end(), row + x, row + x + length);
      x += length;
    }
  }
  out.keptRows[s->h] = static_cast<std::uint32_t>(out.kept.size());
  out.kept.shrink_to_fit();
}

SDL_Surface* PixelsFromRuns(const AlphaRuns& runs, int w, int h, Uint32 clear) {
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                            y * s->pitch);
    const Uint32* kept = runs.kept.data() + runs.keptRows[y];
    int x = 0;
    for (std::uint32_t i = runs.rows[y]; i < runs.rows[y + 1]; ++i) {
      const int length = runs.runs[i] & kRunLength;
      if ((runs.runs[i] >> kRunKindShift) == kClear) {
        std::fill(row + x, row + x + length, clear);
      } else {
        std::copy(kept, kept + length, row + x);
        kept += length;
      }
      x += length;
    }
  }
  return s;
}

SDL_Rect SolidPart(const AlphaRuns& runs, const SDL_Rect& area) {
  int left = area.w, right = 0, top = area.h, bottom = 0;
  for (int y = 0; y < area.h; ++y) {
    const int row = area.y + y;
    if (row < 0 || row + 1 >= static_cast<int>(runs.rows.size())) continue;
    int x = 0;
    for (std::uint32_t i = runs.rows[row]; i < runs.rows[row + 1]; ++i) {
      const int length = runs.runs[i] & kRunLength;
      const int a0 = std::max(x, area.x) - area.x;
      const int a1 = std::min(x + length, area.x + area.w) - area.x;
      x += length;
      if ((runs.runs[i] >> kRunKindShift) == kClear || a0 >= a1) continue;
      left = std::min(left, a0);
      right = std::max(right, a1);
      top = std::min(top, y);
      bottom = y + 1;
    }
  }
  if (left >= right) return SDL_Rect{0, 0, 0, 0};
  return SDL_Rect{left, top, right - left, bottom - top};
}

// As SDL's MMX blender (the one it picks on x86-64) computes it, to the bit:
// it divides by 256, not 255.
Uint32 SoftBlend(Uint32 sp, Uint32 dp) {
  const Uint32 a = sp >> 24;
  const Uint32 na = 255 - a;
  Uint32 out = 0;
  for (int at = 0; at <= 16; at += 8) {
    out |= ((((sp >> at) & 0xFF) * a >> 8) + (((dp >> at) & 0xFF) * na >> 8))
           << at;
  }
  return out | (((a * 255 >> 8) + ((dp >> 24) * na >> 8)) << 24);
}

namespace {

// SDL's blend of a pixel whose alpha is modulated (its generic blitter, which
// divides by 255), onto a pixel of the back buffer.
Uint32 FadedBlend(Uint32 sp, Uint32 dp, Uint32 opacity) {
  const Uint32 a = (sp >> 24) * opacity / 255;
  Uint32 out = 0;
  for (int at = 0; at <= 16; at += 8) {
    Uint32 sc = (sp >> at) & 0xFF;
    if (a < 255) sc = sc * a / 255;
    out |= (sc + (255 - a) * ((dp >> at) & 0xFF) / 255) << at;
  }
  return out;
}

// BlitKeyed's walk over the rows' runs: its own blends, or (kFaded) every
// pixel that is not transparent blended faded by opacity.
template <bool kFaded>
void WalkRuns(const SDL_Surface* src, const AlphaRuns& keyed,
              const SDL_Rect& from, SDL_Surface* dst, const SDL_Rect& to,
              Uint32 opacity) {
  const SDL_Rect& clip = dst->clip_rect;
  const int x0 = std::max(to.x, clip.x);
  const int x1 = std::min(to.x + from.w, clip.x + clip.w);
  const int y0 = std::max(to.y, clip.y);
  const int y1 = std::min(to.y + from.h, clip.y + clip.h);
  if (x0 >= x1 || y0 >= y1) return;
  // Columns [c0, c1) of the source picture land on [x0, x1).
  const int c0 = from.x + (x0 - to.x);
  const int c1 = from.x + (x1 - to.x);
  const int shift = x0 - c0;  // source column to target column
  const bool kept = !keyed.keptRows.empty();
  for (int y = y0; y < y1; ++y) {
    const int sy = from.y + (y - to.y);
    // Column i of the source row is s[i + skipped], where skipped counts
    // the transparent pixels left out before it when only the others are
    // kept.
    const Uint32* s =
        kept ? keyed.kept.data() + keyed.keptRows[sy]
             : reinterpret_cast<const Uint32*>(
                   static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
    Uint32* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) +
                                          y * dst->pitch);
    if (y + 1 < y1) {
      PrefetchSpan(reinterpret_cast<const Uint8*>(d + x0) + dst->pitch,
                   4 * (x1 - x0));
      if (kept) {
        const std::uint32_t next = keyed.keptRows[sy + 1];
        PrefetchSpan(keyed.kept.data() + next,
                     4 * static_cast<int>(keyed.keptRows[sy + 2] - next));
      } else {
        PrefetchSpan(static_cast<const Uint8*>(src->pixels) +
                         (sy + 1) * src->pitch + 4 * c0,
                     4 * (c1 - c0));
      }
    }
    const std::uint16_t* run = keyed.runs.data() + keyed.rows[sy];
    const std::uint16_t* last = keyed.runs.data() + keyed.rows[sy + 1];
    int x = 0;
    long skipped = 0;
    for (; run < last && x < c1; ++run) {
      const int length = *run & kRunLength;
      const int kind = *run >> kRunKindShift;
      const int a0 = std::max(x, c0);
      const int a1 = std::min(x + length, c1);
      x += length;
      if (kind == kClear) {
        if (kept) skipped -= length;
        continue;
      }
      if (a0 >= a1) continue;
      if (kFaded) {
        for (int i = a0; i < a1; ++i)
          d[i + shift] = FadedBlend(s[i + skipped], d[i + shift], opacity);
        continue;
      }
      if (kind == kSolid) {
        std::memcpy(d + a0 + shift, s + (a0 + skipped),
                    sizeof(Uint32) * (a1 - a0));
        continue;
      }
      for (int i = a0; i < a1; ++i)
        d[i + shift] = SoftBlend(s[i + skipped], d[i + shift]);
    }
  }
}

}  // namespace

void BlitKeyed(const SDL_Surface* src, const AlphaRuns& keyed,
               const SDL_Rect& from, SDL_Surface* dst, const SDL_Rect& to) {
  WalkRuns<false>(src, keyed, from, dst, to, 255);
}

void BlitKeyedFaded(const SDL_Surface* src, const AlphaRuns& keyed,
                    const SDL_Rect& from, SDL_Surface* dst, const SDL_Rect& to,
                    int opacity) {
  if (opacity <= 0) return;
  if (opacity >= 255) {
    WalkRuns<false>(src, keyed, from, dst, to, 255);
    return;
  }
  WalkRuns<true>(src, keyed, from, dst, to, static_cast<Uint32>(opacity));
}

namespace {

// Every pixel of the area from of src at (to.x, to.y), clipped to dst, made
// from the source's and the target's by put.
template <typename Put>
void CopyPixels(const SDL_Surface* src, const SDL_Rect& from, SDL_Surface* dst,
                const SDL_Rect& to, Put put) {
  const SDL_Rect& clip = dst->clip_rect;
  const int x0 = std::max(to.x, clip.x);
  const int x1 = std::min(to.x + from.w, clip.x + clip.w);
  const int y0 = std::max(to.y, clip.y);
  const int y1 = std::min(to.y + from.h, clip.y + clip.h);
  if (x0 >= x1 || y0 >= y1) return;
  const int c0 = from.x + (x0 - to.x);
  for (int y = y0; y < y1; ++y) {
    const Uint32* s =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                        (from.y + (y - to.y)) * src->pitch) +
        c0;
    Uint32* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) +
                                          y * dst->pitch) +
                x0;
    for (int i = 0; i < x1 - x0; ++i) d[i] = put(s[i], d[i]);
  }
}

}  // namespace

void CopyFaded(const SDL_Surface* src, const SDL_Rect& from, SDL_Surface* dst,
               const SDL_Rect& to, int opacity) {
  if (opacity <= 0) return;
  const Uint32 o = static_cast<Uint32>(opacity > 255 ? 255 : opacity);
  CopyPixels(src, from, dst, to, [o](Uint32 s, Uint32 d) {
    return FadedBlend(s | 0xFF000000u, d, o);
  });
}

void CopyIgnoringAlpha(const SDL_Surface* src, const SDL_Rect& from,
                       SDL_Surface* dst, const SDL_Rect& to) {
  // SDL leaves the unused top byte of the back buffer's pixels at 0.
  CopyPixels(src, from, dst, to,
             [](Uint32 s, Uint32) { return s & 0x00FFFFFFu; });
}

namespace {

// SDL's unscaled blend of one translucent pixel, or (for an area wholly on
// the target) its scaling blender's, which divides by 255.
Uint32 ScaledBlend(Uint32 sp, Uint32 dp, bool inside) {
  if (!inside) return SoftBlend(sp, dp);
  const Uint32 a = sp >> 24;
  Uint32 out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const Uint32 sc = (((sp >> shift) & 0xFF) * a) / 255;
    const Uint32 dc = (dp >> shift) & 0xFF;
    out |= (sc + ((255 - a) * dc) / 255) << shift;
  }
  return out;
}

}  // namespace

// SDL's sample positions are 16.16 steps from half a step in. For an area
// wholly on the target its scaling blender divides by 255; for one that
// hangs off an edge the renderer scales into a scratch surface first and
// then blends with its unscaled blender, and so does this. With runs, a
// blended draw walks the source rows' runs: transparent ones are skipped
// whole and opaque ones copied without a test per pixel.
int ScaleOnto(const SDL_Surface* src, const AlphaRuns* runs,
              const SDL_Rect& from, SDL_Surface* dst, const SDL_Rect& to,
              bool blend, bool flipY) {
  if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) return 0;
  if (to.w > 0xFFFF || to.h > 0xFFFF || from.w > kMaxPictureSide) return -1;
  const SDL_Rect& clip = dst->clip_rect;
  const int x0 = std::max(to.x, clip.x);
  const int x1 = std::min(to.x + to.w, clip.x + clip.w);
  const int y0 = std::max(to.y, clip.y);
  const int y1 = std::min(to.y + to.h, clip.y + clip.h);
  if (x0 >= x1 || y0 >= y1) return 0;
  const bool inside =
      to.x >= 0 && to.y >= 0 && to.x + to.w <= dst->w && to.y + to.h <= dst->h;
  const Uint32 incx = (Uint32(from.w) << 16) / Uint32(to.w);
  const Uint32 incy = (Uint32(from.h) << 16) / Uint32(to.h);
  const bool kept = blend && runs && !runs->keptRows.empty();
  // firstAt[c]: the first target column (from to.x) whose sample reaches
  // source column c (from from.x), for every c up to from.w; made once a
  // draw, so that the rows' runs find their columns without dividing.
  static int firstAt[kMaxPictureSide + 1];
  const bool walkRuns = blend && runs;
  if (walkRuns) {
    int k = 0;
    for (int col = 0; col <= from.w; ++col) {
      while (k < to.w && ((incx / 2 + Uint32(k) * incx) >> 16) < Uint32(col))
        ++k;
      firstAt[col] = k;
    }
  }
  for (int y = y0; y < y1; ++y) {
    const int row = flipY ? to.h - 1 - (y - to.y) : y - to.y;
    const int sy =
        from.y + static_cast<int>((incy / 2 + Uint32(row) * incy) >> 16);
    const Uint32* s =
        kept ? runs->kept.data() + runs->keptRows[sy]
             : reinterpret_cast<const Uint32*>(
                   static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
    Uint32* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) +
                                          y * dst->pitch);
    // The next row is asked for while this one is drawn: after the sleep
    // between frames little of it is in the cache any more.
    if (y + 1 < y1) {
      PrefetchSpan(reinterpret_cast<const Uint8*>(d + x0) + dst->pitch,
                   4 * (x1 - x0));
      if (!kept) {
        const int next = flipY ? to.h - 2 - (y - to.y) : y + 1 - to.y;
        const int ny =
            from.y + static_cast<int>((incy / 2 + Uint32(next) * incy) >> 16);
        PrefetchSpan(static_cast<const Uint8*>(src->pixels) + ny * src->pitch +
                         4 * from.x,
                     4 * from.w);
      }
    }
    if (!walkRuns) {
      Uint32 posx = incx / 2 + Uint32(x0 - to.x) * incx;
      for (int x = x0; x < x1; ++x, posx += incx) {
        const Uint32 sp = s[from.x + (posx >> 16)];
        if (!blend) {
          d[x] = sp & 0x00FFFFFFu;
          continue;
        }
        const Uint32 a = sp >> 24;
        if (a == 0) continue;
        if (a == 255) {
          d[x] = inside ? (sp & 0x00FFFFFFu) : sp;
          continue;
        }
        d[x] = ScaledBlend(sp, d[x], inside);
      }
      continue;
    }
    const std::uint16_t* run = runs->runs.data() + runs->rows[sy];
    const std::uint16_t* last = runs->runs.data() + runs->rows[sy + 1];
    const Uint32 keep = inside ? 0x00FFFFFFu : 0xFFFFFFFFu;
    int c = -from.x;  // where the run starts, in columns from from.x
    long skipped = 0;
    for (; run < last && c < from.w; ++run) {
      const int length = *run & kRunLength;
      const int kind = *run >> kRunKindShift;
      const int start = c;
      c += length;
      if (kind == kClear) {
        if (kept) skipped -= length;
        continue;
      }
      if (c <= 0) continue;
      // The target columns whose samples fall in this run.
      const int t0 = std::max(x0, to.x + firstAt[std::max(start, 0)]);
      const int t1 = std::min(x1, to.x + firstAt[std::min(c, from.w)]);
      if (t0 >= t1) continue;
      Uint32 posx = incx / 2 + Uint32(t0 - to.x) * incx;
      const Uint32* base = s + (from.x + skipped);
      if (kind == kSolid) {
        for (int x = t0; x < t1; ++x, posx += incx)
          d[x] = base[posx >> 16] & keep;
      } else {
        for (int x = t0; x < t1; ++x, posx += incx)
          d[x] = ScaledBlend(base[posx >> 16], d[x], inside);
      }
    }
  }
  return 0;
}

}  // namespace sorvelin_sdl
