// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/results.h"

int TotalCorrect(const TypingCounts& counts) {
  int sum = 0;
  for (int c : counts.Correct) sum += c;
  return sum;
}

int MissesOf(const TypingCounts& counts, int target) {
  int sum = 0;
  for (int n : counts.Confused[target]) sum += n;
  return sum;
}

int TotalConfused(const TypingCounts& counts) {
  int sum = 0;
  for (int t = 0; t < LETTER_COUNT; ++t) sum += MissesOf(counts, t);
  return sum;
}

double TypingAccuracy(const TypingCounts& counts) {
  const double hits = TotalCorrect(counts);
  const double presses = hits + TotalConfused(counts);
  return presses > 0 ? hits / presses : 1.0;
}

double LiveFramesPerSecond() {
  const int percent =
      SpeedPercent >= 50 && SpeedPercent <= 100 ? SpeedPercent : 100;
  return 60.0 * percent / 100.0;
}

double KeysPerMinute(const TypingCounts& counts) {
  if (counts.LiveFrames <= 0) return 0.0;
  return TotalCorrect(counts) * 60.0 * LiveFramesPerSecond() /
         counts.LiveFrames;
}

double WordsPerMinute(const TypingCounts& counts) {
  return KeysPerMinute(counts) / 5.0;
}

double MeanReactionFrames(const TypingCounts& counts, int target) {
  const int hits = counts.Correct[target];
  return hits > 0 ? static_cast<double>(counts.ReactionFrames[target]) / hits
                  : 0.0;
}

double MeanReachFrames(const TypingCounts& counts, int target) {
  const int hits = counts.Correct[target];
  return hits > 0 ? static_cast<double>(counts.ReachFrames[target]) / hits
                  : 0.0;
}

double MeanReachFrames(const LetterTotals& totals, int target) {
  const long long hits = totals.Correct[target];
  return hits > 0 ? static_cast<double>(totals.ReachFrames[target]) / hits
                  : 0.0;
}

namespace {

// The three largest scores above zero, by a stable selection: equal scores
// keep the table's order.
int TopThree(const double (&score)[LETTER_COUNT], int out[3]) {
  bool taken[LETTER_COUNT] = {};
  int found = 0;
  for (; found < 3; ++found) {
    int best = -1;
    for (int t = 0; t < LETTER_COUNT; ++t) {
      if (taken[t] || score[t] <= 0.0) continue;
      if (best < 0 || score[t] > score[best]) best = t;
    }
    if (best < 0) break;
    taken[best] = true;
    out[found] = best;
  }
  return found;
}

}  // namespace

int SlowestLetters(const TypingCounts& counts, int out[3]) {
  double score[LETTER_COUNT];
  for (int t = 0; t < LETTER_COUNT; ++t) {
    score[t] = MeanReachFrames(counts, t);
  }
  return TopThree(score, out);
}

int MostMissedLetters(const TypingCounts& counts, int out[3]) {
  double score[LETTER_COUNT];
  for (int t = 0; t < LETTER_COUNT; ++t) score[t] = MissesOf(counts, t);
  return TopThree(score, out);
}

int MostPressedInstead(const TypingCounts& counts, int target) {
  int best = 0;
  for (int k = 1; k < LETTER_COUNT; ++k) {
    if (counts.Confused[target][k] > counts.Confused[target][best]) best = k;
  }
  return best;
}

namespace {

template <typename Count>
int PickSlowestPairs(const Count (&frames)[LETTER_COUNT][LETTER_COUNT],
                     const Count (&samples)[LETTER_COUNT][LETTER_COUNT],
                     LetterPair* out, int max) {
  int found = 0;
  for (int a = 0; a < LETTER_COUNT; ++a) {
    for (int b = 0; b < LETTER_COUNT; ++b) {
      if (samples[a][b] < PAIR_MIN_SAMPLES) continue;
      const LetterPair pair{a, b,
                            static_cast<double>(frames[a][b]) / samples[a][b],
                            static_cast<long long>(samples[a][b])};
      // Insertion into the sorted few: a later pair passes only a strictly
      // faster one, so ties keep the table's order.
      int at = found;
      while (at > 0 && out[at - 1].MeanFrames < pair.MeanFrames) --at;
      if (at >= max) continue;
      const int last = found < max ? found : max - 1;
      for (int i = last; i > at; --i) out[i] = out[i - 1];
      out[at] = pair;
      if (found < max) found += 1;
    }
  }
  return found;
}

}  // namespace

int SlowestPairs(const TypingCounts& counts, LetterPair* out, int max) {
  return PickSlowestPairs(counts.PairFrames, counts.PairCount, out, max);
}

int SlowestPairs(const LetterTotals& totals, LetterPair* out, int max) {
  return PickSlowestPairs(totals.PairFrames, totals.PairCount, out, max);
}
