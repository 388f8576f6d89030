// SPDX-License-Identifier: GPL-3.0-or-later
// The player's volumes: F5-F9 change them in play, and their levels show
// in the top right corner for a second after.
#include <algorithm>

#include "platform/harness.h"
#include "platform/sdl/sdl_backend.h"

namespace sorvelin_sdl {
namespace {

struct LevelMark {
  SDL_Rect rect;  // in the game's 640x480
  SDL_Color colour;
};

// The level display: a dimmed panel, then two rows of ten steps in the top
// right corner, music above, effects below; a muted game shows its rows
// dark red. The panel comes first and is drawn half see-through.
constexpr int kLevelMarks = 21;

void VolumeLevelMarks(LevelMark (&marks)[kLevelMarks]) {
  const Backend& b = State();
  const SDL_Rect panel{kScreenWidth - 118, 6, 112, 36};
  marks[0] = LevelMark{panel, SDL_Color{0, 0, 0, 160}};
  const int levels[2] = {b.musicVolume, b.effectsVolume};
  for (int row = 0; row < 2; ++row) {
    for (int step = 0; step < 10; ++step) {
      const bool lit = step < levels[row];
      SDL_Color colour{70, 70, 70, 255};
      if (b.muted) {
        colour = SDL_Color{120, 30, 30, 255};
      } else if (lit) {
        colour = SDL_Color{Uint8(row == 0 ? 255 : 125), 255,
                           Uint8(row == 0 ? 125 : 255), 255};
      }
      const int height = 4 + step;
      marks[1 + row * 10 + step] =
          LevelMark{SDL_Rect{panel.x + 6 + step * 10,
                             panel.y + 4 + row * 16 + (13 - height), 7, height},
                    colour};
    }
  }
}
}  // namespace

bool VolumeKey(const SDL_KeyboardEvent& event) {
  Backend& b = State();
  int* level = nullptr;
  int step = 0;
  switch (event.keysym.scancode) {
    case SDL_SCANCODE_F5:
      level = &b.musicVolume, step = -1;
      break;
    case SDL_SCANCODE_F6:
      level = &b.musicVolume, step = 1;
      break;
    case SDL_SCANCODE_F7:
      level = &b.effectsVolume, step = -1;
      break;
    case SDL_SCANCODE_F8:
      level = &b.effectsVolume, step = 1;
      break;
    case SDL_SCANCODE_F9:
      break;
    default:
      return false;
  }
  if (event.type == SDL_KEYDOWN) {
    if (level) {
      *level = std::clamp(*level + step, 0, 10);
      b.muted = false;  // turning a volume is wanting to hear it
    } else if (!event.repeat) {
      b.muted = !b.muted;
    }
    ApplyVolumes();
    b.volumeShownUntil = b.presented + 60;
  }
  return true;
}

bool VolumeLevelsShown() {
  const Backend& b = State();
  return b.presented < b.volumeShownUntil;
}

void DrawVolumeLevels() {
  Backend& b = State();
  if (!VolumeLevelsShown() || !b.windowRenderer) return;
  LevelMark marks[kLevelMarks];
  VolumeLevelMarks(marks);
  SDL_SetRenderDrawBlendMode(b.windowRenderer, SDL_BLENDMODE_BLEND);
  for (const LevelMark& m : marks) {
    SDL_SetRenderDrawColor(b.windowRenderer, m.colour.r, m.colour.g, m.colour.b,
                           m.colour.a);
    SDL_RenderFillRect(b.windowRenderer, &m.rect);
  }
  SDL_SetRenderDrawBlendMode(b.windowRenderer, SDL_BLENDMODE_NONE);
}

void DrawVolumeLevelsOnSurface(SDL_Surface* s, const SDL_Rect& shown) {
  if (!VolumeLevelsShown() || !s) return;
  LevelMark marks[kLevelMarks];
  VolumeLevelMarks(marks);
  const bool ours = s->format->BytesPerPixel == 4;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  for (const LevelMark& m : marks) {
    // Into the frame's placement, edges scaled as the frame's are.
    const int x0 = shown.x + m.rect.x * shown.w / kScreenWidth;
    const int x1 = shown.x + (m.rect.x + m.rect.w) * shown.w / kScreenWidth;
    const int y0 = shown.y + m.rect.y * shown.h / kScreenHeight;
    const int y1 = shown.y + (m.rect.y + m.rect.h) * shown.h / kScreenHeight;
    SDL_Rect to{x0, y0, x1 - x0, y1 - y0};
    if (m.colour.a == 255 || !ours) {
      if (m.colour.a != 255) continue;  // no dimming in a format not ours
      if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
      SDL_FillRect(s, &to,
                   SDL_MapRGB(s->format, m.colour.r, m.colour.g, m.colour.b));
      if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
      continue;
    }
    // The panel dims what is under it, as the blended rectangle does.
    const Uint32 keep = 255u - m.colour.a;
    const Uint32 alpha = s->format->Amask;
    for (int y = std::max(0, y0); y < std::min(s->h, y1); ++y) {
      Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                              y * s->pitch);
      for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x) {
        // Every byte scaled, whatever the channel order; alpha kept.
        const Uint32 p = row[x];
        Uint32 dim = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          dim |= (((p >> shift) & 0xFFu) * keep / 255u) << shift;
        }
        row[x] = (dim & ~alpha) | (p & alpha);
      }
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}
}  // namespace sorvelin_sdl

using namespace sorvelin_sdl;

PlatformVolumes CurrentVolumes() {
  const Backend& b = State();
  return {b.musicVolume, b.effectsVolume, b.muted};
}
