// SPDX-License-Identifier: GPL-3.0-or-later
// The four sound effects: cursor tick, blade whoosh, heavy slash, shout.
#ifndef SORVELIN_TOOLS_SOUNDGEN_EFFECTS_H_
#define SORVELIN_TOOLS_SOUNDGEN_EFFECTS_H_

#include <string>
#include <vector>

namespace soundgen {

// Effects peak well under the music's loudest moments: they play many times
// a second over it, and a player hears them through the band, not above it.
// The heavy slash, the biggest hit, is the exception: louder than the plain
// slash, also where a small speaker plays (above 200 Hz).
constexpr double kTickPeakDb = -12.0;
constexpr double kWhooshPeakDb = -4.0;
constexpr double kHeavySlashPeakDb = -3.0;
constexpr double kShoutPeakDb = -8.0;

std::vector<float> CursorTick();
std::vector<float> BladeWhoosh();
std::vector<float> HeavySlash();
// A short voiced battle shout spoken by espeak-ng; false with a message when
// the speech library cannot start.
bool BattleShout(std::vector<float>* out, std::string* error);

}  // namespace soundgen

#endif  // SORVELIN_TOOLS_SOUNDGEN_EFFECTS_H_
