// SPDX-License-Identifier: GPL-3.0-or-later
// Milliseconds of the machine's monotonic clock, wrapped to 31 bits, like
// the system uptime counter the game was written against; it seeds a run
// that names no seed, so it must not start near zero at every start as
// SDL's own ticks do.
#pragma once

int MonotonicMilliseconds();
