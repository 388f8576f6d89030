// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backend/monotonic_clock.h"

#include <cstdint>
#include <ctime>

int MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Widened to 64 bits before multiplying, so the seconds cannot overflow.
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  // Never negative; it wraps to 0 after 2^31 ms, about 24.8 days.
  return static_cast<int>(ms & 0x7FFFFFFFu);
}
