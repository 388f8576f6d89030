// SPDX-License-Identifier: GPL-3.0-or-later
// Offline rendering of a composed tune into one seamless stereo loop.
#ifndef SORVELIN_TOOLS_SOUNDGEN_RENDER_H_
#define SORVELIN_TOOLS_SOUNDGEN_RENDER_H_

#include <string>
#include <vector>

#include "score.h"

namespace soundgen {

struct StereoLoop {
  std::vector<float> left, right;
};

// Every tune is matched to this integrated loudness (LUFS) before encoding,
// and its peaks kept under the ceiling (dBFS), which leaves the effects
// room on top in the game.
constexpr double kTargetLufs = -16.0;
constexpr double kMusicCeilingDb = -2.5;

// The instruments the tunes are played on: FluidR3 Mono GM (MIT licence),
// from Debian's fluidr3mono-gm-soundfont. SORVELIN_SOUNDFONT names another.
constexpr char kDefaultSoundfont[] = "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3";
constexpr char kSoundfontPackage[] = "fluidr3mono-gm-soundfont";
// The soundfont to use: SORVELIN_SOUNDFONT when set, else the default.
std::string SoundfontPath();

// Renders the tune's loop with FluidSynth, folds the ringing tail back onto
// the start (so the last bar rings on into the first), brightens the guitars,
// matches loudness and softly limits peaks. Returns false with a message in
// `error` when the soundfont cannot be used. Given `lead`, it also receives
// the melody's bus alone, at the level it has in the mix.
bool RenderLoop(const Tune& tune, const std::string& soundfont, StereoLoop* out,
                std::string* error, StereoLoop* lead = nullptr);

}  // namespace soundgen

#endif  // SORVELIN_TOOLS_SOUNDGEN_RENDER_H_
