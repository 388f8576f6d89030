// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "results/results.h"

// Turns raw counts into the figures shown to the player: accuracy, speed, mean and median times,
// rankings and consistency. Nothing here changes the counts. Overloads and templates let one
// attempt and the all-time totals go through the same arithmetic. With no data, means and speeds
// are 0, accuracy is 1, and medians and consistency are -1, so callers must tell these apart from
// measured values.
int TotalCorrect(const TypingCounts& counts) {
  int sum = counts.UnletteredCorrect;
  for (int c : counts.Correct) sum += c;
  return sum;
}

// Sums the target's row of wrong keys. CountTypingFrame never counts the target against itself, so
// the row holds misses only.
int MissesOf(const TypingCounts& counts, int target) {
  int sum = 0;
  for (int n : counts.Confused[target]) sum += n;
  return sum;
}

int TotalConfused(const TypingCounts& counts) {
  int sum = counts.UnletteredMissed;
  for (int t = 0; t < LETTER_COUNT; ++t) sum += MissesOf(counts, t);
  return sum;
}

// No presses count as full accuracy, which avoids dividing by zero. 45 right and 5 wrong give 0.9.
double AccuracyOf(long long right, long long wrong) {
  const double presses = static_cast<double>(right) + wrong;
  return presses > 0 ? right / presses : 1.0;
}

double TypingAccuracy(const TypingCounts& counts) {
  return AccuracyOf(TotalCorrect(counts), TotalConfused(counts));
}

// A speed outside 50 to 100 percent is taken as 100: 75 gives 45 frames a second, while 0 or 40
// gives 60.
double LiveFramesPerSecond() {
  const int percent =
      SpeedPercent >= 50 && SpeedPercent <= 100 ? SpeedPercent : 100;
  return 60.0 * percent / 100.0;
}

// 100 hits in 1800 live frames are 200 keys a minute at full speed, but 100 at 50 percent, where
// the same frames last twice as long.
double KeysPerMinute(const TypingCounts& counts) {
  if (counts.LiveFrames <= 0) return 0.0;
  return TotalCorrect(counts) * 60.0 * LiveFramesPerSecond() /
         counts.LiveFrames;
}

// Five keys make one word, so 200 keys a minute are 40 words.
double WordsPerMinute(const TypingCounts& counts) {
  return KeysPerMinute(counts) / 5.0;
}

double MeanReactionFrames(const TypingCounts& counts, int target) {
  const int hits = counts.Correct[target];
  return hits > 0 ? static_cast<double>(counts.ReactionFrames[target]) / hits
                  : 0.0;
}

// A letter without hits gives 0, which SlowestLetters reads as no data.
double MeanReachFrames(const TypingCounts& counts, int target) {
  const int hits = counts.Correct[target];
  return hits > 0 ? static_cast<double>(counts.ReachFrames[target]) / hits
                  : 0.0;
}

// Divides by ReachHits and not by Correct: attempts without reach data add to Correct alone and
// would pull the mean down.
double MeanReachFrames(const LetterTotals& totals, int target) {
  const long long hits = totals.ReachHits[target];
  return hits > 0 ? static_cast<double>(totals.ReachFrames[target]) / hits
                  : 0.0;
}

double MeanReactionFrames(const LetterTotals& totals, int target) {
  const long long hits = totals.Correct[target];
  return hits > 0 ? static_cast<double>(totals.ReactionFrames[target]) / hits
                  : 0.0;
}

// Each pass takes the highest score left, and a negative score keeps a letter out. Scores 20, -1,
// 35, 35 with a max of 3 give 2, 3, 0. Entries of out past the returned count are not written.
int RankLetters(const double (&score)[LETTER_COUNT], int* out, int max) {
  // A stable selection: equal scores keep the table's order.
  bool taken[LETTER_COUNT] = {};
  int found = 0;
  for (; found < max; ++found) {
    int best = -1;
    for (int t = 0; t < LETTER_COUNT; ++t) {
      if (taken[t] || score[t] < 0.0) continue;
      if (best < 0 || score[t] > score[best]) best = t;
    }
    if (best < 0) break;
    taken[best] = true;
    out[found] = best;
  }
  return found;
}

int SlowestLetters(const TypingCounts& counts, int out[3]) {
  double score[LETTER_COUNT];
  for (int t = 0; t < LETTER_COUNT; ++t) {
    const double mean = MeanReachFrames(counts, t);
    score[t] = mean > 0.0 ? mean : -1.0;
  }
  return RankLetters(score, out, 3);
}

// Ranks by the number of misses, not their share: 6 misses in 100 tries come before 5 in 5.
int MostMissedLetters(const TypingCounts& counts, int out[3]) {
  double score[LETTER_COUNT];
  for (int t = 0; t < LETTER_COUNT; ++t) {
    const int misses = MissesOf(counts, t);
    score[t] = misses > 0 ? misses : -1.0;
  }
  return RankLetters(score, out, 3);
}

