// SPDX-License-Identifier: GPL-3.0-or-later
// The one screen every backend offers: 640x480, the game's own, which
// SetScreenMode asks for and every other size is refused.
#pragma once

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
