// SPDX-License-Identifier: GPL-3.0-or-later
// What the drill reads of an attempt's counters, in one place: the time a
// key took and the key pairs, as the results count them.
#pragma once

#include "results/results.h"

// Frames a key's hits took while a press would have struck, summed. Counts
// that hold no such time (history lines written before it was counted)
// give the frames from the letter shown instead.
inline long long DrillReachFrames(const TypingCounts& counts, int key) {
  return counts.HasReach != 0 ? counts.ReachFrames[key]
                              : counts.ReactionFrames[key];
}

// Hits of `next` straight after a hit of `previous`, and their frames.
inline long long DrillPairCount(const TypingCounts& counts, int previous,
                                int next) {
  return counts.PairCount[previous][next];
}
inline long long DrillPairFrames(const TypingCounts& counts, int previous,
                                 int next) {
  return counts.PairFrames[previous][next];
}
