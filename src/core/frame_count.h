// SPDX-License-Identifier: GPL-3.0-or-later
// Frames the game has run: what the keys file, the captures and the dump
// count by.
#pragma once

#include <cstdint>

extern std::uint32_t FrameCount;