namespace {

// Ties go to the lower index. A row of zeros returns 0, which looks like a real letter, so callers
// must know that the target has misses.
template <typename Count>
int MostConfusedWith(const Count (&confused)[LETTER_COUNT][LETTER_COUNT],
                     int target) {
  int best = 0;
  for (int k = 1; k < LETTER_COUNT; ++k) {
    if (confused[target][k] > confused[target][best]) best = k;
  }
  return best;
}

}  // namespace

int MostPressedInstead(const TypingCounts& counts, int target) {
  return MostConfusedWith(counts.Confused, target);
}

int MostPressedInstead(const LetterTotals& totals, int target) {
  return MostConfusedWith(totals.Confused, target);
}

namespace {

// Keeps out sorted with the slowest pair first while it scans the table, so out needs room for max
// entries and no full sort.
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
      // Reached when the list is full and the pair is no slower than its last entry.
      if (at >= max) continue;
      // With 40, 30, 20 kept and a max of 3, a mean of 35 lands at index 1: 30 moves to index 2
      // and 20 drops out. The shift runs from the back so that no entry is overwritten before it
      // is copied.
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

// Scores how even the gaps between hits are, as 100 less the standard deviation in percent of the
// mean. Gaps of 10 and 30 give a mean of 20, a variance of 1000 / 2 - 400 = 100, a deviation of 10
// and so a score of 50.
double TypingConsistency(int gaps, double sum, double squares) {
  if (gaps < 2 || sum <= 0.0) return -1.0;
  const double mean = sum / gaps;
  double variance = squares / gaps - mean * mean;
  // Rounding can push the variance of nearly equal gaps just below zero, and its square root would
  // then be NaN.
  if (variance < 0.0) variance = 0.0;
  const double score = 100.0 * (1.0 - std::sqrt(variance) / mean);
  // A deviation larger than the mean would score below zero, so it is held at 0 and stays distinct
  // from the -1 for no score.
  return score < 0.0 ? 0.0 : score > 100.0 ? 100.0 : score;
}

double TypingConsistency(const TypingCounts& counts) {
  return TypingConsistency(counts.GapCount, counts.GapFrames,
                           static_cast<double>(counts.GapSquares));
}

namespace {

// The median of the hits counted in the bins of the given fingers: the
// middle one's bin, or halfway between the two middle ones.
template <typename Count>
double MedianOfBins(const Count (&bins)[FINGER_COUNT][REACH_BINS], int from,
                    int to) {
  long long total = 0;
  for (int f = from; f < to; ++f) {
    for (Count n : bins[f]) total += n;
  }
  if (total == 0) return -1.0;
  // Finds the bin of the hit with zero-based rank wanted, counting the fingers' bins together from
  // the shortest reach up.
  auto nth = [&](long long wanted) {
    long long seen = 0;
    for (int b = 0; b < REACH_BINS; ++b) {
      for (int f = from; f < to; ++f) seen += bins[f][b];
      if (seen > wanted) return b;
    }
    return REACH_BINS - 1;
  };
  // With an odd total both ranks are the same. Four hits at 10, 12, 15 and 30 frames use ranks 1
  // and 2 and give 13.5.
  return (nth((total - 1) / 2) + nth(total / 2)) / 2.0;
}

// Adds the counts before dividing, so a busy finger weighs more: 9 of 10 and 45 of 90 give 0.54,
// not the 0.7 of averaged shares.
template <typename Counts>
double SumShare(const Counts& c, int from, int to) {
  long long right = 0, wrong = 0;
  for (int f = from; f < to; ++f) {
    right += c.FingerCorrect[f];
    wrong += c.FingerMissed[f];
  }
  return AccuracyOf(right, wrong);
}

// HandFrom and HandTo bound a half-open range of fingers; any hand but 0 is the right one.
int HandFrom(int hand) { return hand == 0 ? 0 : FIRST_RIGHT_FINGER; }
int HandTo(int hand) { return hand == 0 ? FIRST_RIGHT_FINGER : FINGER_COUNT; }

}  // namespace

double FingerAccuracy(const TypingCounts& counts, int finger) {
  return SumShare(counts, finger, finger + 1);
}
double FingerMedianReach(const TypingCounts& counts, int finger) {
  return MedianOfBins(counts.FingerReach, finger, finger + 1);
}
double HandAccuracy(const TypingCounts& counts, int hand) {
  return SumShare(counts, HandFrom(hand), HandTo(hand));
}
double HandMedianReach(const TypingCounts& counts, int hand) {
  return MedianOfBins(counts.FingerReach, HandFrom(hand), HandTo(hand));
}
double FingerAccuracy(const LetterTotals& totals, int finger) {
  return SumShare(totals, finger, finger + 1);
}
double FingerMedianReach(const LetterTotals& totals, int finger) {
  return MedianOfBins(totals.FingerReach, finger, finger + 1);
}
double HandAccuracy(const LetterTotals& totals, int hand) {
  return SumShare(totals, HandFrom(hand), HandTo(hand));
}
// The all-time bins are sums over attempts, so this is the median of the recorded hits together,
// not an average of each attempt's median.
double HandMedianReach(const LetterTotals& totals, int hand) {
  return MedianOfBins(totals.FingerReach, HandFrom(hand), HandTo(hand));
}
