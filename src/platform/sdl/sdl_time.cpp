// SPDX-License-Identifier: GPL-3.0-or-later
// The game's clock: the machine's monotonic milliseconds, or in a headless
// run the time a paced run would have.
#include <cstdint>

#include "platform/backend/monotonic_clock.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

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
  return MonotonicMilliseconds();
}
