// SPDX-License-Identifier: GPL-3.0-or-later
// The game's clock: the machine's monotonic milliseconds, or in a headless
// run the time a paced run would have.
#include <cstdint>
#include <ctime>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace sorvelin_sdl {

// Milliseconds of the machine's monotonic clock, like the system uptime
// counter the game was written against. SDL's own ticks start at SDL_Init,
// which would seed every run with nearly the same few hundred values.
int RealMillisecondCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<int>(ms & 0x7FFFFFFFu);
}
}  // namespace sorvelin_sdl

using namespace sorvelin_sdl;

int MillisecondCount() {
  const Backend& b = State();
  if (b.initialised && b.options.headless) {
    // Headless runs are unpaced, so wall time would only make their frames
    // (the frame-rate readout) differ from run to run; they keep the time
    // of a paced run instead: 1/60 s per presented frame.
    return static_cast<int>((std::uint64_t(b.presented) * 1000u / 60u) &
                            0x7FFFFFFFu);
  }
  return RealMillisecondCount();
}
