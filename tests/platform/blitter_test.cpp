// SPDX-License-Identifier: GPL-3.0-or-later
// The game's blitter against SDL's own, bit for bit: the back buffer's
// pictures are drawn by the one and must look as the other would draw them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/sdl/sdl_blitter.h"

namespace {

using sorvelin_sdl::AlphaRuns;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface Make(int w, int h, Uint32 format) {
  return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
}

Uint32& At(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                   y * s->pitch)[x];
}

// Translucent source colours against the back buffer's colours: the ends of
// each channel, the middle where rounding turns, and alphas just inside the
// transparent and opaque ends.
constexpr Uint32 kAlphas[] = {1, 2, 63, 64, 127, 128, 129, 200, 253, 254};
constexpr Uint32 kSources[] = {0x000000, 0xFFFFFF, 0x808080, 0x7F7F7F,
                               0x010203, 0xFEFDFC, 0xFF0000, 0x00FF80,
                               0x123456, 0xC0FFEE};
constexpr Uint32 kTargets[] = {0x000000, 0xFFFFFF, 0x808080, 0x7F007F,
                               0x0000FF, 0xABCDEF, 0x010101, 0xFEFEFE};

// One row per (alpha, source) pair, one column per target colour, with a
// transparent and an opaque pixel at the row's ends so that every kind of run
// is crossed.
struct Fixture {
  static constexpr int kW = sizeof kTargets / sizeof kTargets[0] + 2;
  static constexpr int kH = (sizeof kAlphas / sizeof kAlphas[0]) *
                            (sizeof kSources / sizeof kSources[0]);
  Surface source = Make(kW, kH, SDL_PIXELFORMAT_ARGB8888);
  Fixture() {
    int y = 0;
    for (Uint32 a : kAlphas) {
      for (Uint32 rgb : kSources) {
        At(source.get(), 0, y) = rgb;  // alpha 0
        for (int x = 1; x < kW - 1; ++x) At(source.get(), x, y) = a << 24 | rgb;
        At(source.get(), kW - 1, y) = 0xFF000000u | rgb;
        ++y;
      }
    }
  }
  // The back buffer under the source at (ox, oy): each column its target
  // colour, wherever the source lands.
  static Surface Target(int w, int h) {
    Surface t = Make(w, h, SDL_PIXELFORMAT_RGB888);
    const int n = sizeof kTargets / sizeof kTargets[0];
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) At(t.get(), x, y) = kTargets[x % n];
    return t;
  }
};

