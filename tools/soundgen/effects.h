// SPDX-License-Identifier: GPL-3.0-or-later
// The four sound effects: cursor tick, blade whoosh, heavy slash, shout.
#ifndef SORVELIN_TOOLS_SOUNDGEN_EFFECTS_H_
#define SORVELIN_TOOLS_SOUNDGEN_EFFECTS_H_

#include <string>
#include <vector>

namespace soundgen {

// Effects peak well under the music's loudest moments: they play many times
// a second over it, and a player hears them through the band, not above it.
constexpr double kTickPeakDb = -12.0;
constexpr double kWhooshPeakDb = -6.0;
constexpr double kHeavySlashPeakDb = -10.0;
constexpr double kShoutPeakDb = -7.0;

std::vector<float> CursorTick();
std::vector<float> BladeWhoosh();
std::vector<float> HeavySlash();
// A short voiced battle shout spoken by espeak-ng; false with a message when
// the speech library cannot start.
bool BattleShout(std::vector<float>* out, std::string* error);

}  // namespace soundgen

#endif  // SORVELIN_TOOLS_SOUNDGEN_EFFECTS_H_
