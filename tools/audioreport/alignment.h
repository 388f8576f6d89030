// SPDX-License-Identifier: GPL-3.0-or-later
// Where a recording stands against the game's sound log. The log counts
// the frames the game's mixer made; the disk driver's file also holds the
// silence SDL writes, uncounted, while the device waits to be unpaused at
// start, a whole buffer for each time its thread came round first. Under
// load that is several buffers, and every position in the log is that much
// early in the file.
#ifndef SORVELIN_TOOLS_AUDIOREPORT_ALIGNMENT_H_
#define SORVELIN_TOOLS_AUDIOREPORT_ALIGNMENT_H_

#include <cstddef>
#include <vector>

#include "audio_files.h"

namespace audioreport {

// The lead of the music's run: the smallest multiple of `buffer` frames,
// up to `most`, at which every gap the log gives between a tune falling
// silent and the next beginning is digital silence in the file (`delay`:
// frames between the mixer and the file, the limiter's look-ahead). -1
// when none fits; 0 when the log has no gap to go by.
long MusicRunLead(const Stereo& music, const std::vector<size_t>& silent,
                  const std::vector<size_t>& begins, size_t delay,
                  size_t buffer, size_t most);

// The first frame with a sample other than zero, or the size when none.
size_t FirstSound(const Stereo& x);

}  // namespace audioreport

#endif  // SORVELIN_TOOLS_AUDIOREPORT_ALIGNMENT_H_