::testing::AssertionResult SamePixels(SDL_Surface* ours, SDL_Surface* sdl) {
  for (int y = 0; y < ours->h; ++y) {
    for (int x = 0; x < ours->w; ++x) {
      // The back buffer has no alpha: only colour counts.
      const Uint32 a = At(ours, x, y) & 0xFFFFFF;
      const Uint32 b = At(sdl, x, y) & 0xFFFFFF;
      if (a != b) {
        char what[96];
        std::snprintf(what, sizeof what, "at (%d, %d): ours %06X, SDL's %06X",
                      x, y, a, b);
        return ::testing::AssertionFailure() << what;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(BlitterTest, UnscaledDrawsMatchSdlBlitSurface) {
  Fixture f;
  AlphaRuns runs;
  sorvelin_sdl::CutIntoRuns(f.source.get(), runs);
  const SDL_Rect all{0, 0, Fixture::kW, Fixture::kH};
  const struct {
    const char* what;
    SDL_Rect from;
    int x, y;
    bool blend;
  } cases[] = {
      {"blended whole, on the buffer", all, 3, 2, true},
      {"blended, hanging off the left and top", all, -4, -7, true},
      {"blended, hanging off the right and bottom", all, 30, 90, true},
      {"blended, a cell from the middle", {2, 5, 4, 9}, 1, 1, true},
      {"copied whole", all, 3, 2, false},
      {"copied, hanging off the left and top", all, -4, -7, false},
      {"copied, a cell hanging off the right", {2, 5, 8, 9}, 31, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Surface ours = Fixture::Target(36, 110);
    Surface sdl = Fixture::Target(36, 110);
    const SDL_Rect at{c.x, c.y, c.from.w, c.from.h};
    if (c.blend) {
      sorvelin_sdl::BlitKeyed(f.source.get(), runs, c.from, ours.get(), at);
    } else {
      sorvelin_sdl::CopyIgnoringAlpha(f.source.get(), c.from, ours.get(), at);
    }
    SDL_SetSurfaceBlendMode(f.source.get(),
                            c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_Rect from = c.from;
    SDL_Rect to = at;
    ASSERT_EQ(SDL_BlitSurface(f.source.get(), &from, sdl.get(), &to), 0);
    EXPECT_TRUE(SamePixels(ours.get(), sdl.get()));
  }
}

TEST(BlitterTest, ScaledDrawsMatchSdlBlitScaled) {
  Fixture f;
  AlphaRuns runs;
  sorvelin_sdl::CutIntoRuns(f.source.get(), runs);
  AlphaRuns kept = runs;
  sorvelin_sdl::KeepPixels(f.source.get(), kept);
  const SDL_Rect all{0, 0, Fixture::kW, Fixture::kH};
  const struct {
    const char* what;
    SDL_Rect from;
    SDL_Rect to;
    bool blend;
  } cases[] = {
      {"blended, twice the size",
       all,
       {2, 1, Fixture::kW * 2, Fixture::kH * 2},
       true},
      {"blended, shrunk by an odd factor", all, {5, 3, 7, 61}, true},
      {"blended, a cell stretched unevenly",
       {3, 7, 5, 40},
       {1, 2, 17, 93},
       true},
      {"copied, stretched unevenly", all, {0, 0, 23, 150}, false},
  };
  // The same draws from the picture's pixels, walking its runs, and from
  // the runs with only the pixels that are not transparent kept.
  const struct {
    const char* what;
    const AlphaRuns* runs;
    bool pixels;
  } sources[] = {{"pixels", nullptr, true},
                 {"runs", &runs, true},
                 {"kept pixels", &kept, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Surface sdl = Fixture::Target(40, 240);
    SDL_SetSurfaceBlendMode(f.source.get(),
                            c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_Rect src = c.from;
    SDL_Rect to = c.to;
    ASSERT_EQ(SDL_BlitScaled(f.source.get(), &src, sdl.get(), &to), 0);
    for (const auto& from : sources) {
      if (!c.blend && !from.pixels) continue;  // copies need every pixel
      SCOPED_TRACE(from.what);
      Surface ours = Fixture::Target(40, 240);
      ASSERT_EQ(sorvelin_sdl::ScaleOnto(from.pixels ? f.source.get() : nullptr,
                                        from.runs, c.from, ours.get(), c.to,
                                        c.blend, false),
                0);
      EXPECT_TRUE(SamePixels(ours.get(), sdl.get()));
    }
  }
}

// A faded draw is SDL's blend of the picture with its alpha modulated, from
// its pixels or from its kept pixels alone, and (a picture with no
// transparency, kept in the back buffer's format) as if every alpha were
// 255.
TEST(BlitterTest, FadedDrawsMatchSdlWithTheAlphaModulated) {
  Fixture f;
  AlphaRuns runs;
  sorvelin_sdl::CutIntoRuns(f.source.get(), runs);
  AlphaRuns kept = runs;
  sorvelin_sdl::KeepPixels(f.source.get(), kept);
  Surface opaque = Make(Fixture::kW, Fixture::kH, SDL_PIXELFORMAT_ARGB8888);
  Surface opaqueRgb = Make(Fixture::kW, Fixture::kH, SDL_PIXELFORMAT_RGB888);
  for (int y = 0; y < Fixture::kH; ++y) {
    for (int x = 0; x < Fixture::kW; ++x) {
      At(opaque.get(), x, y) = At(f.source.get(), x, y) | 0xFF000000u;
      At(opaqueRgb.get(), x, y) = At(f.source.get(), x, y) & 0xFFFFFFu;
    }
  }
  const SDL_Rect all{0, 0, Fixture::kW, Fixture::kH};
  const struct {
    const char* what;
    SDL_Rect from;
    int x, y;
  } places[] = {
      {"whole, on the buffer", all, 3, 2},
      {"hanging off the left and top", all, -4, -7},
      {"a cell hanging off the right and bottom", {2, 5, 4, 9}, 33, 105},
  };
  for (int opacity : {1, 2, 96, 127, 128, 200, 254}) {
    for (const auto& c : places) {
      SCOPED_TRACE(std::to_string(opacity) + ", " + c.what);
      const SDL_Rect at{c.x, c.y, c.from.w, c.from.h};
      Surface sdl = Fixture::Target(36, 110);
      SDL_SetSurfaceBlendMode(f.source.get(), SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceAlphaMod(f.source.get(), static_cast<Uint8>(opacity));
      SDL_Rect from = c.from;
      SDL_Rect to = at;
      ASSERT_EQ(SDL_BlitSurface(f.source.get(), &from, sdl.get(), &to), 0);
      SDL_SetSurfaceAlphaMod(f.source.get(), 255);
      Surface ours = Fixture::Target(36, 110);
      sorvelin_sdl::BlitKeyedFaded(f.source.get(), runs, c.from, ours.get(), at,
                                   opacity);
      EXPECT_TRUE(SamePixels(ours.get(), sdl.get())) << "from its pixels";
      Surface fromKept = Fixture::Target(36, 110);
      sorvelin_sdl::BlitKeyedFaded(nullptr, kept, c.from, fromKept.get(), at,
                                   opacity);
      EXPECT_TRUE(SamePixels(fromKept.get(), sdl.get()))
          << "from its kept pixels";

      Surface sdlOpaque = Fixture::Target(36, 110);
      SDL_SetSurfaceBlendMode(opaque.get(), SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceAlphaMod(opaque.get(), static_cast<Uint8>(opacity));
      from = c.from;
      to = at;
      ASSERT_EQ(SDL_BlitSurface(opaque.get(), &from, sdlOpaque.get(), &to), 0);
      Surface oursOpaque = Fixture::Target(36, 110);
      sorvelin_sdl::CopyFaded(opaqueRgb.get(), c.from, oursOpaque.get(), at,
                              opacity);
      EXPECT_TRUE(SamePixels(oursOpaque.get(), sdlOpaque.get()))
          << "with no transparency";
    }
  }
  // The ends: nothing drawn at 0, the plain draw at 255.
  Surface none = Fixture::Target(36, 110);
  sorvelin_sdl::BlitKeyedFaded(f.source.get(), runs, all, none.get(),
                               SDL_Rect{3, 2, all.w, all.h}, 0);
  EXPECT_TRUE(SamePixels(none.get(), Fixture::Target(36, 110).get()));
  Surface full = Fixture::Target(36, 110);
  Surface plain = Fixture::Target(36, 110);
  sorvelin_sdl::BlitKeyedFaded(f.source.get(), runs, all, full.get(),
                               SDL_Rect{3, 2, all.w, all.h}, 255);
  sorvelin_sdl::BlitKeyed(f.source.get(), runs, all, plain.get(),
                          SDL_Rect{3, 2, all.w, all.h});
  EXPECT_TRUE(SamePixels(full.get(), plain.get()));
}

}  // namespace
