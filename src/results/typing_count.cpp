// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <cstring>

#include "results/results.h"

TypingCounts Typing;
int TargetAge;
int AttemptOpen;
int AttemptStage;
AttemptSink FinishedAttemptSink;
int ClassicScreens;

void BeginTypingAttempt(int stage) {
  std::memset(&Typing, 0, sizeof Typing);
  TargetAge = 0;
  AttemptOpen = 1;
  AttemptStage = stage;
}

void CountTypingFrame(int target, const unsigned char* keys, const int* codes) {
  if (target < 0 || target >= LETTER_COUNT) return;
  TargetAge += 1;
  Typing.LiveFrames += 1;
  for (int k = 0; k < LETTER_COUNT; ++k) {
    if (keys[codes[k]] != 2) continue;
    if (k == target) {
      Typing.Correct[target] += 1;
      Typing.ReactionFrames[target] += TargetAge;
    } else {
      Typing.Confused[target][k] += 1;
    }
  }
  // A hit always brings a new target, even when the same letter comes up
  // again, so its wait starts over.
  if (keys[codes[target]] == 2) TargetAge = 0;
}

void EndTypingAttempt(int outcome, int kills, int hp) {
  if (AttemptOpen == 0) return;
  AttemptOpen = 0;
  if (outcome == ATTEMPT_LEFT) return;
  AddAttemptToRecords(AttemptStage, Typing);
  if (FinishedAttemptSink != nullptr) {
    FinishedAttemptSink({AttemptStage, outcome, kills, hp, &Typing});
  }
}

void ResetResults() {
  std::memset(&Typing, 0, sizeof Typing);
  TargetAge = 0;
  AttemptOpen = 0;
  AttemptStage = 0;
  ClassicScreens = 0;
  RecordsShown = 0;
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

void WriteTypingExtras(JsonWriter& json) {
  json.Open("typing", '{');
  json.Int("live_frames", Typing.LiveFrames);
  WriteCounts(json, "correct", Typing.Correct);
  WriteCounts(json, "reaction_frames", Typing.ReactionFrames);
  json.Open("confused", '[');
  for (const auto& row : Typing.Confused) WriteCounts(json, nullptr, row);
  json.Close(']');
  json.Close('}');
}
