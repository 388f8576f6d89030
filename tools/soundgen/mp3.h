// SPDX-License-Identifier: GPL-3.0-or-later
// MP3 encoding with LAME, gapless: the info tag carries the encoder delay and
// padding so decoders return exactly the samples that went in.
#ifndef SORVELIN_TOOLS_SOUNDGEN_MP3_H_
#define SORVELIN_TOOLS_SOUNDGEN_MP3_H_

#include <string>

#include "render.h"

namespace soundgen {

// The game's own tunes are 160 kbit/s; a page on a slow link asks for less.
constexpr int kMp3Kbps = 160;

bool WriteMp3(const std::string& path, const StereoLoop& loop,
              std::string* error, int kbps = kMp3Kbps);

}  // namespace soundgen

#endif  // SORVELIN_TOOLS_SOUNDGEN_MP3_H_
