// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <cstring>

#include "results/panel_text.h"
#include "results/results.h"

// Gathers the typing counts of the attempt in play and passes them on when it ends.
// BeginTypingAttempt clears Typing, CountTypingFrame then adds one live frame per call, and
// EndTypingAttempt files the counts under the stage's record or the kept-apart tally and calls the
// sink. The ages and the pair state carry over from frame to frame, so the calls must come in that
// order. Typing stays readable after the end, until the next begin or reset.
TypingCounts Typing;
int TargetAge;
int ReachAge;
// The letter of the last clean hit, or -1 when there is none or a wrong key has come since.
int PairFrom = -1;
// Live frames since the last hit, or -1 before the first; a wrong key does not stop it.
int SinceHit = -1;
int AttemptOpen;
int AttemptStage;
int KillsShown;
// BeginTypingAttempt leaves this as it is, so it holds for later attempts until it is changed.
int AttemptKeptApart;
int AttemptsKeptApart[STAGE_COUNT];
AttemptSink FinishedAttemptSink;
WaitingSink WaitingAttemptsSink;
int ClassicScreens;
int SpeedPercent = 100;

// An attempt still open is dropped here without reaching the records or the sink.
void BeginTypingAttempt(int stage) {
  std::memset(&Typing, 0, sizeof Typing);
  Typing.HasReach = 1;
  TargetAge = 0;
  ReachAge = 0;
  PairFrom = -1;
  SinceHit = -1;
  KillsShown = 0;
  AttemptOpen = 1;
  AttemptStage = stage;
}

void CountTypingFrame(int target, const unsigned char* keys, const int* codes,
                      bool strikes) {
  if (target < 0 || target >= LETTER_COUNT) return;
  // The ages grow before the keys are read, so a hit in a target's first frame counts as 1, not 0.
  TargetAge += 1;
  if (strikes) ReachAge += 1;
  if (SinceHit >= 0) SinceHit += 1;
  Typing.LiveFrames += 1;
  bool hit = false;
  bool wrong = false;
  const int finger = FingerOfCode(codes[target]);
  for (int k = 0; k < LETTER_COUNT; ++k) {
    if (keys[codes[k]] != 2) continue;
    if (k == target) {
      hit = true;
    } else {
      wrong = true;
      Typing.Confused[target][k] += 1;
      // The miss is charged to the finger that should have struck the target, not to the one that
      // pressed k.
      if (finger >= 0) Typing.FingerMissed[finger] += 1;
    }
  }
  if (!hit) {
    if (wrong) PairFrom = -1;
    return;
  }
  Typing.Correct[target] += 1;
  Typing.ReactionFrames[target] += TargetAge;
  Typing.ReachFrames[target] += ReachAge;
  if (finger >= 0) {
    Typing.FingerCorrect[finger] += 1;
    // The last bin also takes every longer reach, so no hit is lost.
    Typing.FingerReach[finger]
                      [ReachAge < REACH_BINS ? ReachAge : REACH_BINS - 1] += 1;
  }
  // A clean A followed 18 frames later by a clean B adds 18 to the pair A, B. A wrong key in
  // between, or in the hit's own frame, leaves the pair out, though the gap below still counts.
  if (PairFrom >= 0 && !wrong) {
    Typing.PairFrames[PairFrom][target] += SinceHit;
    Typing.PairCount[PairFrom][target] += 1;
  }
  if (SinceHit >= 0) {
    Typing.GapCount += 1;
    Typing.GapFrames += SinceHit;
    Typing.GapSquares += static_cast<long long>(SinceHit) * SinceHit;
  }
  PairFrom = wrong ? -1 : target;
  SinceHit = 0;
  // A hit always brings a new target, even when the same letter comes up
  // again, so its wait starts over.
  TargetAge = 0;
  ReachAge = 0;
}

void EndTypingAttempt(int outcome, int kills, int hp) {
  if (AttemptOpen == 0) return;
  AttemptOpen = 0;
  if (outcome == ATTEMPT_LEFT) return;
  if (AttemptKeptApart != 0) {
    AttemptsKeptApart[AttemptStage] += 1;
  } else {
    AddAttemptToRecords(AttemptStage, Typing);
  }
  if (FinishedAttemptSink != nullptr) {
    // The sink gets a pointer to the live counts, which the next begin overwrites.
    FinishedAttemptSink({AttemptStage, outcome, kills, hp, &Typing});
  }
}

// Leaves both sinks in place, since they are connections and not results.
void ResetResults() {
  std::memset(&Typing, 0, sizeof Typing);
  AttemptKeptApart = 0;
  std::memset(AttemptsKeptApart, 0, sizeof AttemptsKeptApart);
  TargetAge = 0;
  ReachAge = 0;
  PairFrom = -1;
  SinceHit = -1;
  KillsShown = 0;
  AttemptOpen = 0;
  AttemptStage = 0;
  ClassicScreens = 0;
  SpeedPercent = 100;
  RecordsShown = 0;
  ForgetWarmedPieces();
  RecordsPage = 0;
  std::memset(StageRecords, 0, sizeof StageRecords);
  std::memset(&AllTimeLetters, 0, sizeof AllTimeLetters);
}

namespace {

template <int N>
void WriteCounts(JsonWriter& json, const char* name, const int (&counts)[N]) {
  json.Open(name, '[');
  for (int n : counts) {
    json.Separator();
    std::fprintf(json.out, "%d", n);
  }
  json.Close(']');
}

}  // namespace

// Rows of confused are targets and columns the keys pressed; pair rows are the earlier letter. The
// finger counts are not written.
void WriteTypingExtras(JsonWriter& json) {
  json.Open("typing", '{');
  json.Int("live_frames", Typing.LiveFrames);
  WriteCounts(json, "correct", Typing.Correct);
  WriteCounts(json, "reaction_frames", Typing.ReactionFrames);
  json.Open("confused", '[');
  for (const auto& row : Typing.Confused) WriteCounts(json, nullptr, row);
  json.Close(']');
  WriteCounts(json, "reach_frames", Typing.ReachFrames);
  json.Open("pair_frames", '[');
  for (const auto& row : Typing.PairFrames) WriteCounts(json, nullptr, row);
  json.Close(']');
  json.Open("pair_count", '[');
  for (const auto& row : Typing.PairCount) WriteCounts(json, nullptr, row);
  json.Close(']');
  json.Int("gap_count", Typing.GapCount);
  json.Int("gap_frames", Typing.GapFrames);
  json.Int("gap_squares", Typing.GapSquares);
  json.Close('}');
}
