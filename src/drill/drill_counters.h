// SPDX-License-Identifier: GPL-3.0-or-later
// What the drill reads of an attempt's counters, in one place: the time a
// key took and the key pairs, as the results count them.
#pragma once

#include "results/results.h"

// Frames from the letter shown to its hit, summed over the key's hits.
inline long long DrillReachFrames(const TypingCounts& counts, int key) {
  return counts.ReactionFrames[key];
}

// Hits of `next` right after a hit of `previous`, and their frames; none
// while the results count no pairs.
inline long long DrillPairCount(const TypingCounts&, int, int) { return 0; }
inline long long DrillPairFrames(const TypingCounts&, int, int) { return 0; }
