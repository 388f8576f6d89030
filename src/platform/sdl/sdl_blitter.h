// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own blitter onto the back buffer: keyed pictures as runs of
// transparent, opaque and translucent pixels, blended and scaled to the bit
// as SDL's software blender would, so that frames do not depend on which of
// the two drew them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace sorvelin_sdl {

// A picture's rows as runs of transparent, opaque and translucent pixels:
// each entry is a length (low 14 bits) and a kind (top 2 bits); row y's
// runs start at rows[y].
// When the runs stand in for the picture, kept holds its pixels that are not
// transparent, row after row, row y's from keptRows[y]: a sheet that is
// mostly transparent then takes a fraction of its size.
struct AlphaRuns {
  std::vector<std::uint16_t> runs;
  std::vector<std::uint32_t> rows;
  std::vector<Uint32> kept;
  std::vector<std::uint32_t> keptRows;
};

// The runs of an ARGB8888 surface's rows.
void CutIntoRuns(const SDL_Surface* surface, AlphaRuns& runs);
// Copies the pixels that are not transparent into runs.kept.
void KeepPixels(const SDL_Surface* surface, AlphaRuns& runs);
// A new w x h ARGB8888 surface from runs with kept pixels, its transparent
// pixels set to clear; null if out of memory.
SDL_Surface* PixelsFromRuns(const AlphaRuns& runs, int w, int h, Uint32 clear);

// The smallest rectangle of area holding every pixel of runs that is not
// transparent, relative to area; empty (w = 0) when there is none.
SDL_Rect SolidPart(const AlphaRuns& runs, const SDL_Rect& area);

// Asks the cache for bytes from at: a row drawn after the sleep between
// frames mostly comes from memory, and rows are short.
void PrefetchSpan(const void* at, int bytes);

// SDL's unscaled blend of one translucent ARGB8888 pixel onto another.
Uint32 SoftBlend(Uint32 source, Uint32 target);

// A keyed draw of the area from of src (ARGB8888, cut into keyed; or null
// when keyed keeps the pixels) at
// (to.x, to.y), clipped to dst: transparent runs skipped, opaque ones
// copied, the rest blended as SDL_BlitSurface blends them.
void BlitKeyed(const SDL_Surface* src, const AlphaRuns& keyed,
               const SDL_Rect& from, SDL_Surface* dst, const SDL_Rect& to);
// BlitKeyed with every pixel's alpha scaled by opacity/255 first, blended
// as SDL_BlitSurface blends a surface whose alpha is modulated.
void BlitKeyedFaded(const SDL_Surface* src, const AlphaRuns& keyed,
                    const SDL_Rect& from, SDL_Surface* dst, const SDL_Rect& to,
                    int opacity);

// BlitKeyedFaded for a picture with no transparency (src in the back
// buffer's format): every pixel blended at opacity/255.
void CopyFaded(const SDL_Surface* src, const SDL_Rect& from, SDL_Surface* dst,
               const SDL_Rect& to, int opacity);

// An opaque draw of the area from of src (ARGB8888) at (to.x, to.y),
// clipped to dst (RGB888): alpha ignored, as SDL_BlitSurface copies it with
// blending off, but rows at a time rather than pixel by pixel.
void CopyIgnoringAlpha(const SDL_Surface* src, const SDL_Rect& from,
                       SDL_Surface* dst, const SDL_Rect& to);

// A nearest-neighbour draw of the area from of src over the area to of dst,
// as SDL's renderer draws it scaled: with blend, transparent texels skipped
// and translucent ones blended; flipY turns it upside down. With runs (src's
// own, or kept pixels in place of src) a blended draw skips transparent runs
// whole. Allocates nothing; -1 for an area too large to step through or
// wider than any picture may be (kMaxPictureSide).
int ScaleOnto(const SDL_Surface* src, const AlphaRuns* runs,
              const SDL_Rect& from, SDL_Surface* dst, const SDL_Rect& to,
              bool blend, bool flipY);

}  // namespace sorvelin_sdl
