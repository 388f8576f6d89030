// SPDX-License-Identifier: GPL-3.0-or-later
// What changed in the back buffer since the last present, so that only that
// reaches the window. Most of a frame is its backdrop, unchanged from the
// frame before.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/sdl/sdl_backend.h"

namespace sorvelin_sdl {
namespace {

static_assert(kScreenWidth <= 64 * kChangeBlock, "a row's blocks fit a mask");

// For each row, a bit for each block of kChangeBlock columns that changed.
std::uint64_t gSincePresent[kScreenHeight];

constexpr int kBlocks = (kScreenWidth + kChangeBlock - 1) / kChangeBlock;
constexpr std::uint64_t kAllBlocks =
    kBlocks == 64 ? ~0ull : (1ull << kBlocks) - 1;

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
  for (int y = y0; y < y1; ++y) gSincePresent[y] |= bits;
}

void MarkAllChanged() {
  for (std::uint64_t& row : gSincePresent) row = kAllBlocks;
}

std::uint64_t ChangedSincePresent(int y) { return gSincePresent[y]; }

void Presented() {
  for (std::uint64_t& row : gSincePresent) row = 0;
}

}  // namespace sorvelin_sdl
