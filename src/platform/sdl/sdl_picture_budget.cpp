// SPDX-License-Identifier: GPL-3.0-or-later
// The memory all pictures together may take once decoded. Each picture has
// a size cap of its own, but a Material folder of many pictures at that cap
// would still take gigabytes and many seconds to start; past the budget a
// picture is refused (and named), and the game plays on without it.
#include "platform/sdl/sdl_backend.h"

namespace sorvelin_sdl {
namespace {

// The game's own pictures decode to under 40 MB.
constexpr std::uint64_t kPictureBudget = 256ull << 20;

}  // namespace

std::uint64_t PictureBudgetBytes() { return kPictureBudget; }

bool ChargePictureBudget(const char* shownPath, long long w, long long h) {
  Backend& b = State();
  const std::uint64_t bytes = std::uint64_t(w) * std::uint64_t(h) * 4u;
  if (b.pictureBytes + bytes > kPictureBudget) {
    Log("%s: cannot load picture: its %lldx%lld pixels (%llu MB decoded) "
        "would pass the %llu MB all pictures may take (%llu MB in use); "
        "playing without it",
        shownPath, w, h, static_cast<unsigned long long>(bytes >> 20),
        static_cast<unsigned long long>(kPictureBudget >> 20),
        static_cast<unsigned long long>(b.pictureBytes >> 20));
    return false;
  }
  b.pictureBytes += bytes;
  return true;
}

}  // namespace sorvelin_sdl
