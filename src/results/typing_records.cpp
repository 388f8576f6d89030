// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/results.h"

// Keeps a record for each stage and letter totals across all stages, and merges finished attempts
// into both. EndTypingAttempt calls AddAttemptToRecords for an attempt that was neither left nor
// kept apart. The latest speeds and accuracies sit in a ring of RECENT_ATTEMPTS slots, which
// RecentKpm and RecentAccuracy read from the oldest on.
StageRecord StageRecords[STAGE_COUNT];
LetterTotals AllTimeLetters;

// A stage out of range adds nothing, not even to the all-time totals. Calling this twice for one
// attempt would count it twice.
void AddAttemptToRecords(int stage, const TypingCounts& counts) {
  if (stage < 0 || stage >= STAGE_COUNT) return;
  StageRecord& record = StageRecords[stage];
  const double kpm = KeysPerMinute(counts);
  const double accuracy = TypingAccuracy(counts);
  record.Attempts += 1;
  // Speed and accuracy are compared separately, so the two bests may come from different attempts.
  if (record.HaveBest == 0 || kpm > record.BestKpm) record.BestKpm = kpm;
  if (record.HaveBest == 0 || accuracy > record.BestAccuracy) {
    record.BestAccuracy = accuracy;
  }
  record.HaveBest = 1;
  const double consistency = TypingConsistency(counts);
  // A score of -1 means too few gaps and must not become a best, though LastConsistency below
  // still takes it.
  if (consistency >= 0.0) {
    if (record.HaveConsistency == 0 || consistency > record.BestConsistency) {
      record.BestConsistency = consistency;
    }
    record.HaveConsistency = 1;
  }
  record.LastConsistency = consistency;
  record.LastKpm = kpm;
  record.LastAccuracy = accuracy;
  record.RecentKpm[record.RecentNext] = kpm;
  record.RecentAccuracy[record.RecentNext] = accuracy;
  record.RecentNext = (record.RecentNext + 1) % RECENT_ATTEMPTS;
  if (record.RecentCount < RECENT_ATTEMPTS) record.RecentCount += 1;

  for (int t = 0; t < LETTER_COUNT; ++t) {
    AllTimeLetters.Correct[t] += counts.Correct[t];
    AllTimeLetters.Missed[t] += MissesOf(counts, t);
    AllTimeLetters.ReactionFrames[t] += counts.ReactionFrames[t];
    // Hits join ReachHits only along with their reach frames, which keeps the mean reach true.
    if (counts.HasReach != 0) {
      AllTimeLetters.ReachFrames[t] += counts.ReachFrames[t];
      AllTimeLetters.ReachHits[t] += counts.Correct[t];
    }
    for (int k = 0; k < LETTER_COUNT; ++k) {
      AllTimeLetters.Confused[t][k] += counts.Confused[t][k];
      AllTimeLetters.PairFrames[t][k] += counts.PairFrames[t][k];
      AllTimeLetters.PairCount[t][k] += counts.PairCount[t][k];
    }
  }
  for (int f = 0; f < FINGER_COUNT; ++f) {
    AllTimeLetters.FingerCorrect[f] += counts.FingerCorrect[f];
    AllTimeLetters.FingerMissed[f] += counts.FingerMissed[f];
    for (int b = 0; b < REACH_BINS; ++b) {
      AllTimeLetters.FingerReach[f][b] += counts.FingerReach[f][b];
    }
  }
}

namespace {

// Until the ring is full the oldest entry is at 0; after that it is at RecentNext, the slot to be
// overwritten next. In a full ring of five with RecentNext at 2, i = 0 reads slot 2 and i = 3
// reads slot 0.
int RingIndex(const StageRecord& record, int i) {
  const int oldest =
      record.RecentCount < RECENT_ATTEMPTS ? 0 : record.RecentNext;
  return (oldest + i) % RECENT_ATTEMPTS;
}

}  // namespace

// Valid for i from 0 to RecentCount - 1, the last being the newest.
double RecentKpm(const StageRecord& record, int i) {
  return record.RecentKpm[RingIndex(record, i)];
}

double RecentAccuracy(const StageRecord& record, int i) {
  return record.RecentAccuracy[RingIndex(record, i)];
}

int AttemptsOnRecord() {
  int sum = 0;
  for (const StageRecord& record : StageRecords) sum += record.Attempts;
  return sum;
}
