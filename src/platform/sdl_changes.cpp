// What changed in the back buffer: since the frame's backdrop was laid, so
// that laying the same backdrop again only mends what was drawn over it, and
// since the last present, so that only that reaches the window. Most of a
// frame is its backdrop, unchanged from the frame before.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/sdl_backend.h"

namespace sorvelin_sdl {
namespace {

static_assert(kScreenWidth <= 64 * kChangeBlock, "a row's blocks fit a mask");

// For each row, a bit for each block of kChangeBlock columns that changed.
std::uint64_t gSinceBackdrop[kScreenHeight];
std::uint64_t gSincePresent[kScreenHeight];

constexpr int kBlocks = (kScreenWidth + kChangeBlock - 1) / kChangeBlock;
constexpr std::uint64_t kAllBlocks =
    kBlocks == 64 ? ~0ull : (1ull << kBlocks) - 1;

// The backdrop the back buffer was built on: a picture's area copied at a
// place covering the whole screen.
struct Backdrop {
  bool laid = false;
  int picture = -1;
  SDL_Rect from{0, 0, 0, 0};
  SDL_Rect to{0, 0, 0, 0};
};
Backdrop gBackdrop;

}  // namespace

void MarkChanged(const SDL_Rect& r) {
  const int x0 = std::max(r.x, 0);
  const int x1 = std::min(r.x + r.w, kScreenWidth);
  const int y0 = std::max(r.y, 0);
  const int y1 = std::min(r.y + r.h, kScreenHeight);
  if (x0 >= x1 || y0 >= y1) return;
  const int b0 = x0 / kChangeBlock;
  const int b1 = (x1 - 1) / kChangeBlock + 1;
  const std::uint64_t bits = (b1 - b0 == 64 ? ~0ull : ((1ull << (b1 - b0)) - 1))
                             << b0;
  for (int y = y0; y < y1; ++y) {
    gSinceBackdrop[y] |= bits;
    gSincePresent[y] |= bits;
  }
}

void MarkAllChanged() {
  gBackdrop.laid = false;
  for (int y = 0; y < kScreenHeight; ++y) {
    gSinceBackdrop[y] = kAllBlocks;
    gSincePresent[y] = kAllBlocks;
  }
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
    const std::uint64_t blocks = same ? gSinceBackdrop[y] : kAllBlocks;
    gSinceBackdrop[y] = 0;
    if (blocks == 0) continue;
    gSincePresent[y] |= blocks;
    const Uint32* in = reinterpret_cast<const Uint32*>(
                           static_cast<const Uint8*>(pixels->pixels) +
                           (from.y + y - to.y) * pixels->pitch) +
                       (from.x - to.x);
    Uint32* out = reinterpret_cast<Uint32*>(
        static_cast<Uint8*>(target->pixels) + y * target->pitch);
    ForEachRun(blocks, [&](int x0, int x1) {
      // As SDL copies it: rows of the back buffer's format as they are, the
      // others with their alpha left out.
      if (keyed) {
        for (int x = x0; x < x1; ++x) out[x] = in[x] & 0x00FFFFFFu;
      } else {
        std::memcpy(out + x0, in + x0, sizeof(Uint32) * (x1 - x0));
      }
    });
  }
  gBackdrop = Backdrop{true, picture, from, to};
  return same;
}

std::uint64_t ChangedSincePresent(int y) { return gSincePresent[y]; }

void Presented() {
  for (std::uint64_t& row : gSincePresent) row = 0;
}

}  // namespace sorvelin_sdl
