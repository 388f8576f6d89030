// SPDX-License-Identifier: GPL-3.0-or-later
// The six tunes of the game, composed in code.
#ifndef SORVELIN_TOOLS_SOUNDGEN_TUNES_H_
#define SORVELIN_TOOLS_SOUNDGEN_TUNES_H_

#include <vector>

#include "score.h"

namespace soundgen {

// In the order title/stage 1, stage 2, stage 3, stage 4, boss, ending.
std::vector<Tune> ComposeAllTunes();

}  // namespace soundgen

#endif  // SORVELIN_TOOLS_SOUNDGEN_TUNES_H_
